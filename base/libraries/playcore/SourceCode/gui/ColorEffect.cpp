#include "playcore/ColorEffect.h"

#include <cmath>
#include <utility>

#include "EffectClock.h"
#include "playcore/2DObject.h"
#include "playcore/WinLabel.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_FadeColorEffect, i_WinEffect, 0)
YARVO_IMPLEMENT_CLASS(cl_PulseColorEffect, cl_FadeColorEffect, 0)
YARVO_IMPLEMENT_CLASS(cl_FadeFontColorEffect, cl_FadeColorEffect, 0)

namespace {

enum : int { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

int Channel(cl_WinColor const& c, int k) {
  switch (k) {
    case kRed:
      return c.GetRed();
    case kGreen:
      return c.GetGreen();
    case kBlue:
      return c.GetBlue();
    default:
      return c.GetAlpha();
  }
}

void SetChannel(cl_WinColor& c, int k, int value) {
  switch (k) {
    case kRed:
      c.SetRed(static_cast<short>(value));
      break;
    case kGreen:
      c.SetGreen(static_cast<short>(value));
      break;
    case kBlue:
      c.SetBlue(static_cast<short>(value));
      break;
    default:
      c.SetAlpha(value);
      break;
  }
}

}  // namespace

cl_FadeColorEffect::cl_FadeColorEffect(i_2DObject& object, cl_WinColor const& target, float seconds)
    : m_Target(target), m_Time(seconds), m_pObject(&object) {
  WorkOutValues();
}

void cl_FadeColorEffect::SetParams(cl_WinColor const& target, float seconds) {
  m_Target = target;
  m_Time = seconds;
  WorkOutValues();
}

cl_WinColor cl_FadeColorEffect::GetObjectColor() {
  return m_pObject ? m_pObject->GetColor() : cl_WinColor();
}

void cl_FadeColorEffect::SetObjectColor(cl_WinColor const& colour) {
  if (m_pObject) m_pObject->SetColor(colour);
}

void cl_FadeColorEffect::WorkOutValues() {
  m_AlphaChanges = false;
  for (int k = 0; k < 4; ++k) m_LastTime[k] = m_Interval[k] = 0.0f, m_Direction[k] = 0;
  cl_WinColor const c = GetObjectColor();
  for (int k = 0; k < 4; ++k) {
    int const d = Channel(m_Target, k) - Channel(c, k);
    if (d == 0) continue;
    m_Interval[k] = std::fabs(m_Time / static_cast<float>(d));
    m_Direction[k] = d < 0 ? -1 : 1;
    if (k == kAlpha) m_AlphaChanges = true;
  }
}

bool cl_FadeColorEffect::StepChannels(float now) {
  if (!m_Started) {
    for (float& last : m_LastTime) last = now;
    m_Started = true;
  }
  cl_WinColor c = GetObjectColor();
  bool all = true;
  for (int k = 0; k < 4; ++k) {
    // A fade that had no alpha to change leaves the alpha to whoever sets it.
    if (k == kAlpha && !m_AlphaChanges) continue;
    int value = Channel(c, k);
    int const target = Channel(m_Target, k);
    if (value == target) continue;
    if (m_Interval[k] <= 0.0f) {
      // No time per unit (a fade of no time, or a channel that had nothing to do when the
      // steps were worked out): the channel goes to its target at once.
      value = target;
    } else if (int const steps = effectclock::WholeSteps(now - m_LastTime[k], m_Interval[k]);
               steps >= 1) {
      // Time below a whole unit is dropped at each step. Red, green and blue are 16-bit.
      value += steps * m_Direction[k];
      if (k != kAlpha) value = static_cast<short>(value);
      m_LastTime[k] = now;
      if ((m_Direction[k] < 0 && value <= target) || (m_Direction[k] > 0 && value >= target))
        value = target;
    }
    SetChannel(c, k, value);
    if (value != target) all = false;
  }
  SetObjectColor(c);
  return all;
}

void cl_FadeColorEffect::ExecuteEffect() {
  if (!BeginStep()) return;
  if (!m_pObject) {
    Stop();
    return;
  }
  if (effectclock::GamePaused()) return;
  if (StepChannels(effectclock::GameTime())) Stop();
}

// Colour effects are not copied: the copy would fade another element's colour.
bool cl_FadeColorEffect::Clone(i_WinEffect**) { return false; }

// ---- font colour ----

cl_FadeFontColorEffect::cl_FadeFontColorEffect(cl_WinLabel& label, cl_WinColor const& target,
                                               float seconds)
    : m_pLabel(&label) {
  SetObject(&label);
  m_Target = target;
  m_Time = seconds;
  WorkOutValues();
}

cl_WinColor cl_FadeFontColorEffect::GetObjectColor() {
  return m_pLabel ? m_pLabel->GetFontColor() : cl_WinColor();
}

void cl_FadeFontColorEffect::SetObjectColor(cl_WinColor const& colour) {
  if (m_pLabel) m_pLabel->SetFontColor(colour);
}

// ---- pulse ----

cl_PulseColorEffect::cl_PulseColorEffect(i_2DObject& object, cl_WinColor const& first,
                                         cl_WinColor const& second, float seconds, int legs)
    : cl_FadeColorEffect(object, first, seconds), m_Other(second), m_Count(legs) {}

void cl_PulseColorEffect::ExecuteEffect() {
  if (!BeginStep()) return;
  if (!GetObject()) {
    Stop();
    return;
  }
  if (effectclock::GamePaused()) return;
  if (!StepChannels(effectclock::GameTime())) return;
  if (--m_Count <= 0) {
    Stop();
    return;
  }
  std::swap(m_Target, m_Other);
  // Every leg works its own steps out from where the colour stands, so each takes the leg's
  // time rather than reusing the first leg's rates.
  WorkOutValues();
  m_Started = false;
}

}  // namespace yarvo::playcore
