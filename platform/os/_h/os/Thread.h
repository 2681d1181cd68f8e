// A worker thread of the OS layer: started at once or held at a start gate until Resume,
// joined with a bound. The kernel's thread classes sit on it; nothing else starts threads
// through the system's own calls.
#pragma once

#include <memory>

namespace yarvo::platform::os {

class Thread {
 public:
  using fn_Body = int (*)(void* context);

  Thread() = default;
  // Closes the thread (see Close) with a bound of two seconds.
  ~Thread();
  Thread(Thread const&) = delete;
  Thread& operator=(Thread const&) = delete;

  // Starts `body(context)` on a new thread with `stackSize` bytes of stack (0: the process
  // default). A suspended thread waits at its start gate until Resume. False when a thread was
  // started already or the system refuses one.
  bool Start(fn_Body body, void* context, bool suspended, unsigned int stackSize);
  // Opens the start gate; true for a thread that is running already. False without a thread.
  bool Resume();
  // Waits at most `milliseconds` for the body to return and then reaps the thread. True when it
  // has ended (or there is no thread).
  bool Join(unsigned int milliseconds);
  // Ends the object's hold on the thread: a thread still waiting at its start gate leaves
  // without running its body; a running one is joined within `milliseconds`, and detached when
  // it does not end in time (it then runs on by itself). True when the thread had ended.
  bool Close(unsigned int milliseconds);

  bool HasThread() const { return m_pShared != nullptr; }
  // True once the body has returned; its result is then the exit code.
  bool HasEnded() const;
  int GetExitCode() const;

  // The scheduling level is kept and reported; Linux gives an unprivileged process no way to
  // raise a thread again once lowered, so the level does not reach the scheduler.
  void SetPriorityLevel(int level) { m_PriorityLevel = level; }
  int GetPriorityLevel() const { return m_PriorityLevel; }

  struct st_Shared;

 private:
  std::shared_ptr<st_Shared> m_pShared;  // with the thread's handle; null without a thread
  int m_PriorityLevel = 0;
  bool m_Ended = false;  // of a thread already joined
  int m_ExitCode = 0;
};

}  // namespace yarvo::platform::os
