// Breathes an element's size: width and height swing out (or in) by the same number of pixels
// along a half sine wave per period, until the effect is stopped. It counts frame time.
#pragma once

#include "playcore/WinCoordinates.h"
#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_PulseResizeEffect : public i_WinEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_PulseResizeEffect() = default;
  // Period in seconds; the swing is that percentage of the element's width.
  cl_PulseResizeEffect(float seconds, int percent, bool grow);
  char const* NameOfClass() const override { return "cl_PulseResizeEffect"; }
  char const* NameOfBaseClass() const override { return "i_WinEffect"; }

  void Init(i_2DObject& window) override;
  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;

 private:
  int m_MinimumStep = 10;  // milliseconds between two steps at least
  int m_Period = 0;        // milliseconds
  int m_Percent = 0;
  bool m_Grow = true;
  int m_Amplitude = 0;  // pixels
  int m_LastTick = -1;  // -1 before the first step
  int m_Phase = 0;      // milliseconds into the period
  // Each effect counts its own milliseconds, so several pulses side by side each keep their
  // period.
  int m_Clock = 0;
  cl_WinCoordinates m_Origin;
};

}  // namespace yarvo::playcore
