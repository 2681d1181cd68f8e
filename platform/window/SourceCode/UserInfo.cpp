// The user's login name and documents folder, from the password database and the XDG user
// directories. Both end up in paths, so only plain forms are accepted.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "window/Window.h"

namespace yarvo::platform::window {

namespace {

// The password database entry of the effective user, or null.
bool ReadPasswordEntry(std::string& name, std::string& home) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return false;
  name = found->pw_name ? found->pw_name : "";
  home = found->pw_dir ? found->pw_dir : "";
  return true;
}

std::string HomeDir() {
  char const* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  std::string name, dir;
  if (ReadPasswordEntry(name, dir) && !dir.empty() && dir[0] == '/') return dir;
  return {};
}

bool IsDirectory(std::string const& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a quoted "$HOME/..." or absolute path.
// Anything else (escapes, other variables, relative paths) is not understood and ignored.
bool ReadXdgDocuments(std::string const& home, std::string& path) {
  std::string config;
  char const* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/')
    config = configHome;
  else
    config = home + "/.config";

  std::ifstream file(config + "/user-dirs.dirs");
  if (!file) return false;
  static constexpr char key[] = "XDG_DOCUMENTS_DIR=";
  std::string line;
  while (std::getline(file, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, sizeof key - 1, key) != 0) continue;
    std::string value = line.substr(start + sizeof key - 1);
    size_t end = value.find_last_not_of(" \t\r");
    value = end == std::string::npos ? std::string() : value.substr(0, end + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    if (value.find_first_of("\"\\`") != std::string::npos) continue;
    if (value == "$HOME") {
      path = home;
    } else if (value.compare(0, 6, "$HOME/") == 0) {
      path = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      path = value;
    } else {
      continue;
    }
    if (path.find('$') != std::string::npos) continue;
    return true;
  }
  return false;
}

}  // namespace

bool GetUserName(std::string& name) {
  std::string found, home;
  if (!ReadPasswordEntry(found, home) || found.empty()) {
    char const* user = std::getenv("USER");
    found = user ? user : "";
  }
  if (found.empty()) return false;
  // The frame reads the name into a buffer of 255 characters with its terminating zero.
  if (found.size() > 254) found.resize(254);
  for (char& c : found) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '.' || c == '-';
    if (!plain) c = '_';
  }
  name = found;
  return true;
}

bool GetDocumentsDir(std::string& path) {
  std::string home = HomeDir();
  if (home.empty()) return false;
  if (ReadXdgDocuments(home, path)) return true;
  std::string fallback = home + "/Documents";
  if (!IsDirectory(fallback)) return false;
  path = fallback;
  return true;
}

}  // namespace yarvo::platform::window
