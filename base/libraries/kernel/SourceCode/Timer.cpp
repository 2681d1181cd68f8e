/*
 * Keeps the frame clock and calls registered callbacks when their intervals have passed. cl_Timer
 * is a singleton that forwards to a second singleton, the i_Timer implementation, and both are
 * handed to the singleton manager for destruction. Update is meant to run once per frame: it
 * applies queued removals and additions, samples the clock into m_CurrentTime and then walks the
 * callbacks. Times are kept in whole milliseconds, and subtracting m_PausedTotal takes finished
 * pauses out of them.
 */
#include "kernel/Timer.h"

#include <mutex>
#include <new>

#include "kernel/SingletonManager.h"
#include "os/Clock.h"

namespace yarvo::kernel {

namespace {

constexpr float kSecondsPerMs = 0.001f;

// Guards the two instance pointers, not the clock or the callback lists. It is not recursive, so
// it must not be held while a cl_Timer is constructed or destroyed.
std::mutex g_InstanceMutex;  // workers may ask for the timer too

void RegisterSingleton(cl_Root* object) {
  cl_SingletonManager::GetInstance().RegisterSingleton(object);
}

// Reads the OS layer's monotonic clock in whole milliseconds (truncated), so that every reader
// within a frame sees the same value and tests can drive it.
class cl_WinTimer : public i_Timer {
 public:
  ~cl_WinTimer() override;

  void Init() override {
    // Must come first: the base Init copies the start time into the current and last times.
    m_StartTime = ReadMs();
    i_Timer::Init();
  }
  void UpdateCurrentTime() override { m_CurrentTime = ReadMs(); }

 private:
  static int64_t ReadMs() { return platform::os::MonotonicNs() / 1000000; }
};

i_Timer* g_Implementation = nullptr;

cl_WinTimer::~cl_WinTimer() {
  std::lock_guard<std::mutex> lock(g_InstanceMutex);
  // Forgets the dying object, so that a later factory call makes a new one instead of returning a
  // dangling pointer.
  if (g_Implementation == this) g_Implementation = nullptr;
}

// A float holds consecutive whole numbers only up to 16,777,216, so beyond about 4.7 hours
// neighbouring milliseconds may give the same result.
float Seconds(int64_t milliseconds) { return static_cast<float>(milliseconds) * kSecondsPerMs; }

}  // namespace

// ---- i_Timer ----

void i_Timer::ForceTimeDifference(float seconds) { m_ForcedTimeDifference = seconds; }

void i_Timer::RegisterCallback(i_TimerCallback* callback, int interval, bool oneShot,
                               bool whilePaused) {
  // The last call is set to the present, so the first call comes after an interval has passed and
  // not at once.
  st_CallbackRecord record{callback, interval, m_CurrentTime - m_PausedTotal, oneShot, whilePaused};
  // Inside Update the list is being walked: the record waits for the next Update.
  if (m_InUpdate) {
    m_CallbacksToAdd.push_back(record);
  } else {
    m_Callbacks.push_back(record);
  }
}

void i_Timer::UnregisterCallback(i_TimerCallback* callback) {
  // Only queued here. Update applies removals before it calls anything, so a callback removed
  // between updates is not called again; one removed during an Update may still be called in that
  // pass and must stay alive until it ends.
  if (CallbackExists(callback)) m_CallbacksToRemove.push_back(callback);
}

float i_Timer::GetTimeDifference() {
  // Zero means that no difference is forced. A forced value is returned as it is, without the
  // multiplier.
  if (m_ForcedTimeDifference != 0.0f) return m_ForcedTimeDifference;
  // m_LastTime already has the pauses taken out, so only the current time needs the correction.
  // With a current time of 1016, 200 paused, a last time of 800 and a multiplier of 2, the result
  // is 16 * 2 * 0.001 = 0.032 seconds.
  return static_cast<float>(m_CurrentTime - m_PausedTotal - m_LastTime) * m_Multiplier *
         kSecondsPerMs;
}

float i_Timer::GetTime() { return Seconds(m_CurrentTime - m_PausedTotal - m_StartTime); }

void i_Timer::Init() {
  m_CurrentTime = m_LastTime = m_StartTime;
  m_PauseStart = 0;
  m_PausedTotal = 0;
}

void i_Timer::Update() {
  m_InUpdate = true;

  if (!m_CallbacksToRemove.empty()) {
    for (i_TimerCallback* callback : m_CallbacksToRemove) {
      for (auto it = m_Callbacks.begin(); it != m_Callbacks.end(); ++it) {
        if (it->m_pCallback == callback) {
          // One queued removal takes out one entry, so a callback registered twice has to be
          // unregistered twice.
          m_Callbacks.erase(it);
          break;
        }
      }
    }
    // Swapping with an empty vector clears the list and gives its memory back as well.
    std::vector<i_TimerCallback*>().swap(m_CallbacksToRemove);
  }
  if (!m_CallbacksToAdd.empty()) {
    m_Callbacks.insert(m_Callbacks.end(), m_CallbacksToAdd.begin(), m_CallbacksToAdd.end());
    std::vector<st_CallbackRecord>().swap(m_CallbacksToAdd);
  }

  // Taken before the clock is read again; afterwards the old time would be lost and the frame
  // difference would be zero.
  m_LastTime = m_CurrentTime - m_PausedTotal;
  UpdateCurrentTime();
  // During a pause m_PausedTotal does not grow yet, so this keeps running and falls back when the
  // pause ends. If a pause starts at 1000, a callback runs at 3000 and the pause ends at 4000, the
  // total becomes 3000 and this drops to 1000, behind that last call.
  int64_t now = m_CurrentTime - m_PausedTotal;

  bool paused = m_PauseStart != 0;
  float factor = m_ForcedTimeDifference != 0.0f ? m_ForcedTimeDifference * 1000.0f : m_Multiplier;
  // Callbacks cannot change the list while it is walked (their registrations and removals
  // wait), so indices stay valid across a call.
  for (size_t i = 0; i < m_Callbacks.size();) {
    st_CallbackRecord const& record = m_Callbacks[i];
    int64_t elapsed = now - record.m_LastCall;
    bool due;
    if (!paused) {
      // Scaled by the multiplier or the forced frame time; a last call in the future (after a
      // pause ended) is due at once.
      due = elapsed < 0 ||
            static_cast<float>(record.m_Interval) * factor <= static_cast<float>(elapsed);
    } else {
      due = record.m_WhilePaused && elapsed >= record.m_Interval;
    }
    if (!due) {
      ++i;
      continue;
    }
    record.m_pCallback->OnTimer();
    // The times are read afresh because OnTimer may have ended a pause or sampled the clock.
    // Missed intervals are not made up: the next one counts from here, however late this call was.
    m_Callbacks[i].m_LastCall = m_CurrentTime - m_PausedTotal;
    if (m_Callbacks[i].m_OneShot) {
      // The next record moves into this position, so the index must not advance.
      m_Callbacks.erase(m_Callbacks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  m_InUpdate = false;
}

float i_Timer::GetTickCount() {
  // This moves the shared current time, so a later GetTimeDifference in the same frame grows as
  // well.
  UpdateCurrentTime();
  return GetTime();
}

float i_Timer::GetRealTime() {
  UpdateCurrentTime();
  // Pauses are not subtracted, unlike in GetTime.
  return Seconds(m_CurrentTime - m_StartTime);
}

void i_Timer::Reset() {
  // Init comes before ResetCallbacks, which stamps the callbacks with the new current time.
  Init();
  ResetCallbacks();
}

void i_Timer::Pause(bool pause) {
  if (pause) {
    // Zero stands for "not paused". A repeated pause keeps the first stamp, so nested calls do not
    // shorten the pause, and a single call ends it.
    if (m_PauseStart == 0) m_PauseStart = m_CurrentTime;
  } else if (m_PauseStart != 0) {
    UpdateCurrentTime();
    // Adding the length of the pause makes time go on from where it stopped: paused at 5000 and
    // resumed at 8000, the total grows by 3000 and 8000 - 3000 is 5000 again.
    m_PausedTotal += m_CurrentTime - m_PauseStart;
    m_PauseStart = 0;
  }
}

void i_Timer::SetMultiplier(float multiplier) { m_Multiplier = multiplier; }

float i_Timer::GetMultiplier() { return m_Multiplier; }

bool i_Timer::IsPaused() { return m_PauseStart != 0; }

bool i_Timer::CallbackExists(i_TimerCallback* callback) const {
  for (st_CallbackRecord const& record : m_Callbacks) {
    if (record.m_pCallback == callback) return true;
  }
  return false;
}

void i_Timer::ResetCallbacks() {
  for (st_CallbackRecord& record : m_Callbacks) record.m_LastCall = m_CurrentTime - m_PausedTotal;
}

// ---- cl_Timer ----

cl_Timer* cl_Timer::m_instance = nullptr;

// The implementation is borrowed and may be null when memory ran out, so each forwarding method
// below checks it.
cl_Timer::cl_Timer() : m_pImplementation(cl_TimerFactory::GetTimerImplementationInstance()) {}

cl_Timer::~cl_Timer() {
  std::lock_guard<std::mutex> lock(g_InstanceMutex);
  if (m_instance == this) m_instance = nullptr;
}

cl_Timer* cl_Timer::GetInstance() {
  {
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (m_instance) return m_instance;
  }
  // Made outside the lock: the constructor asks the factory, which takes it too.
  auto* timer = new (std::nothrow) cl_Timer();
  if (!timer) return nullptr;
  cl_Timer* first = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (m_instance) {
      first = m_instance;  // another thread was quicker
    } else {
      m_instance = timer;
    }
  }
  if (first) {
    // Deleted outside the lock because the destructor takes it too. m_instance names the other
    // object, so the destructor leaves it alone.
    delete timer;
    return first;
  }
  // Only the thread whose object was kept gets here, so the timer is registered once.
  RegisterSingleton(timer);
  return timer;
}

void cl_Timer::ForceTimeDifference(float seconds) {
  if (m_pImplementation) m_pImplementation->ForceTimeDifference(seconds);
}
void cl_Timer::RegisterCallback(i_TimerCallback* callback, int interval, bool oneShot,
                                bool whilePaused) {
  if (m_pImplementation)
    m_pImplementation->RegisterCallback(callback, interval, oneShot, whilePaused);
}
void cl_Timer::UnregisterCallback(i_TimerCallback* callback) {
  if (m_pImplementation) m_pImplementation->UnregisterCallback(callback);
}
float cl_Timer::GetTimeDifference() {
  return m_pImplementation ? m_pImplementation->GetTimeDifference() : 0.0f;
}
float cl_Timer::GetTime() { return m_pImplementation ? m_pImplementation->GetTime() : 0.0f; }
void cl_Timer::Init() {
  if (m_pImplementation) m_pImplementation->Init();
}
void cl_Timer::Update() {
  if (m_pImplementation) m_pImplementation->Update();
}
void cl_Timer::UpdateCurrentTime() {
  if (m_pImplementation) m_pImplementation->UpdateCurrentTime();
}
float cl_Timer::GetTickCount() {
  return m_pImplementation ? m_pImplementation->GetTickCount() : 0.0f;
}
float cl_Timer::GetRealTime() {
  return m_pImplementation ? m_pImplementation->GetRealTime() : 0.0f;
}
void cl_Timer::Reset() {
  if (m_pImplementation) m_pImplementation->Reset();
}
void cl_Timer::Pause(bool pause) {
  if (m_pImplementation) m_pImplementation->Pause(pause);
}
void cl_Timer::SetMultiplier(float multiplier) {
  if (m_pImplementation) m_pImplementation->SetMultiplier(multiplier);
}
float cl_Timer::GetMultiplier() {
  // Without an implementation the neutral factor is 1, not 0.
  return m_pImplementation ? m_pImplementation->GetMultiplier() : 1.0f;
}
bool cl_Timer::IsPaused() { return m_pImplementation && m_pImplementation->IsPaused(); }

// ---- cl_TimerFactory ----

i_Timer* cl_TimerFactory::GetTimerImplementationInstance() {
  i_Timer* made = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_InstanceMutex);
    if (g_Implementation) return g_Implementation;
    // Created under the lock, so two threads cannot both make one; registration follows after the
    // lock is released.
    made = g_Implementation = new (std::nothrow) cl_WinTimer();
  }
  if (made) RegisterSingleton(made);
  return made;
}

}  // namespace yarvo::kernel
