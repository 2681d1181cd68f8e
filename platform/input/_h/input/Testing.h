// Test hooks of the input layer: the headless source of keys, mouse and gamepads, and the record
// of force-feedback calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/Effect.h"

namespace yarvo::platform::input::testing {

void Key(int scanCode, bool down);
void MouseMove(int dx, int dy);
void MouseButton(int button, bool down);  // 0 left, 1 right, 2 middle, 3, 4
void Wheel(int notches);                  // up positive

// A gamepad with the given numbers of axes (up to 8: X, Y, Z, Rx, Ry, Rz, two sliders), buttons
// (up to 32) and hats (up to 4); returns its id.
uint32_t AddGamepad(int axes, int buttons, int hats, bool forceFeedback);
bool SetAxis(uint32_t id, int axis, int raw);  // raw -32768 .. 32767
bool SetButton(uint32_t id, int button, bool down);
bool SetHat(uint32_t id, int hat, uint32_t pov);  // hundredths of degrees, 0xFFFFFFFF centred
bool RemoveDevice(uint32_t id);

// One call of the effect interface on a device without force-feedback hardware behind it.
struct st_EffectCall {
  uint32_t m_Device;
  std::string m_Operation;  // "create", "download", "start", "stop", "unload", "update", "destroy"
  st_Effect m_Effect;
  uint32_t m_Iterations = 0;
  bool m_Flag = false;  // solo for "start", noRestart for "update"
};
std::vector<st_EffectCall> GetRecordedEffects();

// The scan code of an SDL scancode, -1 when the key is dropped.
int ScanCodeOfScancode(int sdlScancode);

// Closes the layer and forgets every device.
void Reset();

}  // namespace yarvo::platform::input::testing
