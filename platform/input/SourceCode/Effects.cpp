// Force-feedback effects: checked against the device, turned into SDL haptic effects, or, on a
// test gamepad, recorded. Levels are scaled by the effect's gain, since SDL has one gain per
// device only.
#include <SDL.h>

#include <algorithm>

#include "InputInternal.h"
#include "input/Effect.h"
#include "os/Log.h"

namespace yarvo::platform::input {

// Makes and reaches effect handles, whose constructor only the layer may call.
struct st_EffectAccess {
  // The handle carries nothing but its key. Everything else about the effect lives in the state's
  // effect map, so a handle can outlast its entry, and the lookup then simply fails.
  static cl_Effect* Make(uint32_t key) {
    cl_Effect* effect = new cl_Effect;
    effect->m_Key = key;
    return effect;
  }
  static uint32_t Key(cl_Effect const* effect) { return effect->m_Key; }
  static void Delete(cl_Effect* effect) { delete effect; }
};

namespace {

// This is 65535 ms, the largest value that Ms16 can return without wrapping.
constexpr int64_t kMaxShortTimeUs =
    65535000;  // the backend keeps delays, envelopes, periods in 16-bit ms
// 4294967294 ms, one below the 32-bit value SDL keeps for SDL_HAPTIC_INFINITY, so the longest
// finite duration cannot turn into an endless one.
constexpr int64_t kMaxDurationUs = int64_t(0xFFFFFFFE) * 1000;

// Both ends are included. The 64-bit parameters let enums, ints and microsecond times share this
// test without narrowing.
bool InRange(int64_t value, int64_t minimum, int64_t maximum) {
  return value >= minimum && value <= maximum;
}

// This and IsCondition rely on the order of the enum: the types of each family must stay next to
// each other, with the named ones at the ends.
bool IsPeriodic(en_EffectType type) {
  return type >= EN_EFFECT_SQUARE && type <= EN_EFFECT_SAWTOOTHDOWN;
}
bool IsCondition(en_EffectType type) {
  return type >= EN_EFFECT_DAMPER && type <= EN_EFFECT_SPRING;
}

// Why an effect cannot be played on the device, or null when it can.
char const* CheckEffect(st_DeviceData const& device, st_Effect const& e) {
  // Checks that hold for every type come first, then those of the type's own family, so fields
  // that the type does not use may hold anything. The answer is a string literal that goes
  // straight into the log; the caller frees nothing.
  if (!(device.m_Info.m_Caps & kCapsForcefeedback)) return "the device has no force feedback";
  if (!InRange(e.m_Type, EN_EFFECT_CONSTANT, EN_EFFECT_SPRING)) return "unknown effect type";
  // At least one axis is required, and each axis needs its own direction. ToSdl can therefore
  // count on a first direction.
  if (e.m_AxisOffsets.empty() || e.m_AxisOffsets.size() != e.m_Directions.size())
    return "axes and directions differ";
  if (static_cast<int>(e.m_AxisOffsets.size()) > device.m_HapticAxes)
    return "more axes than the device has";
  // Axes are named by their offset in the device's object list. A button or POV at the same offset
  // does not count as a match.
  for (int offset : e.m_AxisOffsets) {
    bool found = std::any_of(
        device.m_Info.m_Objects.begin(), device.m_Info.m_Objects.end(), [&](auto const& object) {
          return object.m_Offset == offset && object.m_Type != EN_OBJECT_BUTTON &&
                 object.m_Type != EN_OBJECT_POV;
        });
    if (!found) return "an axis the device does not have";
  }
  for (int direction : e.m_Directions)
    if (!InRange(direction, 0, 35999)) return "direction out of range";
  // The infinite marker is let through on its own, before the range test; ToSdl compares with the
  // same marker.
  if (e.m_DurationUs != kEffectInfinite && !InRange(e.m_DurationUs, 0, kMaxDurationUs))
    return "duration out of range";
  if (!InRange(e.m_StartDelayUs, 0, kMaxShortTimeUs) ||
      !InRange(e.m_TriggerRepeatUs, 0, kMaxShortTimeUs))
    return "start delay or trigger repeat out of range";
  if (!InRange(e.m_Gain, 0, 10000)) return "gain out of range";
  if (!InRange(e.m_TriggerButton, kEffectNoTrigger, kMaxButtons - 1))
    return "trigger button out of range";
  // Without an envelope these four fields are not looked at, and ToSdl sends zeros in their place.
  if (e.m_HasEnvelope &&
      (!InRange(e.m_AttackLevel, 0, 10000) || !InRange(e.m_FadeLevel, 0, 10000) ||
       !InRange(e.m_AttackTimeUs, 0, kMaxShortTimeUs) ||
       !InRange(e.m_FadeTimeUs, 0, kMaxShortTimeUs)))
    return "envelope out of range";
  if (e.m_Type == EN_EFFECT_CONSTANT && !InRange(e.m_Magnitude, -10000, 10000))
    return "magnitude out of range";
  if (e.m_Type == EN_EFFECT_RAMP &&
      (!InRange(e.m_RampStart, -10000, 10000) || !InRange(e.m_RampEnd, -10000, 10000)))
    return "ramp out of range";
  if (IsPeriodic(e.m_Type) &&
      (!InRange(e.m_Magnitude, 0, 10000) || !InRange(e.m_Offset, -10000, 10000) ||
       !InRange(e.m_Phase, 0, 35999) || !InRange(e.m_PeriodUs, 0, kMaxShortTimeUs)))
    return "periodic values out of range";
  if (IsCondition(e.m_Type) &&
      (!InRange(e.m_Offset, -10000, 10000) || !InRange(e.m_PositiveCoefficient, -10000, 10000) ||
       !InRange(e.m_NegativeCoefficient, -10000, 10000) ||
       !InRange(e.m_PositiveSaturation, 0, 10000) || !InRange(e.m_NegativeSaturation, 0, 10000) ||
       !InRange(e.m_DeadBand, 0, 10000)))
    return "condition values out of range";
  return nullptr;
}

// -10000 .. 10000 scaled by the gain onto SDL's -32767 .. 32767.
Sint16 Level(int value, int gain) {
  // The divisor is the full value times the full gain, 10000 * 10000. Value 5000 at gain 5000
  // gives 25000000 * 32767 / 100000000 = 8191, a quarter of full force; the remainder is cut
  // toward zero. The product reaches about 3.3e12, hence the 64-bit arithmetic. Inputs must
  // already have passed CheckEffect, or the cast could wrap.
  return static_cast<Sint16>(int64_t(value) * gain * 32767 / 100000000);
}
// Maps 0 .. 10000 onto the full unsigned range: 10000 gives 65535 and 5000 gives 32767. No gain is
// applied.
Uint16 Fraction(int value) { return static_cast<Uint16>(int64_t(value) * 65535 / 10000); }
// Rounds down: 1500 us becomes 1 ms, and anything under 1000 us becomes 0.
Uint16 Ms16(int64_t us) { return static_cast<Uint16>(us / 1000); }

// Expects a description that CheckEffect has accepted; nothing is checked again here, and the
// casts below depend on those ranges.
SDL_HapticEffect ToSdl(st_Effect const& e) {
  SDL_HapticEffect out{};
  SDL_HapticDirection direction{};
  // A polar direction is a single angle in hundredths of a degree, so only the first entry of the
  // directions is sent.
  direction.type = SDL_HAPTIC_POLAR;
  direction.dir[0] = e.m_Directions.empty() ? 0 : e.m_Directions[0];
  Uint32 length = e.m_DurationUs == kEffectInfinite ? SDL_HAPTIC_INFINITY
                                                    : static_cast<Uint32>(e.m_DurationUs / 1000);
  Uint16 delay = Ms16(e.m_StartDelayUs);
  Uint16 button = static_cast<Uint16>(e.m_TriggerButton + 1);  // SDL: 0 none, n the button n - 1
  Uint16 interval = Ms16(e.m_TriggerRepeatUs);
  Uint16 attackLength = e.m_HasEnvelope ? Ms16(e.m_AttackTimeUs) : 0;
  Uint16 fadeLength = e.m_HasEnvelope ? Ms16(e.m_FadeTimeUs) : 0;
  // Envelope levels are 0 .. 10000, so Level returns 0 .. 32767 and the cast to unsigned keeps the
  // value. They are scaled by the gain like the main level, which keeps the shape of the envelope
  // at any gain.
  Uint16 attackLevel = e.m_HasEnvelope ? static_cast<Uint16>(Level(e.m_AttackLevel, e.m_Gain)) : 0;
  Uint16 fadeLevel = e.m_HasEnvelope ? static_cast<Uint16>(Level(e.m_FadeLevel, e.m_Gain)) : 0;

  // SDL_HapticEffect is a union whose members are separate structs with fields of the same names.
  // The generic lambda fills whichever member the type selects; only that one may be written.
  auto common = [&](auto& part, Uint16 type) {
    part.type = type;
    part.direction = direction;
    part.length = length;
    part.delay = delay;
    part.button = button;
    part.interval = interval;
  };
  auto envelope = [&](auto& part) {
    part.attack_length = attackLength;
    part.attack_level = attackLevel;
    part.fade_length = fadeLength;
    part.fade_level = fadeLevel;
  };
  switch (e.m_Type) {
    case EN_EFFECT_CONSTANT:
      common(out.constant, SDL_HAPTIC_CONSTANT);
      envelope(out.constant);
      out.constant.level = Level(e.m_Magnitude, e.m_Gain);
      break;
    case EN_EFFECT_RAMP:
      common(out.ramp, SDL_HAPTIC_RAMP);
      envelope(out.ramp);
      out.ramp.start = Level(e.m_RampStart, e.m_Gain);
      out.ramp.end = Level(e.m_RampEnd, e.m_Gain);
      break;
    case EN_EFFECT_SQUARE:
    case EN_EFFECT_SINE:
    case EN_EFFECT_TRIANGLE:
    case EN_EFFECT_SAWTOOTHUP:
    case EN_EFFECT_SAWTOOTHDOWN: {
      // A square wave has no branch of its own and ends up as a sine; CreateEffect logs that once
      // the effect is accepted.
      Uint16 type = e.m_Type == EN_EFFECT_TRIANGLE       ? SDL_HAPTIC_TRIANGLE
                    : e.m_Type == EN_EFFECT_SAWTOOTHUP   ? SDL_HAPTIC_SAWTOOTHUP
                    : e.m_Type == EN_EFFECT_SAWTOOTHDOWN ? SDL_HAPTIC_SAWTOOTHDOWN
                                                         : SDL_HAPTIC_SINE;
      common(out.periodic, type);
      envelope(out.periodic);
      out.periodic.period = Ms16(e.m_PeriodUs);
      out.periodic.magnitude = Level(e.m_Magnitude, e.m_Gain);
      out.periodic.offset = Level(e.m_Offset, e.m_Gain);
      out.periodic.phase = static_cast<Uint16>(e.m_Phase);
      break;
    }
    // What remains are the condition types, with spring as the last choice. Unknown types do not
    // get here because CheckEffect refuses them. Conditions take no envelope.
    default: {
      Uint16 type = e.m_Type == EN_EFFECT_DAMPER     ? SDL_HAPTIC_DAMPER
                    : e.m_Type == EN_EFFECT_INERTIA  ? SDL_HAPTIC_INERTIA
                    : e.m_Type == EN_EFFECT_FRICTION ? SDL_HAPTIC_FRICTION
                                                     : SDL_HAPTIC_SPRING;
      common(out.condition, type);
      // SDL keeps condition values for three axes, while the description has one set, so the same
      // values go to all of them.
      for (int axis = 0; axis < 3; ++axis) {
        out.condition.right_sat[axis] = Fraction(e.m_PositiveSaturation);
        out.condition.left_sat[axis] = Fraction(e.m_NegativeSaturation);
        out.condition.right_coeff[axis] = Level(e.m_PositiveCoefficient, e.m_Gain);
        out.condition.left_coeff[axis] = Level(e.m_NegativeCoefficient, e.m_Gain);
        out.condition.deadband[axis] = Fraction(e.m_DeadBand);
        // The centre is a position, not a force, so it is passed with full gain and stays put when
        // the gain changes: an offset of 5000 gives 16383 at any effect gain.
        out.condition.center[axis] = Level(e.m_Offset, 10000);
      }
      break;
    }
  }
  return out;
}

// Keeps the description as it stands at the moment of the call, so callers that change it must
// store the new one first. The caller holds the state's mutex, as for every function here whose
// name ends in Locked.
void RecordLocked(st_InputState& state, st_EffectData const& effect, char const* operation,
                  uint32_t iterations = 0, bool flag = false) {
  state.m_EffectCalls.push_back({effect.m_Device, operation, effect.m_Effect, iterations, flag});
}

// The effect and its device, both still there; null otherwise.
st_EffectData* FindEffectLocked(st_InputState& state, cl_Effect const* handle,
                                st_DeviceData** device) {
  // A key with no entry means the effect was removed along with its device. The handle itself must
  // still be alive, since its key is read from it.
  auto it = state.m_Effects.find(st_EffectAccess::Key(handle));
  if (it == state.m_Effects.end()) return nullptr;
  auto deviceIt = state.m_Devices.find(it->second.m_Device);
  // A device that is listed but not present counts as gone too. `device` is written on success
  // only, and both pointers are to be used only while the lock is held.
  if (deviceIt == state.m_Devices.end() || !deviceIt->second.m_Present) return nullptr;
  *device = &deviceIt->second;
  return &it->second;
}

en_Result DownloadLocked(st_DeviceData& device, st_EffectData& effect) {
  // A repeated download does nothing, so StartLocked can call this every time without creating a
  // second SDL effect.
  if (effect.m_Downloaded) return EN_OK;
  if (device.m_pHaptic) {
    SDL_HapticEffect sdl = ToSdl(effect.m_Effect);
    int id = SDL_HapticNewEffect(device.m_pHaptic, &sdl);
    // On failure the effect stays marked as not downloaded, so a later download or start tries
    // again.
    if (id < 0) {
      os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect could not be downloaded to %s: %s",
              device.m_Info.m_Name.c_str(), SDL_GetError());
      return EN_FAILED;
    }
    effect.m_HapticId = id;
  }
  // Without a haptic handle, as on a recording device, the effect is merely marked, and the calls
  // that follow take the same path as on real hardware.
  effect.m_Downloaded = true;
  return EN_OK;
}

void UnloadLocked(st_DeviceData& device, st_EffectData& effect) {
  // Frees the device's slot but keeps the description, so the effect can be downloaded again
  // later.
  if (effect.m_Downloaded && device.m_pHaptic && effect.m_HapticId >= 0)
    SDL_HapticDestroyEffect(device.m_pHaptic, effect.m_HapticId);
  // The id is invalid once SDL has destroyed the effect; clearing it prevents a second destroy.
  effect.m_HapticId = -1;
  effect.m_Downloaded = false;
  effect.m_Playing = false;
}

en_Result StartLocked(st_InputState& state, st_DeviceData& device, st_EffectData& effect,
                      uint32_t iterations, bool solo) {
  // Solo stops the others before the download and the run, as stopping afterwards would silence
  // this effect as well.
  if (device.m_pHaptic && solo) SDL_HapticStopAll(device.m_pHaptic);
  // The playing marks follow what SDL_HapticStopAll did, for effects of this device only. This
  // effect's own mark is cleared too, and set again once the run succeeds.
  if (solo)
    for (auto& [key, other] : state.m_Effects)
      if (other.m_Device == effect.m_Device) other.m_Playing = false;
  // An effect that was unloaded is downloaded again here, so callers need no Download before
  // Start.
  if (en_Result result = DownloadLocked(device, effect); result != EN_OK) return result;
  if (device.m_pHaptic) {
    Uint32 times =
        iterations == cl_Effect::ms_IterationsInfinite ? SDL_HAPTIC_INFINITY : iterations;
    if (SDL_HapticRunEffect(device.m_pHaptic, effect.m_HapticId, times) != 0) {
      os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect could not be started on %s: %s",
              device.m_Info.m_Name.c_str(), SDL_GetError());
      return EN_FAILED;
    }
  }
  effect.m_Playing = true;
  // Remembered so that Update can restart the effect with the same count.
  effect.m_Iterations = iterations;
  return EN_OK;
}

}  // namespace

cl_Effect* cl_Device::CreateEffect(st_Effect const& description) {
  st_InputState& state = State();
  // The mutex is not recursive: the methods that take it must not call one another while holding
  // it, which is why the shared work sits in the Locked helpers.
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  auto it = state.m_Devices.find(m_Id);
  if (it == state.m_Devices.end() || !it->second.m_Present) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect refused: device %u is gone", m_Id);
    return nullptr;
  }
  st_DeviceData& device = it->second;
  if (char const* why = CheckEffect(device, description)) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect refused for %s: %s",
            device.m_Info.m_Name.c_str(), why);
    return nullptr;
  }
  // The device is asked before any entry is made, so a refusal here leaves the state as it was.
  if (device.m_pHaptic) {
    SDL_HapticEffect sdl = ToSdl(description);
    if (SDL_HapticEffectSupported(device.m_pHaptic, &sdl) != SDL_TRUE) {
      os::Log(os::EN_LOG_WARNING, "subsystem",
              "input: effect refused for %s: not supported by the device",
              device.m_Info.m_Name.c_str());
      return nullptr;
    }
  }
  if (description.m_Type == EN_EFFECT_SQUARE)
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: square wave played as a sine on %s",
            device.m_Info.m_Name.c_str());

  // The counter only moves forward, so an old handle does not find an effect created after its own
  // was removed.
  uint32_t key = state.m_NextEffectKey++;
  st_EffectData& effect = state.m_Effects[key];
  effect.m_Device = m_Id;
  effect.m_Effect = description;
  if (device.m_RecordsEffects) RecordLocked(state, effect, "create");
  // A new effect is downloaded at once. If that fails, its entry is taken out again; no handle
  // exists yet, so there is none to free.
  if (DownloadLocked(device, effect) != EN_OK) {
    state.m_Effects.erase(key);
    return nullptr;
  }
  effect.m_pHandle = st_EffectAccess::Make(key);
  return effect.m_pHandle;
}

en_Result cl_Effect::Download() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = nullptr;
  st_EffectData* effect = FindEffectLocked(state, this, &device);
  if (!effect) return EN_INPUT_LOST;
  if (device->m_RecordsEffects) RecordLocked(state, *effect, "download");
  return DownloadLocked(*device, *effect);
}

en_Result cl_Effect::Start(uint32_t iterations, bool solo) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = nullptr;
  st_EffectData* effect = FindEffectLocked(state, this, &device);
  if (!effect) return EN_INPUT_LOST;
  // A lost effect is reported before a bad count, and a start with zero iterations is not
  // recorded.
  if (iterations == 0) return EN_INVALID_PARAM;
  if (device->m_RecordsEffects) RecordLocked(state, *effect, "start", iterations, solo);
  return StartLocked(state, *device, *effect, iterations, solo);
}

en_Result cl_Effect::Stop() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = nullptr;
  st_EffectData* effect = FindEffectLocked(state, this, &device);
  if (!effect) return EN_INPUT_LOST;
  if (device->m_RecordsEffects) RecordLocked(state, *effect, "stop");
  // An effect that is not on the device cannot be running there, so stopping it succeeds without a
  // call to SDL. If SDL fails, the playing mark stays.
  if (device->m_pHaptic && effect->m_Downloaded &&
      SDL_HapticStopEffect(device->m_pHaptic, effect->m_HapticId) != 0) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect could not be stopped on %s: %s",
            device->m_Info.m_Name.c_str(), SDL_GetError());
    return EN_FAILED;
  }
  effect->m_Playing = false;
  return EN_OK;
}

en_Result cl_Effect::Unload() {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = nullptr;
  st_EffectData* effect = FindEffectLocked(state, this, &device);
  if (!effect) return EN_INPUT_LOST;
  if (device->m_RecordsEffects) RecordLocked(state, *effect, "unload");
  UnloadLocked(*device, *effect);
  return EN_OK;
}

en_Result cl_Effect::Update(st_Effect const& description, bool noRestart) {
  st_InputState& state = State();
  std::lock_guard<std::mutex> lock(state.m_Mutex);
  st_DeviceData* device = nullptr;
  st_EffectData* effect = FindEffectLocked(state, this, &device);
  if (!effect) return EN_INPUT_LOST;
  if (char const* why = CheckEffect(*device, description)) {
    os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect change refused for %s: %s",
            device->m_Info.m_Name.c_str(), why);
    return EN_INVALID_PARAM;
  }
  // An SDL effect keeps the type it was created with; another type needs a new effect.
  if (description.m_Type != effect->m_Effect.m_Type) {
    os::Log(os::EN_LOG_WARNING, "subsystem",
            "input: effect change refused for %s: the type cannot change",
            device->m_Info.m_Name.c_str());
    return EN_INVALID_PARAM;
  }
  // Stored before recording, so the record shows the new values. While the effect is unloaded this
  // is all that happens to it, and the next download sends the stored description.
  effect->m_Effect = description;
  if (device->m_RecordsEffects) RecordLocked(state, *effect, "update", 0, noRestart);
  if (device->m_pHaptic && effect->m_Downloaded) {
    SDL_HapticEffect sdl = ToSdl(description);
    if (SDL_HapticUpdateEffect(device->m_pHaptic, effect->m_HapticId, &sdl) != 0) {
      os::Log(os::EN_LOG_WARNING, "subsystem", "input: effect could not be changed on %s: %s",
              device->m_Info.m_Name.c_str(), SDL_GetError());
      return EN_FAILED;
    }
  }
  // Restarts only an effect marked as playing, with its last iteration count. Solo is false, so
  // other effects on the device keep running.
  if (!noRestart && effect->m_Playing) {
    if (device->m_pHaptic) SDL_HapticStopEffect(device->m_pHaptic, effect->m_HapticId);
    return StartLocked(state, *device, *effect, effect->m_Iterations, false);
  }
  return EN_OK;
}

// Works for a lost effect as well: the handle is deleted whether or not an entry is left, and must
// not be used afterwards.
void cl_Effect::Destroy() {
  {
    st_InputState& state = State();
    std::lock_guard<std::mutex> lock(state.m_Mutex);
    auto it = state.m_Effects.find(m_Key);
    if (it != state.m_Effects.end()) {
      auto deviceIt = state.m_Devices.find(it->second.m_Device);
      // Unlike the other methods, this does not ask whether the device is present; a listed device
      // is enough to release the SDL effect.
      if (deviceIt != state.m_Devices.end()) {
        if (deviceIt->second.m_RecordsEffects) RecordLocked(state, it->second, "destroy");
        UnloadLocked(deviceIt->second, it->second);
      }
      state.m_Effects.erase(it);
    }
  }
  // Comes after the inner block, so the lock is released by then and m_Key has been read for the
  // last time.
  st_EffectAccess::Delete(this);
}

// Removes the entries but not the handles, which remain with whoever created them: their methods
// then return EN_INPUT_LOST, and Destroy is still needed to free them. It must run while the
// device's haptic handle is still open, since unloading uses it.
void DestroyEffectsOfDeviceLocked(st_InputState& state, uint32_t device) {
  auto devIt = state.m_Devices.find(device);
  for (auto it = state.m_Effects.begin(); it != state.m_Effects.end();) {
    if (it->second.m_Device == device) {
      if (devIt != state.m_Devices.end()) UnloadLocked(devIt->second, it->second);
      // erase returns the next entry, so the iterator advances by hand only when nothing was
      // removed.
      it = state.m_Effects.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace yarvo::platform::input
