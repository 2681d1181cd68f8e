/*
 * Makes an element swell or shrink and return to its size, over and over, along half a sine wave
 * per period. Init records the original rectangle and the swing in pixels; each step adds the
 * elapsed milliseconds to a phase and sets the size from it. Nothing here ends the pulse.
 */
#include "playcore/PulseResizeEffect.h"
#include "Saturate.h"

#include <cmath>

#include "EffectClock.h"
#include "playcore/2DObject.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PulseResizeEffect, i_WinEffect, 0)

cl_PulseResizeEffect::cl_PulseResizeEffect(float seconds, int percent, bool grow)
    : m_Period(TruncateToInt(seconds * 1000.0f)), m_Percent(percent), m_Grow(grow) {}

void cl_PulseResizeEffect::Init(i_2DObject& window) {
  i_WinEffect::Init(window);
  m_LastTick = -1;
  m_Origin = window.GetPosition();
  // A width of 200 at 10 percent gives a swing of 20 pixels, which is applied to the height as
  // well.
  m_Amplitude = ClampToInt(int64_t{m_Origin.GetWidth()} * m_Percent / 100);
}

void cl_PulseResizeEffect::ExecuteEffect() {
  // Counted before BeginStep, so time also passes while the step is refused.
  m_Clock += static_cast<int>(effectclock::FrameTime() * 1000.0f);
  if (!BeginStep()) return;
  if (m_LastTick == -1) m_LastTick = m_Clock;
  int const elapsed = m_Clock - m_LastTick;
  // m_LastTick is not moved here, so short frames add up to the minimum step.
  if (elapsed < m_MinimumStep) return;
  int d = 0;
  // A period below a millisecond has no swing to divide into: the element keeps its size.
  if (m_Period > 0) {
    m_Phase += elapsed;
    if (m_Phase > m_Period) m_Phase -= m_Period;
    // At phase 250 of 1000 with a swing of 20, the sine is about 0.707 and d is 14.
    d = TruncateToInt(
        std::sin(static_cast<float>(m_Phase) / static_cast<float>(m_Period) * 3.1415927f) *
        static_cast<float>(m_Amplitude));
  }
  if (!m_Grow) d = SaturatedSub(0, d);
  // Worked out from the original size, so rounding does not build up.
  GetWindow()->SetSize(SaturatedAdd(m_Origin.GetWidth(), d), SaturatedAdd(m_Origin.GetHeight(), d));
  m_LastTick = m_Clock;
}

bool cl_PulseResizeEffect::Clone(i_WinEffect** out) {
  cl_PulseResizeEffect* copy = CloneTarget<cl_PulseResizeEffect>(out);
  if (!copy) return false;
  copy->m_MinimumStep = m_MinimumStep;
  copy->m_Period = m_Period;
  copy->m_Percent = m_Percent;
  copy->m_Grow = m_Grow;
  copy->m_Amplitude = m_Amplitude;
  copy->m_LastTick = m_LastTick;
  copy->m_Phase = m_Phase;
  copy->m_Clock = m_Clock;
  copy->m_Origin = m_Origin;
  copy->m_Running = m_Running;
  return true;
}

}  // namespace yarvo::playcore
