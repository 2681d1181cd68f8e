// Reading the renderer's data files under the data root, and the record of drawing calls.
// Game data names files as Windows does, so each component of a name is found regardless of
// case; names that would leave the root (absolute paths, "..") are refused.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <strings.h>

#include "StandIn.h"
#include "drawcore/RenderLog.h"
#include "renderer/Testing.h"

namespace yarvo::platform::renderer {

namespace {

std::string& DataRoot() {
  static std::string root;
  return root;
}

std::mutex& CallsLock() {
  static std::mutex lock;
  return lock;
}

// Splits a game file name into components; false for names that would leave the root.
bool SplitName(char const* name, std::vector<std::string>& parts) {
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.empty() || text[0] == '/' || text.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return !parts.empty();
}

}  // namespace

void SetDataRoot(char const* path) { DataRoot() = path ? path : ""; }
std::string const& GetDataRoot() { return DataRoot(); }

// The path of a data file (existing or, for writing, its folder existing) under the root.
bool ResolveDataPath(char const* name, std::filesystem::path& out, bool forWriting) {
  namespace fs = std::filesystem;
  std::vector<std::string> parts;
  if (!name || DataRoot().empty() || !SplitName(name, parts)) return false;
  fs::path path = DataRoot();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    fs::path exact = path / parts[i];
    std::error_code error;
    if (fs::exists(exact, error)) {
      path = exact;
      continue;
    }
    // The first entry (in name order) that matches without regard to case.
    std::vector<std::string> matches;
    for (auto const& entry : fs::directory_iterator(path, error)) {
      std::string entryName = entry.path().filename().string();
      if (strcasecmp(entryName.c_str(), parts[i].c_str()) == 0) matches.push_back(entryName);
    }
    if (!matches.empty()) {
      std::sort(matches.begin(), matches.end());
      path /= matches.front();
    } else if (last && forWriting) {
      path = exact;
    } else if (forWriting) {
      fs::create_directory(exact, error);
      path = exact;
    } else {
      return false;
    }
  }
  out = path;
  return true;
}

bool ReadDataFile(char const* name, std::vector<unsigned char>& bytes, std::size_t limit) {
  std::filesystem::path path;
  if (!ResolveDataPath(name, path, false)) {
    RenderLog(EN_RENDER_INFO, "no data file \"%s\"", name ? name : "(null)");
    return false;
  }
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  if (error || size > limit) {
    RenderLog(EN_RENDER_WARNING, "data file \"%s\" is unreadable or too large", name);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  bytes.resize(size);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    RenderLog(EN_RENDER_WARNING, "data file \"%s\" could not be read", name);
    return false;
  }
  return true;
}

std::string ReplaceExtension(char const* name, char const* ending) {
  std::string text(name ? name : "");
  std::size_t slash = text.find_last_of("/\\");
  std::size_t dot = text.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) text.resize(dot);
  return text + ending;
}

void RecordCall(std::string line) {
  std::lock_guard<std::mutex> lock(CallsLock());
  testing::Calls().push_back(std::move(line));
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
