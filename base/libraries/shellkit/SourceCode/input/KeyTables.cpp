#include "InputInternal.h"

#include <cstdio>

#include "input/Keys.h"
#include "services/Log.h"

namespace yarvo::shellkit {

void InputLog(en_InputLogLevel level, char const* file, int line, char const* text) {
  uint32_t colour = level == EN_INPUTLOG_ERROR     ? uint32_t(services::EN_LOG_MESSAGE_ERROR)
                    : level == EN_INPUTLOG_WARNING ? uint32_t(services::EN_LOG_MESSAGE_WARNING)
                                                   : 0u;
  services::cl_LogSystem::GetInstance()->LogMessage("input", colour, "File %s, Line %d\t %s", file,
                                                    line, text ? text : "");
}

std::vector<int> BuildKeyOffsetTable() {
  std::vector<int> table(256, -1);
  // Codes that equal their scan codes map to themselves.
  static constexpr int kRuns[][2] = {{1, 70},    {83, 83},   {86, 88},   {100, 102}, {112, 112},
                                     {115, 115}, {121, 121}, {123, 123}, {125, 126}, {141, 141},
                                     {144, 151}, {153, 153}, {156, 157}, {160, 161}, {164, 164},
                                     {179, 179}, {181, 181}, {183, 184}, {197, 197}, {199, 201},
                                     {203, 203}, {205, 205}, {207, 211}, {219, 221}, {235, 237}};
  for (auto const& run : kRuns)
    for (int code = run[0]; code <= run[1]; ++code) table[code] = code;
  // The keypad: the system numbers its keys in keypad order (1 .. 9, 0, minus, plus), the scan
  // codes run by rows (7 8 9 - 4 5 6 + 1 2 3 0).
  static constexpr int kKeypad[][2] = {{71, 79}, {72, 80}, {73, 81}, {74, 75}, {75, 76}, {76, 77},
                                       {77, 71}, {78, 72}, {79, 73}, {80, 82}, {81, 74}, {82, 78}};
  for (auto const& entry : kKeypad) table[entry[0]] = entry[1];
  return table;
}

std::vector<uint32_t> BuildCharacterTable() {
  std::vector<uint32_t> table(512, 0xFFFF);
  for (int code = 0; code < 512; ++code) {
    int entry = platform::input::CharacterScanCode(code & 0xFF);
    if (entry < 0) continue;
    // A character typed with Control and Alt is filed under Alt.
    if ((entry & 0x600) == 0x600) entry -= 512;
    table[code] = static_cast<uint32_t>(entry);
  }
  return table;
}

int KeypadCharacter(int key) {
  if (key == 80) return '0';
  if (key >= 71 && key <= 79) return '1' + (key - 71);
  switch (key) {
    case 81:
      return '-';
    case 82:
      return '+';
    case 181:
      return '/';
    case 55:
      return '*';
    case 83:
      return ',';
    default:
      return -1;
  }
}

int FindCharacter(std::vector<uint32_t> const& table, bool shift, bool control, bool alt,
                  int scanCode) {
  uint32_t wanted =
      static_cast<uint32_t>(scanCode + (shift ? 256 : 0) + (control ? 512 : 0) + (alt ? 1024 : 0));
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == wanted) return static_cast<int>(i);
  return -1;
}

}  // namespace yarvo::shellkit
