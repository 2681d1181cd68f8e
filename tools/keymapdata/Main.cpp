// keymapdata <description> <key-map file>: reads the readable key map (one binding a line:
// the input name, the device "keyboard" or "mouse", the input by its constant's name without
// "DEVICEINPUT_" and, for keys, without "KEYBOARD_"; "#" starts a comment) and writes the
// input mapping the game's input module loads. Any line it cannot read fails the whole map.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "kernel/Core.h"
#include "playcore/InputIdentifierMapping.h"
#include "services/FileSerializeStream.h"
#include "services/FileSystem.h"
#include "shellkit/input/Device.h"

namespace {

using namespace yarvo;
using C = shellkit::cl_DeviceConstants;

// Pairs the word a description uses with the device code stored in the mapping. A new input needs
// just one more row in the table of its device.
struct st_Input {
  char const* m_Name;
  int m_Code;
};

// The keys a description may name.
constexpr st_Input kKeys[] = {
    {"ESCAPE", C::DEVICEINPUT_KEYBOARD_ESCAPE},
    {"1", C::DEVICEINPUT_KEYBOARD_1},
    {"2", C::DEVICEINPUT_KEYBOARD_2},
    {"3", C::DEVICEINPUT_KEYBOARD_3},
    {"4", C::DEVICEINPUT_KEYBOARD_4},
    {"5", C::DEVICEINPUT_KEYBOARD_5},
    {"6", C::DEVICEINPUT_KEYBOARD_6},
    {"7", C::DEVICEINPUT_KEYBOARD_7},
    {"8", C::DEVICEINPUT_KEYBOARD_8},
    {"9", C::DEVICEINPUT_KEYBOARD_9},
    {"0", C::DEVICEINPUT_KEYBOARD_0},
    {"MINUS", C::DEVICEINPUT_KEYBOARD_MINUS},
    {"EQUALS", C::DEVICEINPUT_KEYBOARD_EQUALS},
    {"BACK", C::DEVICEINPUT_KEYBOARD_BACK},
    {"TAB", C::DEVICEINPUT_KEYBOARD_TAB},
    {"Q", C::DEVICEINPUT_KEYBOARD_Q},
    {"W", C::DEVICEINPUT_KEYBOARD_W},
    {"E", C::DEVICEINPUT_KEYBOARD_E},
    {"R", C::DEVICEINPUT_KEYBOARD_R},
    {"T", C::DEVICEINPUT_KEYBOARD_T},
    {"Y", C::DEVICEINPUT_KEYBOARD_Y},
    {"U", C::DEVICEINPUT_KEYBOARD_U},
    {"I", C::DEVICEINPUT_KEYBOARD_I},
    {"O", C::DEVICEINPUT_KEYBOARD_O},
    {"P", C::DEVICEINPUT_KEYBOARD_P},
    {"RETURN", C::DEVICEINPUT_KEYBOARD_RETURN},
    {"LCONTROL", C::DEVICEINPUT_KEYBOARD_LCONTROL},
    {"A", C::DEVICEINPUT_KEYBOARD_A},
    {"S", C::DEVICEINPUT_KEYBOARD_S},
    {"D", C::DEVICEINPUT_KEYBOARD_D},
    {"F", C::DEVICEINPUT_KEYBOARD_F},
    {"G", C::DEVICEINPUT_KEYBOARD_G},
    {"H", C::DEVICEINPUT_KEYBOARD_H},
    {"J", C::DEVICEINPUT_KEYBOARD_J},
    {"K", C::DEVICEINPUT_KEYBOARD_K},
    {"L", C::DEVICEINPUT_KEYBOARD_L},
    {"LSHIFT", C::DEVICEINPUT_KEYBOARD_LSHIFT},
    {"Z", C::DEVICEINPUT_KEYBOARD_Z},
    {"X", C::DEVICEINPUT_KEYBOARD_X},
    {"C", C::DEVICEINPUT_KEYBOARD_C},
    {"V", C::DEVICEINPUT_KEYBOARD_V},
    {"B", C::DEVICEINPUT_KEYBOARD_B},
    {"N", C::DEVICEINPUT_KEYBOARD_N},
    {"M", C::DEVICEINPUT_KEYBOARD_M},
    {"RSHIFT", C::DEVICEINPUT_KEYBOARD_RSHIFT},
    {"MULTIPLY", C::DEVICEINPUT_KEYBOARD_MULTIPLY},
    {"LMENU", C::DEVICEINPUT_KEYBOARD_LMENU},
    {"SPACE", C::DEVICEINPUT_KEYBOARD_SPACE},
    {"F1", C::DEVICEINPUT_KEYBOARD_F1},
    {"F2", C::DEVICEINPUT_KEYBOARD_F2},
    {"F3", C::DEVICEINPUT_KEYBOARD_F3},
    {"F4", C::DEVICEINPUT_KEYBOARD_F4},
    {"F5", C::DEVICEINPUT_KEYBOARD_F5},
    {"F6", C::DEVICEINPUT_KEYBOARD_F6},
    {"F7", C::DEVICEINPUT_KEYBOARD_F7},
    {"F8", C::DEVICEINPUT_KEYBOARD_F8},
    {"F9", C::DEVICEINPUT_KEYBOARD_F9},
    {"F10", C::DEVICEINPUT_KEYBOARD_F10},
    {"NUMLOCK", C::DEVICEINPUT_KEYBOARD_NUMLOCK},
    {"NUMPAD1", C::DEVICEINPUT_KEYBOARD_NUMPAD1},
    {"NUMPAD2", C::DEVICEINPUT_KEYBOARD_NUMPAD2},
    {"NUMPAD3", C::DEVICEINPUT_KEYBOARD_NUMPAD3},
    {"NUMPAD4", C::DEVICEINPUT_KEYBOARD_NUMPAD4},
    {"NUMPAD5", C::DEVICEINPUT_KEYBOARD_NUMPAD5},
    {"NUMPAD6", C::DEVICEINPUT_KEYBOARD_NUMPAD6},
    {"NUMPAD7", C::DEVICEINPUT_KEYBOARD_NUMPAD7},
    {"NUMPAD8", C::DEVICEINPUT_KEYBOARD_NUMPAD8},
    {"NUMPAD9", C::DEVICEINPUT_KEYBOARD_NUMPAD9},
    {"NUMPAD0", C::DEVICEINPUT_KEYBOARD_NUMPAD0},
    {"SUBTRACT", C::DEVICEINPUT_KEYBOARD_SUBTRACT},
    {"ADD", C::DEVICEINPUT_KEYBOARD_ADD},
    {"DECIMAL", C::DEVICEINPUT_KEYBOARD_DECIMAL},
    {"F11", C::DEVICEINPUT_KEYBOARD_F11},
    {"F12", C::DEVICEINPUT_KEYBOARD_F12},
    {"RCONTROL", C::DEVICEINPUT_KEYBOARD_RCONTROL},
    {"DIVIDE", C::DEVICEINPUT_KEYBOARD_DIVIDE},
    {"SYSRQ", C::DEVICEINPUT_KEYBOARD_SYSRQ},
    {"RMENU", C::DEVICEINPUT_KEYBOARD_RMENU},
    {"PAUSE", C::DEVICEINPUT_KEYBOARD_PAUSE},
    {"HOME", C::DEVICEINPUT_KEYBOARD_HOME},
    {"UP", C::DEVICEINPUT_KEYBOARD_UP},
    {"PRIOR", C::DEVICEINPUT_KEYBOARD_PRIOR},
    {"LEFT", C::DEVICEINPUT_KEYBOARD_LEFT},
    {"RIGHT", C::DEVICEINPUT_KEYBOARD_RIGHT},
    {"END", C::DEVICEINPUT_KEYBOARD_END},
    {"DOWN", C::DEVICEINPUT_KEYBOARD_DOWN},
    {"NEXT", C::DEVICEINPUT_KEYBOARD_NEXT},
    {"INSERT", C::DEVICEINPUT_KEYBOARD_INSERT},
    {"DELETE", C::DEVICEINPUT_KEYBOARD_DELETE},
};

// Kept apart from the keys because the device is known before the input is looked up: "LEFT" after
// "mouse" is an error, although it is a key. Axes are bound in the same way as buttons.
constexpr st_Input kMouseInputs[] = {
    {"LEFT_MOUSEBUTTON", C::DEVICEINPUT_LEFT_MOUSEBUTTON},
    {"RIGHT_MOUSEBUTTON", C::DEVICEINPUT_RIGHT_MOUSEBUTTON},
    {"MIDDLE_MOUSEBUTTON", C::DEVICEINPUT_MIDDLE_MOUSEBUTTON},
    {"XAXIS", C::DEVICEINPUT_XAXIS},
    {"YAXIS", C::DEVICEINPUT_YAXIS},
    {"ZAXIS", C::DEVICEINPUT_ZAXIS},
};

// The array's length is deduced, so one search serves both tables. The comparison is exact,
// including case: "SPACE" is found and "space" is not.
template <size_t N>
int Find(st_Input const (&inputs)[N], std::string_view name) {
  for (st_Input const& input : inputs)
    if (name == input.m_Name) return input.m_Code;
  // Stands for not found, which works as long as no input constant is negative; the caller tests
  // for anything below zero.
  return -1;
}

// Prints in the usual file:line: form and returns the program's exit code, so main can report and
// leave in one statement. Failures that belong to no single line pass 0 as the line.
int Fail(char const* file, int line, std::string const& why) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, why.c_str());
  return 1;
}

}  // namespace

// Reads the whole description into one mapping before anything is written, so a bad line leaves an
// existing key-map file as it was. The exit code is 2 for wrong usage, 1 for any reported failure
// and 0 once the file is saved.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: keymapdata <description> <key-map file>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return Fail(argv[1], 0, "cannot read the description");
  // Has to exist before the mapping below is created, since that is one of the nodes it numbers.
  [[maybe_unused]] static kernel::cl_Core* core = new kernel::cl_Core();  // numbers the nodes
  cl_SmartPointer<playcore::cl_InputIdentifierMapping> mapping =
      new playcore::cl_InputIdentifierMapping();
  std::string text;
  // Blank and comment lines are counted too, so the number in a message is the one an editor
  // shows.
  for (int line = 1; std::getline(in, text); ++line) {
    // Without a "#" find gives npos and substr keeps the whole line. "Jump keyboard SPACE # hop"
    // becomes "Jump keyboard SPACE ", whose last blank the word reader ignores.
    text = text.substr(0, text.find('#'));
    std::istringstream words(text);
    std::string name, device, input, more;
    // Nothing is left on a blank line or one that held just a comment.
    if (!(words >> name)) continue;
    // Exactly three words are taken, so an input name cannot contain a blank. "Fire mouse" fails
    // for want of an input, and "Fire mouse XAXIS 2" fails because a fourth word could be read.
    if (!(words >> device >> input) || (words >> more))
      return Fail(argv[1], line, "a binding is: <input name> <device> <input>");
    // The device class is always set before it is used, as an unknown device returns below; the
    // code may still be -1 after the search.
    int deviceClass = -1;
    int code = -1;
    if (device == "keyboard") {
      deviceClass = C::DEVICEKEYBOARD;
      code = Find(kKeys, input);
    } else if (device == "mouse") {
      deviceClass = C::DEVICEMOUSE;
      code = Find(kMouseInputs, input);
    } else {
      return Fail(argv[1], line, "no device \"" + device + "\"");
    }
    if (code < 0) return Fail(argv[1], line, "no input \"" + input + "\" of the " + device);
    // One input can serve just one name, so a second binding is refused instead of replacing the
    // first. The check looks at device and code alone, so the same name on another input passes
    // it.
    if (mapping->GetInputIdentifier(deviceClass, code))
      return Fail(argv[1], line, "the " + device + "'s \"" + input + "\" is bound already");
    mapping->SetInputMapping(name.c_str(), deviceClass, code);
  }
  // The output's folder becomes every root, so the stream writes the file by its bare name.
  std::filesystem::path const out = std::filesystem::absolute(argv[2]);
  // The path was made absolute because a bare file name has no parent: "keys.map" would give an
  // empty folder, while its absolute form gives the current one.
  std::string const folder = out.parent_path().string();
  if (!services::cl_FileSystem::GetInstance()->Init(folder.c_str(), folder.c_str(), folder.c_str()))
    return Fail(argv[2], 0, "cannot use its folder");
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(*mapping);
  // Just the last part of the path is passed, as the folder is already the root; the full path
  // would name the folder twice.
  if (!stream.Save(out.filename().string().c_str())) return Fail(argv[2], 0, "cannot write it");
  return 0;
}
