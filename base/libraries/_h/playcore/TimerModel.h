// A running clock shown as text ("01:05:09"): it counts up without limit, or down from its start
// time until it stands at zero and is finished. It ticks once a second on the kernel's frame
// timer and may play a sample on every second, minute or hour.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/String.h"
#include "kernel/Timer.h"
#include "playcore/TextModel.h"

namespace yarvo::drawcore {
class i_Sample;
}

namespace yarvo::playcore {

class cl_TimerModel : public cl_TextModel {
  YARVO_DECLARE_CLASS()

 public:
  // The timer's callback: one tick of the clock.
  class cl_WinTimerCallback : public kernel::i_TimerCallback {
   public:
    explicit cl_WinTimerCallback(cl_TimerModel& model) : m_Model(model) {}
    void OnTimer() override;

   private:
    cl_TimerModel& m_Model;
  };

  cl_TimerModel();
  cl_TimerModel(cl_TimerModel const&) = delete;
  cl_TimerModel& operator=(cl_TimerModel const&) = delete;
  ~cl_TimerModel() override;

  char const* NameOfClass() const override { return "cl_TimerModel"; }
  char const* NameOfBaseClass() const override { return "cl_TextModel"; }

  // Copies text, time, start time, direction and format; a running timer starts its copy.
  bool Clone(i_Model*& target) override;

  void Start();
  void Pause();
  // Pauses and goes back to the start time.
  void Stop();
  void SetStartTime(int hours, int minutes, int seconds);
  // True counts up.
  void SetIncrementState(bool countUp) { m_bCountUp = countUp; }
  bool GetIncrementState() const { return m_bCountUp; }
  bool IsRunning() const { return m_bRunning; }
  bool IsFinished() const { return m_bFinished; }
  int GetTimeInSeconds() const { return (m_Hours * 60 + m_Minutes) * 60 + m_Seconds; }
  void SetFormat(bool showHours, bool showMinutes, bool showSeconds);
  // The sample (of the sound engine) played on the chosen ticks; a held sample of the same name
  // stays, flags included.
  void SetTickSound(char const* sample, char const* group, bool onHour, bool onMinute,
                    bool onSecond);

 protected:
  void IncrementTime();
  void DecrementTime();
  void ToString();

 private:
  void Tick(bool enabled);
  void FreeTickSound();

  int32_t m_Seconds = 0;
  int32_t m_Minutes = 0;
  int32_t m_Hours = 0;
  int32_t m_StartSeconds = 0;
  int32_t m_StartMinutes = 0;
  int32_t m_StartHours = 0;
  bool m_bShowHours = true;
  bool m_bShowMinutes = true;
  bool m_bShowSeconds = true;
  bool m_bTickOnHour = false;
  bool m_bTickOnMinute = false;
  bool m_bTickOnSecond = false;
  bool m_bRunning = false;
  bool m_bCountUp = true;
  bool m_bFinished = false;
  drawcore::i_Sample* m_pTickSound = nullptr;  // the sound engine's; freed through it
  kernel::cl_String m_TickSoundName;           // the name it was asked for
  std::unique_ptr<cl_WinTimerCallback> m_pCallback;
};

}  // namespace yarvo::playcore
