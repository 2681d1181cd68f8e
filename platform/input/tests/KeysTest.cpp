/*
 * Checks the key tables: SDL scancodes to scan codes, scan codes to names, and keys to US-layout
 * characters and back. The tests do without the fixture, so these lookups have to work with no
 * input layer opened.
 */
#include <SDL.h>

#include <map>

#include "InputTestSupport.h"

// Every SDL scancode lands on its own scan code or is dropped; the runs the system's key
// constants rely on sit where they must.
TEST(Keys, EveryScancodeHasItsOwnCode) {
  // Remembers which scancode claimed each scan code, so that a clash can name both.
  std::map<int, int> scancodeOf;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    int code = input::testing::ScanCodeOfScancode(scancode);
    if (code < 0) continue;
    ASSERT_LT(code, 256);
    // It shares 43 with the US backslash key, so it is checked here and kept out of the map, where
    // it would count as a clash.
    if (scancode == SDL_SCANCODE_NONUSHASH) {  // the ISO key in the US backslash key's place
      EXPECT_EQ(code, 43);
      continue;
    }
    auto [it, fresh] = scancodeOf.emplace(code, scancode);
    EXPECT_TRUE(fresh) << "scan code " << code << " from " << it->second << " and " << scancode;
    EXPECT_NE(input::KeyName(code), nullptr) << code;
  }
  // Consecutive scancodes that must give consecutive scan codes: F1 to F10 are 59 to 68, but F11
  // starts a new run at 87.
  struct st_Run {
    SDL_Scancode m_First;
    int m_Count;
    int m_Code;
  };
  st_Run const runs[] = {
      {SDL_SCANCODE_1, 9, 2},     {SDL_SCANCODE_F1, 10, 59},  {SDL_SCANCODE_F11, 2, 87},
      {SDL_SCANCODE_F13, 3, 100}, {SDL_SCANCODE_KP_7, 3, 71}, {SDL_SCANCODE_KP_4, 3, 75},
      {SDL_SCANCODE_KP_1, 3, 79},
  };
  for (st_Run const& run : runs)
    for (int i = 0; i < run.m_Count; ++i)
      EXPECT_EQ(input::testing::ScanCodeOfScancode(run.m_First + i), run.m_Code + i)
          << run.m_First + i;
  // SDL numbers the letters alphabetically, scan codes run along the keyboard rows. W is
  // SDL_SCANCODE_A + 22 and must give 17, the second code of the row that starts at 16.
  char const* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  int const firsts[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row)
    for (int i = 0; rows[row][i]; ++i)
      EXPECT_EQ(input::testing::ScanCodeOfScancode(SDL_SCANCODE_A + rows[row][i] - 'A'),
                firsts[row] + i);

  // Keys that are easily confused each keep their own code.
  std::pair<SDL_Scancode, int> const singles[] = {
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_MINUS, 12},
      {SDL_SCANCODE_KP_MINUS, 74},
      {SDL_SCANCODE_LEFTBRACKET, 26},
      {SDL_SCANCODE_RIGHTBRACKET, 27},
      {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_APOSTROPHE, 40},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_PRINTSCREEN, 183},
      {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_APPLICATION, 221},
      {SDL_SCANCODE_MEDIASELECT, 237},
      {SDL_SCANCODE_F16, -1},
  };
  // F16 is the first function key that is dropped, right after the run F13 to F15.
  for (auto const& [scancode, code] : singles)
    EXPECT_EQ(input::testing::ScanCodeOfScancode(scancode), code) << scancode;
  EXPECT_STREQ(input::KeyName(1), "Esc");
  // 0 and 256 lie just outside the codes that keys can have.
  EXPECT_EQ(input::KeyName(0), nullptr);
  EXPECT_EQ(input::KeyName(256), nullptr);
}

TEST(Keys, UsLayoutCharacters) {
  struct st_Case {
    bool m_Shift, m_Control, m_Alt;
    int m_Key;
    int m_Character;
  };
  // Control turns a letter into its control character: key 46 is C, the third letter, so 3. Alt
  // types nothing, nor does the keypad's period key 83, and 300 is beyond the table.
  st_Case const cases[] = {
      {false, false, false, 30, 'a'},  {true, false, false, 30, 'A'},
      {true, false, false, 3, '@'},    {false, false, false, 51, ','},
      {true, false, false, 53, '?'},   {false, false, false, 57, ' '},
      {false, false, false, 28, '\r'}, {false, true, false, 46, 3},
      {false, false, true, 30, -1},    {false, false, false, 83, -1},
      {false, false, false, 300, -1},  {false, false, false, 41, '`'},
  };
  for (st_Case const& c : cases)
    EXPECT_EQ(input::KeyToCharacter(c.m_Shift, c.m_Control, c.m_Alt, c.m_Key), c.m_Character)
        << c.m_Key;
  EXPECT_EQ(input::CharacterScanCode('A'), 30 + 256);
  // Character 1 is Control+A, so key 30 plus 512.
  EXPECT_EQ(input::CharacterScanCode(0x01), 30 + 512);
  // Within 0 to 255 but on no US key; -5 is outside the range altogether.
  EXPECT_EQ(input::CharacterScanCode(0xE9), -1);
  EXPECT_EQ(input::CharacterScanCode(-5), -1);
}
