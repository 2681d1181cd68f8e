#include "playcore/BlinkEffect.h"
#include "Saturate.h"

#include "playcore/2DObject.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_BlinkEffect, i_WinEffect, 0)

cl_BlinkEffect::cl_BlinkEffect(float seconds, int, int peakAlpha)
    : m_Time(seconds), m_PeakAlpha(peakAlpha) {}

void cl_BlinkEffect::Init(i_2DObject& window) {
  i_WinEffect::Init(window);
  m_Limit = 0;
  window.Show();
  window.SetAlpha(0, false);
  m_Phase = kRising;
  // The rise takes about half the blink time in frames; a blink of no time has nothing to
  // divide by and reaches its peak at once.
  m_Rate = m_Time > 0.0f ? static_cast<float>(m_PeakAlpha) / (m_Time * 0.5f)
                         : static_cast<float>(m_PeakAlpha);
}

void cl_BlinkEffect::ExecuteEffect() {
  if (!BeginStep()) return;
  i_2DObject& window = *GetWindow();
  float const alpha = static_cast<float>(window.GetAlpha());
  if (m_Phase == kRising) {
    float const next = alpha + m_Rate;
    if (next >= static_cast<float>(m_PeakAlpha)) {
      // It falls at the rate it rose.
      m_Phase = kFalling;
      window.SetAlpha(m_PeakAlpha, false);
    } else {
      window.SetAlpha(TruncateToInt(next), false);
    }
    return;
  }
  float const next = alpha - m_Rate;
  if (next > 0.0f) {
    window.SetAlpha(TruncateToInt(next), false);
    return;
  }
  ++m_Cycles;
  m_Phase = kRising;
  window.SetAlpha(0, false);
  if (m_Cycles > m_Limit) Stop();
}

bool cl_BlinkEffect::Clone(i_WinEffect** out) {
  cl_BlinkEffect* copy = CloneTarget<cl_BlinkEffect>(out);
  if (!copy) return false;
  copy->m_Time = m_Time;
  copy->m_Limit = m_Limit;
  copy->m_Cycles = m_Cycles;
  copy->m_Rate = m_Rate;
  copy->m_Phase = m_Phase;
  copy->m_PeakAlpha = m_PeakAlpha;
  return true;
}

}  // namespace yarvo::playcore
