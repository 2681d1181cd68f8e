#include "playcore/FadeAlphaEffect.h"

#include <cmath>

#include "EffectClock.h"
#include "playcore/2DObject.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_FadeAlphaEffect, i_WinEffect, 0)

cl_FadeAlphaEffect::cl_FadeAlphaEffect(int delta, float seconds, bool hideAtEnd, bool restoreAtEnd)
    : m_Time(seconds), m_HideAtEnd(hideAtEnd), m_RestoreAtEnd(restoreAtEnd), m_Delta(delta) {}

void cl_FadeAlphaEffect::ResetParams(int delta, float seconds) {
  m_Delta = delta;
  m_Time = seconds;
  m_LastTime = 0.0f;
  m_Begun = false;
}

void cl_FadeAlphaEffect::WorkOutValues() {
  if (m_Delta == 0) {
    m_Interval = 0.0f;
    Stop();
    return;
  }
  m_Direction = m_Delta < 0 ? -1 : 1;
  m_Interval = std::fabs(m_Time / static_cast<float>(m_Delta));
}

void cl_FadeAlphaEffect::ExecuteEffect() {
  if (!BeginStep()) return;
  i_2DObject& window = *GetWindow();
  float const now = effectclock::RealTime();
  if (!m_Begun) {
    m_StartAlpha = static_cast<short>(window.GetAlpha());
    m_LastTime = now;
    m_Begun = true;
    WorkOutValues();
    // A delta of 0 has stopped: the alpha stays as it is. Stop may have told a callback that
    // removed this effect, so nothing here is touched any more.
    if (m_Delta == 0) return;
  }
  int const current = window.GetAlpha();
  int const target = m_StartAlpha + m_Delta;
  // An interval of 0 (a fade of no time) has nothing to divide by: the target at once.
  int n = target - current;
  if (m_Interval > 0.0f) {
    int const steps = effectclock::WholeSteps(now - m_LastTime, m_Interval);
    if (steps < 1) return;
    n = steps * m_Direction;
  }
  m_LastTime = now;
  bool ended = false;
  if ((m_Direction > 0 && current + n >= target) || (m_Direction < 0 && current + n <= target)) {
    n = target - current;
    ended = true;
  }
  window.AddToAlpha(n, true);
  if (!ended) return;
  if (m_HideAtEnd) window.Hide();
  if (m_RestoreAtEnd) window.AddToAlpha(-m_Delta, true);
  Stop();
}

bool cl_FadeAlphaEffect::Clone(i_WinEffect** out) {
  cl_FadeAlphaEffect* copy = CloneTarget<cl_FadeAlphaEffect>(out);
  if (!copy) return false;
  copy->m_Delta = m_Delta;
  copy->m_Time = m_Time;
  copy->m_Interval = m_Interval;
  copy->m_Direction = m_Direction;
  copy->m_LastTime = m_LastTime;
  copy->m_Begun = m_Begun;
  copy->m_StartAlpha = m_StartAlpha;
  copy->m_HideAtEnd = m_HideAtEnd;
  copy->m_RestoreAtEnd = m_RestoreAtEnd;
  copy->m_Running = m_Running;
  return true;
}

}  // namespace yarvo::playcore
