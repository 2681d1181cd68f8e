/*
 * A clock that counts up or down once a second and shows its time as text. While it runs, the
 * kernel timer calls OnTimer, which moves the time by one step; ToString then rebuilds the text
 * and tells the windows when it has changed. m_bRunning follows the registration with the timer,
 * so Start and Pause can be called repeatedly.
 */
#include "playcore/TimerModel.h"

#include "drawcore/SoundEngine.h"
#include "kernel/Ascii.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TimerModel, cl_TextModel, 0)

namespace {

constexpr int kTickMilliseconds = 1000;

// Two digits at least: a leading "0" below 10.
void AppendPart(kernel::cl_UnicodeString& text, int value) {
  if (value < 10) text += '0';
  text += value;
}

}  // namespace

void cl_TimerModel::cl_WinTimerCallback::OnTimer() {
  if (m_Model.m_bCountUp) {
    m_Model.IncrementTime();
  } else {
    m_Model.DecrementTime();
  }
}

cl_TimerModel::cl_TimerModel() : m_pCallback(std::make_unique<cl_WinTimerCallback>(*this)) {
  ToString();
}

cl_TimerModel::~cl_TimerModel() {
  // The timer was given a raw pointer, so it has to let go before m_pCallback is destroyed.
  kernel::cl_Timer::GetInstance()->UnregisterCallback(m_pCallback.get());
  FreeTickSound();
}

bool cl_TimerModel::Clone(i_Model*& target) {
  if (!PrepareClone(target)) return false;
  auto* clone = static_cast<cl_TimerModel*>(target);
  clone->m_String = m_String;
  clone->m_bFinished = m_bFinished;
  clone->m_Seconds = m_Seconds;
  clone->m_Minutes = m_Minutes;
  clone->m_Hours = m_Hours;
  clone->m_bCountUp = m_bCountUp;
  clone->m_bShowHours = m_bShowHours;
  clone->m_bShowMinutes = m_bShowMinutes;
  clone->m_bShowSeconds = m_bShowSeconds;
  clone->m_StartSeconds = m_StartSeconds;
  clone->m_StartMinutes = m_StartMinutes;
  clone->m_StartHours = m_StartHours;
  // A running clock's copy registers its own callback, after its time has been set.
  if (m_bRunning) clone->Start();
  return true;
}

// Goes on from the current time, so it also resumes after Pause; Stop is what returns to the start
// time.
void cl_TimerModel::Start() {
  if (m_bRunning) return;
  m_bFinished = false;
  kernel::cl_Timer::GetInstance()->RegisterCallback(m_pCallback.get(), kTickMilliseconds, false,
                                                    false);
  m_bRunning = true;
}

void cl_TimerModel::Pause() {
  if (!m_bRunning) return;
  kernel::cl_Timer::GetInstance()->UnregisterCallback(m_pCallback.get());
  m_bRunning = false;
}

void cl_TimerModel::Stop() {
  Pause();
  m_Hours = m_StartHours;
  m_Minutes = m_StartMinutes;
  m_Seconds = m_StartSeconds;
  ToString();
}

void cl_TimerModel::SetStartTime(int hours, int minutes, int seconds) {
  m_Hours = m_StartHours = hours;
  m_Minutes = m_StartMinutes = minutes;
  m_Seconds = m_StartSeconds = seconds;
  ToString();
}

void cl_TimerModel::SetFormat(bool showHours, bool showMinutes, bool showSeconds) {
  m_bShowHours = showHours;
  m_bShowMinutes = showMinutes;
  m_bShowSeconds = showSeconds;
}

void cl_TimerModel::SetTickSound(char const* sample, char const* group, bool onHour, bool onMinute,
                                 bool onSecond) {
  if (m_pTickSound && sample && m_TickSoundName == sample) return;
  FreeTickSound();
  if (sample && *sample) {
    m_pTickSound = drawcore::cl_SoundEngine::GetInstance()->GetSample(sample, group);
    // The name is kept when the engine gave a sample, so m_TickSoundName matches m_pTickSound.
    if (m_pTickSound) m_TickSoundName = sample;
  }
  m_bTickOnHour = onHour;
  m_bTickOnMinute = onMinute;
  m_bTickOnSecond = onSecond;
}

void cl_TimerModel::FreeTickSound() {
  if (m_pTickSound) drawcore::cl_SoundEngine::GetInstance()->FreeSample(m_pTickSound);
  m_pTickSound = nullptr;
  m_TickSoundName.Empty();
}

void cl_TimerModel::Tick(bool enabled) {
  if (enabled && m_pTickSound) m_pTickSound->Play(false);
}

// Carries upward in order, seconds first: 0:59:59 becomes 60 seconds, then 60 minutes, then
// 1:00:00. Hours have no upper limit.
void cl_TimerModel::IncrementTime() {
  ++m_Seconds;
  Tick(m_bTickOnSecond);
  if (m_Seconds >= 60) {
    ++m_Minutes;
    Tick(m_bTickOnMinute);
    m_Seconds = 0;
  }
  if (m_Minutes >= 60) {
    ++m_Hours;
    Tick(m_bTickOnHour);
    m_Minutes = 0;
  }
  ToString();
}

// Borrows downward: 1:00:00 becomes 0:59:59. The end is noticed when the hours fall below zero,
// one tick after 0:00:00 was reached, so a start of five seconds finishes on the sixth tick. All
// parts then return to zero and the clock pauses.
void cl_TimerModel::DecrementTime() {
  --m_Seconds;
  Tick(m_bTickOnSecond);
  if (m_Seconds < 0) {
    --m_Minutes;
    Tick(m_bTickOnMinute);
    m_Seconds = 59;
  }
  if (m_Minutes < 0) {
    --m_Hours;
    Tick(m_bTickOnHour);
    m_Minutes = 59;
  }
  if (m_Hours < 0) {
    m_Hours = m_Minutes = m_Seconds = 0;
    m_bFinished = true;
    Pause();
  }
  ToString();
}

void cl_TimerModel::ToString() {
  kernel::cl_UnicodeString text;
  if (m_bShowHours) {
    AppendPart(text, m_Hours);
    text += ':';
  }
  if (m_bShowMinutes) {
    AppendPart(text, m_Minutes);
    text += ':';
  }
  if (m_bShowSeconds) AppendPart(text, m_Seconds);
  // An equal text causes no redraw. The test for an empty m_String lets the first text through,
  // even if it is empty too.
  if (!m_String.IsEmpty() && text == m_String) return;
  m_String = text;
  NotifyWindows();
}

}  // namespace yarvo::playcore
