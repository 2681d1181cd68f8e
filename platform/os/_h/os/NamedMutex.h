// A mutex that processes share by name, owned by a thread and recursive for its owner. Every
// object of one name in a process shares one state; between processes a lock file held with
// flock carries the ownership, so the system frees it when the owning process dies (there is
// no "abandoned" state). An object without a name is private to itself.
#pragma once

#include <string>

namespace yarvo::platform::os {

class NamedMutex {
 public:
  static constexpr unsigned int kInfinite = 0xFFFFFFFFu;

  // Opens the mutex of that name, creating its lock file when missing; null or empty: a
  // private mutex. When `initialOwner` is set the calling thread takes it at once if it is
  // free. Null when the lock file cannot be opened or the name makes no valid file name.
  static NamedMutex* Open(char const* name, bool initialOwner);
  ~NamedMutex();
  NamedMutex(NamedMutex const&) = delete;
  NamedMutex& operator=(NamedMutex const&) = delete;

  // Takes the mutex, waiting at most `milliseconds` (kInfinite: no limit); the owner takes it
  // again at once and must unlock as often. While another holds it the wait polls every
  // millisecond of real time.
  bool Lock(unsigned int milliseconds);
  // Gives one level of ownership back; false when the calling thread does not own it.
  bool Unlock();

  // The lock file of a name: $XDG_RUNTIME_DIR/orvelii-<name>.lock, else
  // /tmp/orvelii-<uid>-<name>.lock. Bytes other than letters, digits, '_', '.' and '-' are
  // written as %XX so that different names never share a file. Empty when too long.
  static std::string LockFilePath(char const* name);

  struct st_State;

 private:
  explicit NamedMutex(st_State* state) : m_pState(state) {}
  bool TryTake();

  st_State* m_pState;
};

}  // namespace yarvo::platform::os
