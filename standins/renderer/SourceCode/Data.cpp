// Reading and writing the renderer's data files through the services file system (names found
// case-blind, never outside its roots), and the record of drawing calls.
#include "Data.h"

#include <algorithm>
#include <mutex>

#include "drawcore/RenderLog.h"
#include "kernel/FileName.h"
#include "services/FileSystem.h"

namespace yarvo::platform::renderer {

using drawcore::EN_RENDER_INFO;
using drawcore::EN_RENDER_WARNING;
using drawcore::RenderLog;

namespace {

std::mutex& CallsLock() {
  static std::mutex lock;
  return lock;
}

// Makes room for one more entry in a record that is full: a game draws millions of frames, so the
// oldest quarter goes in one step (moving the rest once per quarter, not once per call).
template <class T>
void MakeRoom(std::vector<T>& record) {
  if (record.size() < testing::kRecordLimit) return;
  record.erase(record.begin(),
               record.begin() + static_cast<std::ptrdiff_t>(testing::kRecordLimit / 4));
}

}  // namespace

bool ReadDataFile(char const* name, std::vector<unsigned char>& bytes, std::size_t limit) {
  using services::cl_FileSystem;
  cl_FileSystem* files = cl_FileSystem::GetInstance();
  cl_FileSystem::en_ReadResult const result =
      name ? files->ReadFileUpTo(name, bytes, limit) : cl_FileSystem::EN_READ_MISSING;
  switch (result) {
    case cl_FileSystem::EN_READ_DONE:
      return true;
    case cl_FileSystem::EN_READ_MISSING:
      RenderLog(EN_RENDER_INFO, "no data file \"%s\"", name ? name : "(null)");
      return false;
    case cl_FileSystem::EN_READ_TOO_LARGE:
      RenderLog(EN_RENDER_WARNING, "data file \"%s\" is larger than %zu bytes", name, limit);
      return false;
    case cl_FileSystem::EN_READ_FAILED:
      break;
  }
  RenderLog(EN_RENDER_WARNING, "data file \"%s\" could not be read", name);
  return false;
}

bool WriteDataFile(char const* name, std::vector<unsigned char> const& bytes) {
  services::cl_FileSystem* files = services::cl_FileSystem::GetInstance();
  std::string folder(name ? name : "");
  std::replace(folder.begin(), folder.end(), '\\', '/');
  std::size_t slash = folder.rfind('/');
  folder.resize(slash == std::string::npos ? 0 : slash);
  // Missing folders are made by the file system, which confines them as it does every name.
  if (!folder.empty() && !files->CreateDirectory(folder.c_str())) return false;
  return files->WriteFile(name, bytes.data(), bytes.size());
}

std::string ReplaceExtension(char const* name, char const* ending) {
  return std::string(kernel::StripExtension(name ? name : "")) + ending;
}

void RecordCall(testing::en_Call kind, std::string name, std::initializer_list<double> args) {
  RecordCall(kind, std::move(name), std::vector<double>(args));
}

void RecordCall(testing::en_Call kind, std::string name, std::vector<double> args) {
  std::lock_guard<std::mutex> lock(CallsLock());
  MakeRoom(testing::Calls());
  testing::Calls().push_back({kind, std::move(name), std::move(args)});
}

void NoteModelLoad(char const* fileName) {
  std::lock_guard<std::mutex> lock(CallsLock());
  MakeRoom(testing::ModelLoads());
  testing::ModelLoads().push_back(fileName ? fileName : "");
}

namespace testing {

std::vector<std::string>& ModelLoads() {
  static std::vector<std::string> loads;
  return loads;
}

void ClearModelLoads() {
  std::lock_guard<std::mutex> lock(CallsLock());
  ModelLoads().clear();
}

std::vector<st_Call>& Calls() {
  static std::vector<st_Call> calls;
  return calls;
}

void ClearCalls() {
  std::lock_guard<std::mutex> lock(CallsLock());
  Calls().clear();
}

}  // namespace testing

}  // namespace yarvo::platform::renderer
