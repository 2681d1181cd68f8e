// The frame timer. The main loop calls Update and then GetTimeDifference once per turn; input,
// the GUI and sound read the same time. Times are seconds as float with a resolution of one
// millisecond; callbacks are due after an interval of milliseconds (scaled by the multiplier,
// or by a forced frame time) and run inside Update on the thread that calls it. The
// process-wide facade cl_Timer passes every call to the implementation from cl_TimerFactory,
// which reads the OS layer's monotonic clock.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/Root.h"

namespace yarvo::kernel {

class i_TimerCallback : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_TimerCallback"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Called by the timer when the callback is due.
  virtual void OnTimer() = 0;
};

class i_Timer : public cl_Root {
 public:
  char const* NameOfClass() const override { return "i_Timer"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // A frame time that GetTimeDifference answers whatever the clock says; 0 switches it off.
  virtual void ForceTimeDifference(float seconds);
  // Registers a record (the same callback may hold several). From inside a callback the record
  // joins at the next Update.
  virtual void RegisterCallback(i_TimerCallback* callback, int interval, bool oneShot,
                                bool whilePaused);
  // Removes one record of the callback at the start of the next Update; until then it may
  // still be called. Nothing happens when no registered record names it.
  virtual void UnregisterCallback(i_TimerCallback* callback);
  // Seconds between the last two Updates, times the multiplier; pauses do not count.
  virtual float GetTimeDifference();
  // Seconds since Init without paused spans, as of the last clock reading.
  virtual float GetTime();
  virtual void Init() = 0;  // with a body the implementation calls after reading the clock
  virtual void Update();
  virtual void UpdateCurrentTime() = 0;
  // GetTime after a fresh clock reading.
  virtual float GetTickCount();
  // Seconds since Init with paused spans, after a fresh clock reading.
  virtual float GetRealTime();
  // Init, then every registered record counts its interval from now.
  virtual void Reset();
  virtual void Pause(bool pause);
  virtual void SetMultiplier(float multiplier);
  virtual float GetMultiplier();
  // A pause is running (GetTime goes on with the clock until it ends, then drops back).
  virtual bool IsPaused();

 protected:
  struct st_CallbackRecord {
    i_TimerCallback* m_pCallback;  // not owned
    int m_Interval;                // milliseconds
    int64_t m_LastCall;            // current time minus paused total at its last call
    bool m_OneShot;                // removed after its first call
    bool m_WhilePaused;            // also considered while the timer is paused
  };

  bool CallbackExists(i_TimerCallback* callback) const;
  void ResetCallbacks();

  std::vector<st_CallbackRecord> m_Callbacks;
  std::vector<st_CallbackRecord> m_CallbacksToAdd;
  std::vector<i_TimerCallback*> m_CallbacksToRemove;
  // Milliseconds on the clock's scale.
  int64_t m_LastTime = 0;     // at the previous Update, without paused spans
  int64_t m_CurrentTime = 0;  // the last clock reading
  int64_t m_StartTime = 0;    // the reading taken by Init
  int64_t m_PauseStart = 0;   // 0 while not paused
  int64_t m_PausedTotal = 0;  // the sum of all ended pauses since Init
  float m_ForcedTimeDifference = 0.0f;
  float m_Multiplier = 1.0f;
  bool m_InUpdate = false;
};

class cl_Timer : public i_Timer {
 public:
  // The one timer of the process, made on first use and destroyed by the singleton manager.
  static cl_Timer* GetInstance();
  ~cl_Timer() override;

  char const* NameOfClass() const override { return "cl_Timer"; }
  char const* NameOfBaseClass() const override { return "i_Timer"; }

  void ForceTimeDifference(float seconds) override;
  void RegisterCallback(i_TimerCallback* callback, int interval, bool oneShot,
                        bool whilePaused) override;
  void UnregisterCallback(i_TimerCallback* callback) override;
  float GetTimeDifference() override;
  float GetTime() override;
  void Init() override;
  void Update() override;
  void UpdateCurrentTime() override;
  float GetTickCount() override;
  float GetRealTime() override;
  void Reset() override;
  void Pause(bool pause) override;
  void SetMultiplier(float multiplier) override;
  float GetMultiplier() override;
  bool IsPaused() override;

 protected:
  cl_Timer();

 private:
  i_Timer* m_pImplementation;  // not owned; null when it could not be made (calls then do nothing)
  static cl_Timer* m_instance;
};

class cl_TimerFactory : public cl_Root {
 public:
  char const* NameOfClass() const override { return "cl_TimerFactory"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // The one implementation of the process, made on the first call and registered with the
  // singleton manager then (so it is destroyed after the facade).
  static i_Timer* GetTimerImplementationInstance();
};

}  // namespace yarvo::kernel
