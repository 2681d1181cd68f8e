/*
 * Records numbered entries of type, value and source place in a ring, so that two logs can be
 * compared. Append assigns consecutive IDs, and the oldest entries are overwritten once the ring
 * is full. The checksum methods compare a range through two hashes, while WriteLog and CompareLog
 * exchange the entries themselves to find the first one that differs. Readers first limit
 * themselves to the IDs still held, and file names sit in a table that the entries index.
 */
#include "services/SyncLogger.h"

#include <cstring>

#include "kernel/DataStream.h"
#include "kernel/FileName.h"
#include "kernel/String.h"
#include "os/ByteOrder.h"
#include "services/FileDataStream.h"
#include "services/FileSystem.h"
#include "services/Log.h"

namespace yarvo::services {

namespace os = platform::os;

bool cl_SyncLogger::ms_Active = false;

namespace {

constexpr uint64_t kFnv64Basis = 14695981039346656037ULL;
constexpr uint64_t kFnv64Prime = 1099511628211ULL;

// FNV-1a over the bytes up to the terminator; an empty name gives the starting value.
uint32_t Fnv32(char const* text) {
  uint32_t hash = 2166136261u;
  for (; *text; ++text) {
    hash ^= static_cast<unsigned char>(*text);
    hash *= 16777619u;
  }
  return hash;
}

// Feeds two 32-bit words as 8 little-endian bytes.
void Fnv64(uint64_t& hash, uint32_t a, uint32_t b) {
  unsigned char bytes[8];
  os::PutLE32(bytes, a);
  os::PutLE32(bytes + 4, b);
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= kFnv64Prime;
  }
}

// Reads one int, true when the stream moved by its 4 bytes.
bool ReadInt(kernel::i_DataStream& stream, int& value) {
  int before = stream.Tell();
  stream >> value;
  return stream.Tell() == before + 4;
}

}  // namespace

cl_SyncLogger* cl_SyncLogger::GetInstance() {
  static cl_SyncLogger instance;
  return &instance;
}

// The capacity is a power of two from 2 to 16777216, so the mask replaces a modulo: 10 bits give
// 1024 slots and mask 1023.
cl_SyncLogger::cl_SyncLogger(int capacityBits)
    : m_Mask((1u << (capacityBits < 1    ? 1
                     : capacityBits > 24 ? 24
                                         : capacityBits)) -
             1) {}

int cl_SyncLogger::GetFirstHeldID() const {
  int capacity = static_cast<int>(m_Mask) + 1;
  // With 4 slots and last ID 6, the ring still holds 3 to 6. After a restart m_FirstID is the
  // higher bound and hides older slots.
  int const ring = m_LastID >= capacity ? m_LastID - capacity + 1 : 1;
  return ring > m_FirstID ? ring : m_FirstID;
}

int cl_SyncLogger::InternFile(char const* file) {
  // Only the leaf is kept, so the same source file matches even when the logs were built under
  // different folders.
  std::string name(kernel::FileLeaf(file ? file : ""));
  auto found = m_FileIndex.find(name);
  if (found != m_FileIndex.end()) return found->second;
  int index = static_cast<int>(m_Files.size());
  m_Files.push_back({name, Fnv32(name.c_str())});
  m_FileIndex.emplace(std::move(name), index);
  return index;
}

void cl_SyncLogger::Append(int type, int value, char const* file, int line) {
  // The ring is allocated at the first entry, so an unused logger costs little memory.
  if (m_Entries.empty()) m_Entries.resize(static_cast<std::size_t>(m_Mask) + 1);
  ++m_LastID;
  // IDs start at 1, hence the minus one. With 4 slots, ID 5 lands in slot 0 and replaces ID 1.
  m_Entries[static_cast<uint32_t>(m_LastID - 1) & m_Mask] = {type, value, line, InternFile(file)};
}

cl_SyncLogger::st_Sums cl_SyncLogger::Sum(int firstID, int lastID) const {
  st_Sums sums{kFnv64Basis, kFnv64Basis};
  for (int id = firstID; id <= lastID; ++id) {
    st_Entry const& entry = EntryAt(id);
    Fnv64(sums.m_Values, static_cast<uint32_t>(entry.m_Type), static_cast<uint32_t>(entry.m_Value));
    // Hashes the name and not the table index, because the index depends on the order in which
    // files were first logged.
    Fnv64(sums.m_Places, m_Files[entry.m_File].m_Hash, static_cast<uint32_t>(entry.m_Line));
  }
  return sums;
}

// Covers the entries after fromID. With 1 to 10 held and fromID 7, the block says first 8, last
// 10, count 3; with fromID 10 it says first 11, last 10, count 0.
void cl_SyncLogger::WriteCheckSum(kernel::i_DataStream& stream, int fromID) const {
  int first = fromID + 1 > GetFirstHeldID() ? fromID + 1 : GetFirstHeldID();
  int count = m_LastID >= first ? m_LastID - first + 1 : 0;
  int last = first + count - 1;
  st_Sums sums = Sum(first, last);
  unsigned char block[ms_CheckSumBytes];
  os::PutLE32(block, static_cast<uint32_t>(first));
  os::PutLE32(block + 4, static_cast<uint32_t>(last));
  os::PutLE32(block + 8, static_cast<uint32_t>(count));
  os::PutLE32(block + 12, 0);
  os::PutLE64(block + 16, sums.m_Values);
  os::PutLE64(block + 24, sums.m_Places);
  stream.WriteBuffer(block, ms_CheckSumBytes);
}

// The IDs tell the outcomes apart. True with zero IDs means the range was not held and not
// compared; false with zero IDs means a malformed block; false with real IDs means the sums
// differ.
bool cl_SyncLogger::CompareCheckSum(unsigned char const block[ms_CheckSumBytes], int& firstID,
                                    int& lastID) const {
  int first = static_cast<int>(os::GetLE32(block));
  int last = static_cast<int>(os::GetLE32(block + 4));
  int count = static_cast<int>(os::GetLE32(block + 8));
  firstID = lastID = 0;
  // The 64-bit arithmetic keeps extreme values in the block from overflowing. An empty range such
  // as first 11, last 10 passes with count 0.
  if (first < 1 || count < 0 || static_cast<int64_t>(last) - first + 1 != count) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@SyncLogger cl_SyncLogger: malformed checksum block (first %d, last %d, count %d)", first,
        last, count);
    return false;
  }
  if (count > 0 && (!IsHeld(first) || !IsHeld(last))) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@SyncLogger cl_SyncLogger: entries %d..%d are not held here (%d..%d), not compared", first,
        last, GetFirstHeldID(), m_LastID);
    return true;
  }
  firstID = first;
  lastID = last;
  st_Sums sums = Sum(first, last);
  uint64_t values = os::GetLE64(block + 16);
  uint64_t places = os::GetLE64(block + 24);
  return sums.m_Values == values && sums.m_Places == places;
}

// Intersects the request with the held IDs: 4 entries from ID 1, with 3 to 6 held, give 3 to 4. An
// empty result has last below first.
void cl_SyncLogger::HeldRange(int firstID, int count, int& first, int& last) const {
  first = firstID > GetFirstHeldID() ? firstID : GetFirstHeldID();
  int64_t end = static_cast<int64_t>(firstID) + (count > 0 ? count : 0) - 1;
  last = end < m_LastID ? static_cast<int>(end) : m_LastID;
}

void cl_SyncLogger::WriteLog(kernel::i_DataStream& stream, int firstID, int count) const {
  int first = 0, last = 0;
  HeldRange(firstID, count, first, last);
  int n = last >= first ? last - first + 1 : 0;
  stream << n;
  for (int id = first; id < first + n; ++id) {
    st_Entry const& entry = EntryAt(id);
    stream << id << static_cast<int>(entry.m_Type) << static_cast<int>(entry.m_Value)
           << static_cast<int>(entry.m_Line) << m_Files[entry.m_File].m_Name.c_str();
  }
}

// Returns -1 for malformed data, 0 if no held entry differs, otherwise the lowest differing ID.
int cl_SyncLogger::CompareLog(kernel::i_DataStream& stream) const {
  constexpr int kEntryBytes = 5 * 4;  // id, type, value, line and an empty name's count
  int n = 0;
  // An entry takes at least 20 bytes, so 100 remaining bytes allow a count of at most 5. This
  // bounds the loop before it trusts the count.
  if (!ReadInt(stream, n) || n < 0 || n > (stream.GetSize() - stream.Tell()) / kEntryBytes) {
    return -1;
  }
  int firstDiffering = 0;
  for (int i = 0; i < n; ++i) {
    int id = 0, type = 0, value = 0, line = 0;
    kernel::cl_String file;
    if (!ReadInt(stream, id) || !ReadInt(stream, type) || !ReadInt(stream, value) ||
        !ReadInt(stream, line)) {
      return -1;
    }
    int before = stream.Tell();
    stream >> file;
    if (stream.Tell() < before + 4) return -1;
    // Skipped only after the name has been read, so that the stream stands at the next entry.
    if (!IsHeld(id)) continue;
    st_Entry const& entry = EntryAt(id);
    bool same =
        entry.m_Type == type && entry.m_Value == value && entry.m_Line == line &&
        m_Files[entry.m_File].m_Name == kernel::FileLeaf(file.GetBuffer() ? file.GetBuffer() : "");
    if (!same && (firstDiffering == 0 || id < firstDiffering)) firstDiffering = id;
  }
  return firstDiffering;
}

// The returned name points into the log's table, which Restart clears, so copy it if it must last
// longer.
bool cl_SyncLogger::GetLog(int id, int& type, int& value, char const*& file, int& line) const {
  if (!IsHeld(id)) return false;
  st_Entry const& entry = EntryAt(id);
  type = entry.m_Type;
  value = entry.m_Value;
  file = m_Files[entry.m_File].m_Name.c_str();
  line = entry.m_Line;
  return true;
}

bool cl_SyncLogger::PrintLog(char const* fileName, int fromID, int count) const {
  std::string name;
  // Characters outside this set, path separators among them, are dropped: "../a b" becomes "..ab",
  // which stays inside the logs folder.
  for (char const* c = fileName ? fileName : ""; *c; ++c) {
    if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
        *c == '_' || *c == '.' || *c == '-') {
      name += *c;
    }
  }
  cl_FileSystem* files = cl_FileSystem::GetInstance(false);
  if (name.empty() || name == "." || name == ".." || !files || !files->CreateDirectory("logs")) {
    cl_LogSystem::GetInstance()->LogWarning(
        "@SyncLogger cl_SyncLogger: cannot print the log to \"%s\"", name.c_str());
    return false;
  }
  cl_FileDataStream out;
  if (!out.Open(("logs/" + name).c_str(), kernel::EN_STREAM_WRITE,
                cl_FileDataStream::EN_FILE_APPEND)) {
    return false;
  }
  int first = 0, last = 0;
  HeldRange(fromID, count, first, last);
  for (int id = first; id <= last; ++id) {
    st_Entry const& entry = EntryAt(id);
    kernel::cl_String text;
    text.Format(64, "%d\t%d\t%d\t%s:%d\n", id, entry.m_Type, entry.m_Value,
                m_Files[entry.m_File].m_Name.c_str(), entry.m_Line);
    // The result is not checked here because a failed fwrite is remembered by the stream and makes
    // Close return false.
    out.WriteBuffer(reinterpret_cast<unsigned char*>(text.GetBuffer()), text.GetLength());
  }
  return out.Close();
}

void cl_SyncLogger::Reset() { Restart(0); }

void cl_SyncLogger::Restart(int lastID) {
  m_LastID = lastID > 0 ? lastID : 0;
  // The ring itself is not cleared. With m_FirstID above m_LastID the old entries count as no
  // longer held, which matters because their file indexes refer to the emptied table. Restart(10)
  // makes the next entry ID 11.
  m_FirstID = m_LastID + 1;
  m_Files.clear();
  m_FileIndex.clear();
}

}  // namespace yarvo::services
