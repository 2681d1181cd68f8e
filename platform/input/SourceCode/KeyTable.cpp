// The one table from SDL scancodes (USB usage numbers, the same on every keyboard layout) to
// the system's scan codes, with each key's English name, and the US layout used to turn keys
// into characters. Every key has its own code; scancodes the system has no key for are dropped.
#include <SDL.h>

#include <array>

#include "InputInternal.h"
#include "input/Keys.h"

namespace yarvo::platform::input {

namespace {

// Builds, on first use, one constant set of lookup arrays from a list of keys and four rows of US
// characters, and answers every query from it. An SDL scancode leads to a system scan code, a scan
// code to a name, and a character to the key and modifiers that type it. The reverse, from key to
// character, has no array of its own and is found by searching the character array. The queries
// check their ranges first and answer -1 or null for anything without an entry. Nothing is written
// after construction, so the readers take no lock.
struct st_KeyEntry {
  SDL_Scancode m_Scancode;
  // Also the index into m_NameOf, so it has to stay within 0 .. 255.
  int m_ScanCode;
  // KeyName hands this pointer out as it is; being a string literal, it lives as long as the
  // program.
  char const* m_Name;
};

// Keypad keys keep their set-1 positions (7 8 9 - / 4 5 6 + / 1 2 3 0 .); the system's own key
// constants number them in keypad order and translate through their key-offset table.
constexpr st_KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 1, "Esc"},
    {SDL_SCANCODE_1, 2, "1"},
    {SDL_SCANCODE_2, 3, "2"},
    {SDL_SCANCODE_3, 4, "3"},
    {SDL_SCANCODE_4, 5, "4"},
    {SDL_SCANCODE_5, 6, "5"},
    {SDL_SCANCODE_6, 7, "6"},
    {SDL_SCANCODE_7, 8, "7"},
    {SDL_SCANCODE_8, 9, "8"},
    {SDL_SCANCODE_9, 10, "9"},
    {SDL_SCANCODE_0, 11, "0"},
    {SDL_SCANCODE_MINUS, 12, "-"},
    {SDL_SCANCODE_EQUALS, 13, "="},
    {SDL_SCANCODE_BACKSPACE, 14, "Backspace"},
    {SDL_SCANCODE_TAB, 15, "Tab"},
    {SDL_SCANCODE_Q, 16, "Q"},
    {SDL_SCANCODE_W, 17, "W"},
    {SDL_SCANCODE_E, 18, "E"},
    {SDL_SCANCODE_R, 19, "R"},
    {SDL_SCANCODE_T, 20, "T"},
    {SDL_SCANCODE_Y, 21, "Y"},
    {SDL_SCANCODE_U, 22, "U"},
    {SDL_SCANCODE_I, 23, "I"},
    {SDL_SCANCODE_O, 24, "O"},
    {SDL_SCANCODE_P, 25, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 26, "["},
    {SDL_SCANCODE_RIGHTBRACKET, 27, "]"},
    {SDL_SCANCODE_RETURN, 28, "Enter"},
    {SDL_SCANCODE_LCTRL, 29, "Ctrl"},
    {SDL_SCANCODE_A, 30, "A"},
    {SDL_SCANCODE_S, 31, "S"},
    {SDL_SCANCODE_D, 32, "D"},
    {SDL_SCANCODE_F, 33, "F"},
    {SDL_SCANCODE_G, 34, "G"},
    {SDL_SCANCODE_H, 35, "H"},
    {SDL_SCANCODE_J, 36, "J"},
    {SDL_SCANCODE_K, 37, "K"},
    {SDL_SCANCODE_L, 38, "L"},
    {SDL_SCANCODE_SEMICOLON, 39, ";"},
    {SDL_SCANCODE_APOSTROPHE, 40, "'"},
    {SDL_SCANCODE_GRAVE, 41, "`"},
    {SDL_SCANCODE_LSHIFT, 42, "Shift"},
    {SDL_SCANCODE_BACKSLASH, 43, "\\"},
    // The ISO key beside Enter sits where the US backslash key is: the same set-1 code. A
    // keyboard has one or the other.
    {SDL_SCANCODE_NONUSHASH, 43, "\\"},
    {SDL_SCANCODE_Z, 44, "Z"},
    {SDL_SCANCODE_X, 45, "X"},
    {SDL_SCANCODE_C, 46, "C"},
    {SDL_SCANCODE_V, 47, "V"},
    {SDL_SCANCODE_B, 48, "B"},
    {SDL_SCANCODE_N, 49, "N"},
    {SDL_SCANCODE_M, 50, "M"},
    {SDL_SCANCODE_COMMA, 51, ","},
    {SDL_SCANCODE_PERIOD, 52, "."},
    {SDL_SCANCODE_SLASH, 53, "/"},
    {SDL_SCANCODE_RSHIFT, 54, "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 55, "Num *"},
    {SDL_SCANCODE_LALT, 56, "Alt"},
    {SDL_SCANCODE_SPACE, 57, "Space"},
    {SDL_SCANCODE_CAPSLOCK, 58, "Caps Lock"},
    {SDL_SCANCODE_F1, 59, "F1"},
    {SDL_SCANCODE_F2, 60, "F2"},
    {SDL_SCANCODE_F3, 61, "F3"},
    {SDL_SCANCODE_F4, 62, "F4"},
    {SDL_SCANCODE_F5, 63, "F5"},
    {SDL_SCANCODE_F6, 64, "F6"},
    {SDL_SCANCODE_F7, 65, "F7"},
    {SDL_SCANCODE_F8, 66, "F8"},
    {SDL_SCANCODE_F9, 67, "F9"},
    {SDL_SCANCODE_F10, 68, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69, "Num Lock"},
    {SDL_SCANCODE_SCROLLLOCK, 70, "Scroll Lock"},
    {SDL_SCANCODE_KP_7, 71, "Num 7"},
    {SDL_SCANCODE_KP_8, 72, "Num 8"},
    {SDL_SCANCODE_KP_9, 73, "Num 9"},
    {SDL_SCANCODE_KP_MINUS, 74, "Num -"},
    {SDL_SCANCODE_KP_4, 75, "Num 4"},
    {SDL_SCANCODE_KP_5, 76, "Num 5"},
    {SDL_SCANCODE_KP_6, 77, "Num 6"},
    {SDL_SCANCODE_KP_PLUS, 78, "Num +"},
    {SDL_SCANCODE_KP_1, 79, "Num 1"},
    {SDL_SCANCODE_KP_2, 80, "Num 2"},
    {SDL_SCANCODE_KP_3, 81, "Num 3"},
    {SDL_SCANCODE_KP_0, 82, "Num 0"},
    {SDL_SCANCODE_KP_PERIOD, 83, "Num Del"},
    {SDL_SCANCODE_NONUSBACKSLASH, 86, "<"},
    {SDL_SCANCODE_F11, 87, "F11"},
    {SDL_SCANCODE_F12, 88, "F12"},
    {SDL_SCANCODE_F13, 100, "F13"},
    {SDL_SCANCODE_F14, 101, "F14"},
    {SDL_SCANCODE_F15, 102, "F15"},
    {SDL_SCANCODE_INTERNATIONAL2, 112, "Kana"},
    {SDL_SCANCODE_INTERNATIONAL1, 115, "Ro"},
    {SDL_SCANCODE_INTERNATIONAL4, 121, "Convert"},
    {SDL_SCANCODE_INTERNATIONAL5, 123, "No Convert"},
    {SDL_SCANCODE_INTERNATIONAL3, 125, "Yen"},
    {SDL_SCANCODE_KP_EQUALS, 141, "Num ="},
    {SDL_SCANCODE_AUDIOPREV, 144, "Prev Track"},
    {SDL_SCANCODE_STOP, 149, "Stop"},
    {SDL_SCANCODE_AUDIONEXT, 153, "Next Track"},
    {SDL_SCANCODE_KP_ENTER, 156, "Num Enter"},
    {SDL_SCANCODE_RCTRL, 157, "Right Ctrl"},
    {SDL_SCANCODE_MUTE, 160, "Mute"},
    {SDL_SCANCODE_CALCULATOR, 161, "Calculator"},
    {SDL_SCANCODE_AUDIOPLAY, 162, "Play/Pause"},
    {SDL_SCANCODE_AUDIOSTOP, 164, "Media Stop"},
    {SDL_SCANCODE_VOLUMEDOWN, 174, "Volume -"},
    {SDL_SCANCODE_VOLUMEUP, 176, "Volume +"},
    {SDL_SCANCODE_AC_HOME, 178, "Web Home"},
    {SDL_SCANCODE_KP_COMMA, 179, "Num ,"},
    {SDL_SCANCODE_KP_DIVIDE, 181, "Num /"},
    {SDL_SCANCODE_PRINTSCREEN, 183, "Prnt Scrn"},
    {SDL_SCANCODE_RALT, 184, "Right Alt"},
    {SDL_SCANCODE_PAUSE, 197, "Pause"},
    {SDL_SCANCODE_HOME, 199, "Home"},
    {SDL_SCANCODE_UP, 200, "Up"},
    {SDL_SCANCODE_PAGEUP, 201, "Page Up"},
    {SDL_SCANCODE_LEFT, 203, "Left"},
    {SDL_SCANCODE_RIGHT, 205, "Right"},
    {SDL_SCANCODE_END, 207, "End"},
    {SDL_SCANCODE_DOWN, 208, "Down"},
    {SDL_SCANCODE_PAGEDOWN, 209, "Page Down"},
    {SDL_SCANCODE_INSERT, 210, "Insert"},
    {SDL_SCANCODE_DELETE, 211, "Delete"},
    {SDL_SCANCODE_LGUI, 219, "Left Windows"},
    {SDL_SCANCODE_RGUI, 220, "Right Windows"},
    {SDL_SCANCODE_APPLICATION, 221, "Application"},
    {SDL_SCANCODE_POWER, 222, "Power"},
    {SDL_SCANCODE_SLEEP, 223, "Sleep"},
    {SDL_SCANCODE_AC_SEARCH, 229, "Web Search"},
    {SDL_SCANCODE_AC_BOOKMARKS, 230, "Web Favorites"},
    {SDL_SCANCODE_AC_REFRESH, 231, "Web Refresh"},
    {SDL_SCANCODE_AC_STOP, 232, "Web Stop"},
    {SDL_SCANCODE_AC_FORWARD, 233, "Web Forward"},
    {SDL_SCANCODE_AC_BACK, 234, "Web Back"},
    {SDL_SCANCODE_COMPUTER, 235, "My Computer"},
    {SDL_SCANCODE_MAIL, 236, "Mail"},
    {SDL_SCANCODE_MEDIASELECT, 237, "Media Select"},
};

// The arrays hold 16-bit values because the largest sum of scan code and modifier bits, 255 + 256
// + 512 + 1024 = 2047, still fits, and -1 stays free to mean "no key".
struct st_Tables {
  std::array<int16_t, SDL_NUM_SCANCODES> m_ScanCodeOf;
  std::array<char const*, 256> m_NameOf;
  std::array<int16_t, 256> m_KeyOfCharacter;  // scan code + modifier bits, or -1

  st_Tables() {
    m_ScanCodeOf.fill(-1);
    m_NameOf.fill(nullptr);
    for (st_KeyEntry const& key : kKeys) {
      m_ScanCodeOf[key.m_Scancode] = static_cast<int16_t>(key.m_ScanCode);
      // Where two entries share a code, as both backslash keys share 43, the earlier one gives the
      // name. Both scancodes still map to 43.
      if (!m_NameOf[key.m_ScanCode]) m_NameOf[key.m_ScanCode] = key.m_Name;
    }
    BuildUsLayout();
  }

  // What each key types on the US layout, plain and with Shift; the first key found for a
  // character wins, as the desktop's own look-up does.
  void BuildUsLayout() {
    // Must come before any Set, which takes a negative value as a free place; a zero would count
    // as taken.
    m_KeyOfCharacter.fill(-1);
    struct st_Row {
      // The scan code of the row's first character; the others follow one by one. In the row that
      // starts at 30, 'a' is 30, 's' 31 and the last one, '`', 41.
      int m_First;
      char const* m_Plain;
      // Has to be as long as m_Plain, since the loop stops at the end of m_Plain and reads both
      // strings with the same index.
      char const* m_Shifted;
    };
    constexpr st_Row rows[] = {
        {2, "1234567890-=", "!@#$%^&*()_+"},
        {16, "qwertyuiop[]", "QWERTYUIOP{}"},
        {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    };
    for (st_Row const& row : rows) {
      for (int i = 0; row.m_Plain[i]; ++i) {
        Set(static_cast<unsigned char>(row.m_Plain[i]), row.m_First + i);
        // 'A' is stored as 30 + 256 = 286. The cast to unsigned char keeps the index from going
        // negative where char is signed.
        Set(static_cast<unsigned char>(row.m_Shifted[i]), row.m_First + i + kShift);
      }
    }
    Set(' ', 57);
    Set(0x08, 14);  // backspace
    Set(0x09, 15);  // tab
    Set(0x0D, 28);  // enter
    Set(0x1B, 1);   // escape
    Set(0x0A, 28 + kControl);
    Set(0x7F, 14 + kControl);
    // Reads the plain letters' codes back from the array, so the rows must be in place already.
    // For 'a' it stores 30 + 512 = 542 under character 1.
    for (int letter = 'a'; letter <= 'z'; ++letter)  // Control with a letter types 1 .. 26
      Set(letter - 'a' + 1, m_KeyOfCharacter[letter] + kControl);
    Set(0x1C, 43 + kControl);
    Set(0x1D, 27 + kControl);
  }
  // The character is used as an index without a check, so callers must pass 0 .. 255.
  void Set(int character, int key) {
    if (m_KeyOfCharacter[character] < 0) m_KeyOfCharacter[character] = static_cast<int16_t>(key);
  }

  // The modifier values are single bits above the 8-bit scan code, so a sum names exactly one key
  // with one set of modifiers.
  static constexpr int kShift = 256;
  static constexpr int kControl = 512;
  // No entry of the layout carries this bit, so KeyToCharacter finds nothing while Alt is down.
  static constexpr int kAlt = 1024;
};

// Built at the first call, and the language makes sure that happens once even when several threads
// arrive together.
st_Tables const& Tables() {
  static st_Tables const tables;
  return tables;
}

}  // namespace

// A scancode outside SDL's range and one without a table entry both give -1, so callers can't tell
// the two apart.
int ScanCodeOfScancode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return -1;
  return Tables().m_ScanCodeOf[sdlScancode];
}

char const* KeyName(int scanCode) {
  if (scanCode < 0 || scanCode > 255) return nullptr;
  return Tables().m_NameOf[scanCode];
}

// The result includes the modifier bits: 'a' gives 30, but 'A' gives 286. A caller that wants the
// bare scan code has to strip them.
int CharacterScanCode(int character) {
  if (character < 0 || character > 255) return -1;
  return Tables().m_KeyOfCharacter[character];
}

int KeyToCharacter(bool shift, bool control, bool alt, int scanCode) {
  if (scanCode < 0 || scanCode > 255) return -1;
  // The modifiers must match exactly. Shift with key 30 looks for 286 and finds 'A' (65); Shift
  // and Control together look for 798, which no entry holds, so the answer is -1. The sum is never
  // negative, so it can't match the -1 of an unused place.
  int wanted = scanCode + (shift ? st_Tables::kShift : 0) + (control ? st_Tables::kControl : 0) +
               (alt ? st_Tables::kAlt : 0);
  auto const& table = Tables().m_KeyOfCharacter;
  for (int character = 0; character < 256; ++character)
    if (table[character] == wanted) return character;
  return -1;
}

namespace testing {
// The input:: qualifier is needed: without it the name would find this function itself and recurse
// without end.
int ScanCodeOfScancode(int sdlScancode) { return input::ScanCodeOfScancode(sdlScancode); }
}  // namespace testing

}  // namespace yarvo::platform::input
