// Blinks an element once: shown at alpha 0, it rises to a peak alpha and falls back to 0 at the
// same rate per drawn frame, then ends, leaving the element shown at alpha 0.
#pragma once

#include "playcore/WinEffect.h"

namespace yarvo::playcore {

class cl_BlinkEffect : public i_WinEffect {
  YARVO_DECLARE_CLASS()

 public:
  cl_BlinkEffect() = default;
  // Blink time in seconds; the whole number in between is not used.
  cl_BlinkEffect(float seconds, int unused, int peakAlpha);
  char const* NameOfClass() const override { return "cl_BlinkEffect"; }
  char const* NameOfBaseClass() const override { return "i_WinEffect"; }

  void Init(i_2DObject& window) override;
  void ExecuteEffect() override;
  bool Clone(i_WinEffect** out) override;

 private:
  enum : int { kRising = -1, kFalling = 1 };

  float m_Time = 0.0f;
  int m_Limit = 0;      // completed cycles allowed before the end
  int m_Cycles = 0;     // completed cycles
  float m_Rate = 0.0f;  // alpha per frame, rising and falling alike
  int m_Phase = kRising;
  int m_PeakAlpha = 0;
};

}  // namespace yarvo::playcore
