// Force-feedback effects of a device, in the units of the system's effect records: levels and
// gains 0 .. 10000 (magnitudes -10000 .. 10000), times in microseconds, directions in
// hundredths of degrees (polar, 0 = up, 9000 = right).
#pragma once

#include <cstdint>
#include <vector>

#include "input/Input.h"

namespace yarvo::platform::input {

enum en_EffectType : int {
  EN_EFFECT_CONSTANT,
  EN_EFFECT_RAMP,
  EN_EFFECT_SQUARE,  // played as a sine: the backend has no square wave
  EN_EFFECT_SINE,
  EN_EFFECT_TRIANGLE,
  EN_EFFECT_SAWTOOTHUP,
  EN_EFFECT_SAWTOOTHDOWN,
  EN_EFFECT_DAMPER,
  EN_EFFECT_INERTIA,
  EN_EFFECT_FRICTION,
  EN_EFFECT_SPRING,
};

constexpr int64_t kEffectInfinite = -1;
constexpr int kEffectNoTrigger = -1;

struct st_Effect {
  en_EffectType m_Type = EN_EFFECT_CONSTANT;
  int64_t m_DurationUs = 0;  // kEffectInfinite: until stopped
  int64_t m_StartDelayUs = 0;
  int m_Gain = 10000;
  int m_TriggerButton = kEffectNoTrigger;  // button index 0 .. 31
  int64_t m_TriggerRepeatUs = 0;
  std::vector<int> m_AxisOffsets;  // the axes the effect acts on, e.g. 0 (X) and 4 (Y)
  std::vector<int> m_Directions;   // one per axis; the first carries the polar direction

  bool m_HasEnvelope = false;
  int m_AttackLevel = 0;
  int64_t m_AttackTimeUs = 0;
  int m_FadeLevel = 0;
  int64_t m_FadeTimeUs = 0;

  int m_Magnitude = 0;  // constant force; periodic effects (0 .. 10000)
  int m_Offset = 0;     // periodic effects; the centre of condition effects
  int m_Phase = 0;      // periodic, 0 .. 35999
  int64_t m_PeriodUs = 0;
  int m_RampStart = 0;
  int m_RampEnd = 0;

  int m_PositiveCoefficient = 0;  // condition effects
  int m_NegativeCoefficient = 0;
  int m_PositiveSaturation = 0;  // 0 .. 10000
  int m_NegativeSaturation = 0;
  int m_DeadBand = 0;  // 0 .. 10000
};

// An effect created on a device. Every call checks that its device is still there.
class cl_Effect {
 public:
  en_Result Download();
  // iterations: how often to play; ms_IterationsInfinite repeats until stopped. Solo stops every
  // other effect of the device first.
  en_Result Start(uint32_t iterations, bool solo);
  en_Result Stop();
  // Stops the effect and frees it on the device; Download or Start brings it back.
  en_Result Unload();
  // New parameters; a playing effect is restarted unless noRestart.
  en_Result Update(st_Effect const& effect, bool noRestart);
  // Unloads and deletes the effect.
  void Destroy();

  static constexpr uint32_t ms_IterationsInfinite = 0xFFFFFFFFu;

 private:
  friend class cl_Device;
  friend struct st_EffectAccess;
  cl_Effect() = default;
  ~cl_Effect() = default;
  uint32_t m_Key = 0;
};

}  // namespace yarvo::platform::input
