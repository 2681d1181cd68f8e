// Shared helpers of the input classes: the log road and the key tables both libraries use.
#pragma once

#include <cstdint>
#include <vector>

namespace yarvo::shellkit {

enum en_InputLogLevel { EN_INPUTLOG_INFO, EN_INPUTLOG_WARNING, EN_INPUTLOG_ERROR };

// One line on the channel "input" in the form "File %s, Line %d\t %s".
void InputLog(en_InputLogLevel level, char const* file, int line, char const* text);

// System key code -> position in the 256-byte key map (the key's scan code), -1 for none.
std::vector<int> BuildKeyOffsetTable();
// 512 entries: the scan code plus 256 Shift, 512 Control, 1024 Alt that types each character
// (entries 256 to 511 repeat 0 to 255), 0xFFFF when no key types it.
std::vector<uint32_t> BuildCharacterTable();
// The numeric keypad answers directly whatever the modifiers; -1 for other keys.
int KeypadCharacter(int key);
// The first character whose table entry equals the key with its modifiers, or -1.
int FindCharacter(std::vector<uint32_t> const& table, bool shift, bool control, bool alt,
                  int scanCode);

}  // namespace yarvo::shellkit
