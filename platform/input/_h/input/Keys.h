// Keys by their scan codes (PC set 1, the numbering of the system's key constants: ESCAPE 1 ...
// MEDIASELECT 237; extended keys have 0x80 added). These numbers are stored in key-map files and
// scripts, so they never change.
#pragma once

namespace yarvo::platform::input {

// Whether the key is down, from the layer's own events (injected keys count).
bool IsKeyDown(int scanCode);
// A fixed English name, or null for a code no key produces.
char const* KeyName(int scanCode);
// The key that types a character on the US layout: scan code plus 256 for Shift, 512 for
// Control, 1024 for Alt; -1 when no key types it. Characters 0 .. 255.
int CharacterScanCode(int character);
// The character a key types with the given modifiers on the US layout, or -1.
int KeyToCharacter(bool shift, bool control, bool alt, int scanCode);

}  // namespace yarvo::platform::input
