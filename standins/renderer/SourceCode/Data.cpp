// Reading and writing the renderer's data files through the services file system (names found
// case-blind, never outside its roots), and the record of drawing calls.
#include <filesystem>
#include <mutex>

#include "StandIn.h"
#include "drawcore/RenderLog.h"
#include "kernel/FileName.h"
#include "kernel/String.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"

namespace yarvo::platform::renderer {

namespace {

std::mutex& CallsLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool ReadDataFile(char const* name, std::vector<unsigned char>& bytes, std::size_t limit) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  int size = name ? files->GetFileSize(name) : -1;
  if (size < 0) {
    RenderLog(EN_RENDER_INFO, "no data file \"%s\"", name ? name : "(null)");
    return false;
  }
  if (static_cast<std::size_t>(size) > limit) {
    RenderLog(EN_RENDER_WARNING, "data file \"%s\" is larger than %zu bytes", name, limit);
    return false;
  }
  if (!files->ReadFile(name, bytes) || bytes.size() > limit) {
    RenderLog(EN_RENDER_WARNING, "data file \"%s\" could not be read", name);
    return false;
  }
  return true;
}

bool ResolveWritePath(char const* name, std::filesystem::path& out) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  if (!name) return false;
  std::string text(name);
  for (char& c : text)
    if (c == '\\') c = '/';
  // Missing folders are made one by one, each resolved (and so confined) by the file system.
  for (std::size_t slash = text.find('/', 1); slash != std::string::npos;
       slash = text.find('/', slash + 1)) {
    kernel::cl_String folder;
    if (!files->ResolvePath(text.substr(0, slash).c_str(), folder,
                            services::cl_FileSystem::EN_LOCATION_WRITE, true))
      return false;
    std::error_code error;
    std::filesystem::create_directory(static_cast<char const*>(folder), error);
  }
  kernel::cl_String absolute;
  if (!files->ResolvePath(name, absolute, services::cl_FileSystem::EN_LOCATION_WRITE, true))
    return false;
  out = static_cast<char const*>(absolute);
  return true;
}

std::string ReplaceExtension(char const* name, char const* ending) {
  return std::string(kernel::StripExtension(name ? name : "")) + ending;
}

void RecordCall(std::string line) {
  std::lock_guard<std::mutex> lock(CallsLock());
  testing::Calls().push_back(std::move(line));
}

void RecordRect(char const* what, int x0, int y0, int x1, int y1) {
  RecordCall(std::string(what) + " " + std::to_string(x0) + " " + std::to_string(y0) + " " +
             std::to_string(x1) + " " + std::to_string(y1));
}

namespace testing {

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

void ClearCalls() {
  std::lock_guard<std::mutex> lock(CallsLock());
  Calls().clear();
}

}  // namespace testing

}  // namespace yarvo::platform::renderer
