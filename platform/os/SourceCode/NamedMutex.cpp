#include "os/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "os/Clock.h"

namespace yarvo::platform::os {

struct NamedMutex::st_State {
  std::string m_Name;  // empty for a private mutex, which is not in the table
  int m_Fd = -1;
  pid_t m_Pid = 0;  // the process that opened the lock file
  int m_Users = 0;  // objects on this state (guarded by the table's lock)
  std::mutex m_Mutex;
  std::thread::id m_Owner;
  unsigned int m_Count = 0;
};

namespace {

std::mutex g_TableMutex;

// Named states of this process by name. A child made by fork inherits the parent's entries,
// whose lock files it shares with the parent; it opens its own and leaves those alone.
std::map<std::string, NamedMutex::st_State*>& Table() {
  static auto* table = new std::map<std::string, NamedMutex::st_State*>();
  return *table;
}

bool IsPlainByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

}  // namespace

std::string NamedMutex::LockFilePath(char const* name) {
  static char const kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char const* p = reinterpret_cast<unsigned char const*>(name); p && *p; ++p) {
    if (IsPlainByte(*p)) {
      encoded += static_cast<char>(*p);
    } else {
      encoded += '%';
      encoded += kHex[*p >> 4];
      encoded += kHex[*p & 15];
    }
  }
  std::string file;
  std::string folder;
  char const* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    folder = runtime;
    file = "orvelii-" + encoded + ".lock";
  } else {
    folder = "/tmp";
    file = "orvelii-" + std::to_string(getuid()) + "-" + encoded + ".lock";
  }
  if (file.size() > 255) return std::string();
  return folder + "/" + file;
}

NamedMutex* NamedMutex::Open(char const* name, bool initialOwner) {
  st_State* state = nullptr;
  if (!name || !*name) {
    state = new st_State();
    state->m_Users = 1;
  } else {
    std::lock_guard<std::mutex> lock(g_TableMutex);
    auto& table = Table();
    auto found = table.find(name);
    if (found != table.end() && found->second->m_Pid == getpid()) {
      state = found->second;
      ++state->m_Users;
    } else {
      std::string path = LockFilePath(name);
      if (path.empty()) return nullptr;
      // Per-user file; never follow a link planted in a shared folder.
      int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) return nullptr;
      state = new st_State();
      state->m_Name = name;
      state->m_Fd = fd;
      state->m_Pid = getpid();
      state->m_Users = 1;
      table[name] = state;  // an inherited entry of the parent is left as it is
    }
  }
  auto* mutex = new NamedMutex(state);
  if (initialOwner) mutex->TryTake();
  return mutex;
}

NamedMutex::~NamedMutex() {
  if (m_pState->m_Name.empty()) {
    delete m_pState;
    return;
  }
  std::lock_guard<std::mutex> lock(g_TableMutex);
  if (--m_pState->m_Users > 0) return;
  auto& table = Table();
  auto found = table.find(m_pState->m_Name);
  if (found != table.end() && found->second == m_pState) table.erase(found);
  close(m_pState->m_Fd);  // drops the file lock with the last descriptor
  delete m_pState;
}

// One attempt: the owner counts up; a free mutex is taken when the lock file can be locked.
bool NamedMutex::TryTake() {
  std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
  std::thread::id self = std::this_thread::get_id();
  if (m_pState->m_Count > 0) {
    if (m_pState->m_Owner != self) return false;
    ++m_pState->m_Count;
    return true;
  }
  if (m_pState->m_Fd >= 0 && flock(m_pState->m_Fd, LOCK_EX | LOCK_NB) != 0) return false;
  m_pState->m_Owner = self;
  m_pState->m_Count = 1;
  return true;
}

bool NamedMutex::Lock(unsigned int milliseconds) {
  // Deadlines are real time: a test clock must not make a wait endless or instant.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (TryTake()) return true;
    if (milliseconds != kInfinite && std::chrono::steady_clock::now() >= deadline) return false;
    SleepMs(1);
  }
}

bool NamedMutex::Unlock() {
  std::lock_guard<std::mutex> lock(m_pState->m_Mutex);
  if (m_pState->m_Count == 0 || m_pState->m_Owner != std::this_thread::get_id()) return false;
  if (--m_pState->m_Count == 0) {
    m_pState->m_Owner = std::thread::id();
    if (m_pState->m_Fd >= 0) flock(m_pState->m_Fd, LOCK_UN);
  }
  return true;
}

}  // namespace yarvo::platform::os
