// The second pass of the crash report, a program of its own: the crashed process starts it
// once the raw report is on disk and waits for it. It reads the request (the crashed process's
// id, the fault and the frames) from its standard input and appends the call stack with symbols,
// source lines and variable names from the debug information (elfutils' libdw), and the globals
// section, to its standard output, the report file. Everything that may allocate or take locks
// happens here, outside the signal handler; if this program fails or hangs, the raw report
// stands.
#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <errno.h>
#include <gelf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CrashReportInternal.h"

namespace yarvo::platform::os::internal {

namespace {

constexpr unsigned int kHelperSeconds = 25;  // within the crashed process's own alarm

// Separate debug files only from this machine: a crashing process must not go looking on the
// network (libdw would ask a debuginfod server when DEBUGINFOD_URLS names one).
int FindLocalDebugInfo(Dwfl_Module* module, void** userData, char const* moduleName,
                       Dwarf_Addr base, char const* fileName, char const* debugLinkFile,
                       GElf_Word debugLinkCrc, char** debugInfoFileName) {
  char const* servers = std::getenv("DEBUGINFOD_URLS");
  if (servers && servers[0]) return -1;
  return dwfl_standard_find_debuginfo(module, userData, moduleName, base, fileName, debugLinkFile,
                                      debugLinkCrc, debugInfoFileName);
}

// The demangled name, or the name as it is.
struct st_Name {
  char* m_pDemangled = nullptr;
  char const* m_pText = "";
  explicit st_Name(char const* name) {
    if (!name) return;
    int status = 0;
    m_pDemangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    m_pText = status == 0 && m_pDemangled ? m_pDemangled : name;
  }
  ~st_Name() { std::free(m_pDemangled); }
  st_Name(st_Name const&) = delete;
  st_Name& operator=(st_Name const&) = delete;
};

// Names of the parameters and locals in scope at `address`, innermost scope first, up to and
// including the function; variables the compiler kept no location for are skipped.
void WriteVariables(cl_LineWriter& out, Dwfl_Module* module, Dwarf_Addr address) {
  Dwarf_Addr bias = 0;
  Dwarf_Die* unit = dwfl_module_addrdie(module, address, &bias);
  if (!unit) return;
  Dwarf_Die* scopes = nullptr;
  int count = dwarf_getscopes(unit, address - bias, &scopes);
  for (int i = 0; i < count; ++i) {
    Dwarf_Die child;
    if (dwarf_child(&scopes[i], &child) == 0) {
      do {
        int tag = dwarf_tag(&child);
        if (tag != DW_TAG_formal_parameter && tag != DW_TAG_variable) continue;
        if (!dwarf_hasattr_integrate(&child, DW_AT_location)) continue;
        char const* name = dwarf_diename(&child);
        if (!name) continue;
        out.Text("\t").Text(tag == DW_TAG_formal_parameter ? "Parameter " : "Local ");
        out.Text("'").Text(name).Text("'\r\n");
      } while (dwarf_siblingof(&child, &child) == 0);
    }
    if (dwarf_tag(&scopes[i]) == DW_TAG_subprogram) break;
  }
  std::free(scopes);
}

// The logical address of a code address in the crashed process: its module's path, the
// loadable segment that holds it (counting from 1) and the offset in it; zeros where unknown.
void WriteModuleLocation(cl_LineWriter& out, Dwfl_Module* module, Dwarf_Addr address) {
  st_CodeLocation location;
  GElf_Addr bias = 0;
  Elf* elf = module ? dwfl_module_getelf(module, &bias) : nullptr;
  if (module) {
    char const* path =
        dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    location.m_Module = path ? path : "";
  }
  size_t count = 0;
  if (elf && elf_getphdrnum(elf, &count) == 0) {
    uint64_t const offset = address - bias;
    unsigned int number = 0;
    for (size_t i = 0; i < count; ++i) {
      GElf_Phdr header;
      if (!gelf_getphdr(elf, static_cast<int>(i), &header) || header.p_type != PT_LOAD) continue;
      ++number;
      uint64_t const size = header.p_memsz > header.p_filesz ? header.p_memsz : header.p_filesz;
      if (offset >= header.p_vaddr && offset <= header.p_vaddr + size) {
        location.m_Segment = number;
        location.m_SegmentOffset = offset - header.p_vaddr;
        break;
      }
    }
  }
  WriteLogicalAddress(out, location);
}

void WriteFrame(cl_LineWriter& out, Dwfl* dwfl, st_CrashFrame const& frame) {
  uintptr_t back = frame.m_Exact || frame.m_Pc == 0 ? 0 : 1;
  Dwarf_Addr lookup = frame.m_Pc - back;
  out.Hex(frame.m_Pc, 16).Text("  ").Hex(frame.m_Cfa, 16).Text("  ");
  Dwfl_Module* module = dwfl_addrmodule(dwfl, lookup);
  GElf_Off offset = 0;
  GElf_Sym symbol;
  char const* name =
      module ? dwfl_module_addrinfo(module, lookup, &offset, &symbol, nullptr, nullptr, nullptr)
             : nullptr;
  if (name) {
    st_Name readable(name);
    out.Text(readable.m_pText).Text("+").Hex(offset + back, 1);
  } else {
    WriteModuleLocation(out, module, lookup + back);
  }
  Dwfl_Line* line = module ? dwfl_module_getsrc(module, lookup) : nullptr;
  int lineNumber = 0;
  char const* file =
      line ? dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr) : nullptr;
  if (file) out.Text("  ").Text(file).Text(" line ").Dec(static_cast<unsigned int>(lineNumber));
  out.Text("\r\n");
  if (module) WriteVariables(out, module, lookup);
  out.Text("\r\n");
}

// The data objects of the module that holds the faulting instruction.
void WriteGlobals(cl_LineWriter& out, Dwfl* dwfl, uintptr_t faultPc) {
  out.Text("========================\r\n").Text("Global Variables\r\n");
  Dwfl_Module* module = dwfl_addrmodule(dwfl, faultPc);
  if (!module) return;
  int count = dwfl_module_getsymtab(module);
  for (int i = 1; i < count; ++i) {
    GElf_Sym symbol;
    GElf_Addr address = 0;
    char const* name =
        dwfl_module_getsym_info(module, i, &symbol, &address, nullptr, nullptr, nullptr);
    if (!name || !name[0] || GELF_ST_TYPE(symbol.st_info) != STT_OBJECT ||
        symbol.st_shndx == SHN_UNDEF) {
      continue;
    }
    st_Name readable(name);
    out.Text("\t'").Text(readable.m_pText).Text("'\r\n");
  }
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = read(fd, p, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

void WriteSymbolisedSections(int fd, pid_t process, st_CrashFrame const* frames, int count,
                             uintptr_t faultPc, bool globals) {
  static char* debugInfoPath = nullptr;
  static Dwfl_Callbacks const callbacks = {dwfl_linux_proc_find_elf, &FindLocalDebugInfo, nullptr,
                                           &debugInfoPath};
  Dwfl* dwfl = dwfl_begin(&callbacks);
  if (!dwfl) return;
  if (dwfl_linux_proc_report(dwfl, process) != 0 || dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
    dwfl_end(dwfl);
    return;
  }
  cl_LineWriter out(fd);
  out.Text("========================\r\n").Text("Local Variables And Parameters\r\n");
  out.Text("\r\nCall stack:\r\n");
  out.Text("Address           Frame             Function            SourceFile\r\n");
  for (int i = 0; i < count; ++i) WriteFrame(out, dwfl, frames[i]);
  if (globals) WriteGlobals(out, dwfl, faultPc);
  out.Flush();
  dwfl_end(dwfl);
}

}  // namespace

}  // namespace yarvo::platform::os::internal

int main() {
  using namespace yarvo::platform::os::internal;
  alarm(kHelperSeconds);
  st_SymbolRequest request;
  if (!ReadAll(0, &request, sizeof request) || request.m_Magic != kSymbolRequestMagic ||
      request.m_Count > kMaxCrashFrames) {
    return 1;
  }
  std::vector<st_CrashFrame> frames(request.m_Count);
  if (!ReadAll(0, frames.data(), sizeof(st_CrashFrame) * frames.size())) return 1;
  WriteSymbolisedSections(1, static_cast<pid_t>(request.m_Process), frames.data(),
                          static_cast<int>(frames.size()),
                          static_cast<uintptr_t>(request.m_FaultPc), request.m_Globals != 0);
  return 0;
}
