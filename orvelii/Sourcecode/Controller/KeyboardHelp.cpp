// The keyboard help: a window over the running game that lists every key command with its keys,
// made from the layout "gui/hud/KeyboardHelp.gui" and filled with one row per table entry.
#include <string>

#include "kernel/UnicodeString.h"
#include "orvelii/GeneralInputController.h"
#include "playcore/EventListener.h"
#include "playcore/Game.h"
#include "playcore/InputGameModule.h"
#include "playcore/WinButton.h"
#include "playcore/WinContainer.h"
#include "playcore/WinLabel.h"
#include "playcore/WinList.h"
#include "playcore/WindowManager.h"
#include "services/Log.h"
#include "shellkit/input/Device.h"
#include "shellkit/input/DeviceManager.h"
#include "shellkit/input/InputLibrary.h"

namespace yarvo::orvelii {

namespace {

using KeyboardHelpC = shellkit::cl_DeviceConstants;

// The two columns of a row, and the rows' height; a row's description takes the rest of the
// list's width less a margin.
constexpr int kKeyColumnWidth = 140;
// The description starts at 140 and is 480 - 140 - 6 = 334 wide, so it ends at 474, six short of
// the list's right edge.
constexpr int kColumnMargin = 6;
constexpr int kRowHeight = 12;
constexpr int kListWidth = 480;
constexpr char const* kRowFont = "test8x12";
// The rows fill the first list, then the second beside it.
constexpr char const* kLists[] = {"Rows", "Rows2"};
// A full list is 46 * 12 = 552 high. Two lists hold 92 rows, and ShowKeyboardHelp stops filling
// after that.
constexpr int kRowsPerList = 46;

services::cl_LogSystem* KeyboardHelpLog() { return services::cl_LogSystem::GetInstance(); }

// The window of that name among the element's children, at any depth.
playcore::i_2DObject* FindElement(playcore::i_2DObject& element, char const* name) {
  // The element itself is tested before its children, so the first match in depth-first order
  // wins. An element without a name is passed over, but its children are still searched.
  char const* own = element.GetName(false);
  if (own && std::string(own) == name) return &element;
  auto* container = yarvo::DynamicCast<playcore::cl_WinContainer>(&element);
  if (!container) return nullptr;
  for (auto const& child : container->GetChildList()) {
    if (!child) continue;
    if (playcore::i_2DObject* found = FindElement(*child, name)) return found;
  }
  return nullptr;
}

// Forwards the release of the close button to the controller. It asks for the closing instead of
// calling CloseKeyboardHelp, because that drops the window, and with it this listener, while the
// listener's own method would still be running.
class cl_HelpCloseListener : public playcore::i_ActionEventListener {
 public:
  explicit cl_HelpCloseListener(cl_GeneralInputCtrl& controller) : m_Controller(controller) {}
  char const* NameOfClass() const override { return "cl_HelpCloseListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }
  bool WM_ButtonReleased(int, int, int, int) override {
    m_Controller.AskToCloseKeyboardHelp();
    return true;
  }

 private:
  cl_GeneralInputCtrl& m_Controller;  // owns the window that owns this listener
};

// A null buffer becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string Narrow(kernel::cl_UnicodeString const& text) {
  kernel::cl_String narrow(text);
  return narrow.GetBuffer() ? narrow.GetBuffer() : "";
}

// Builds one list row as a container with two labels, the keys on the left and the description on
// the right. The arrays of widths and texts run in parallel, so both must keep the same column
// order.
cl_SmartPointer<playcore::cl_WinContainer> MakeRow(st_HelpRow const& row) {
  cl_SmartPointer<playcore::cl_WinContainer> line =
      new playcore::cl_WinContainer(0, 0, kListWidth, kRowHeight);
  int const widths[] = {kKeyColumnWidth, kListWidth - kKeyColumnWidth - kColumnMargin};
  std::string const* const texts[] = {&row.m_Keys, &row.m_Description};
  int x = 0;
  for (int column = 0; column < 2; ++column) {
    cl_SmartPointer<playcore::cl_WinLabel> label =
        new playcore::cl_WinLabel(x, 0, widths[column], kRowHeight);
    label->SetFont(kRowFont);
    label->SetFontColor(235, 235, 225, 255);
    label->SetText(kernel::cl_UnicodeString(texts[column]->c_str()), false);
    line->Register(*label, -1, 0, true);
    x += kKeyColumnWidth;
  }
  return line;
}

}  // namespace

// Turns the key table into display rows, in the table's own order. All naming goes through the
// callbacks in names, so the method needs no devices or game; a callback that is not set yields an
// empty text or, for a mapped key, the entry's own name. With modifiers named "Shift" and "Ctrl"
// and a key named "F", a mask holding both gives "Shift+Ctrl F".
std::vector<st_HelpRow> cl_GeneralInputCtrl::KeyboardHelpRows(t_KeyTable const& table,
                                                              st_KeyNames const& names) {
  std::vector<st_HelpRow> rows;
  for (auto const& [mask, entries] : table) {
    std::string held;
    for (int modifier : {static_cast<int>(EN_MOD_SHIFT), static_cast<int>(EN_MOD_CTRL),
                         static_cast<int>(EN_MOD_ALT)}) {
      if (!(mask & modifier)) continue;
      if (!held.empty()) held += "+";
      held += names.m_Modifier ? names.m_Modifier(modifier) : std::string();
    }
    // The blank separates modifiers from the key; a mask without modifiers gets neither prefix nor
    // blank.
    if (!held.empty()) held += " ";
    for (st_KeyCommand const& entry : entries) {
      std::string key;
      // An entry without a name carries its key code directly. A named one is looked up in the
      // input mapping first, and its name is shown when no keyboard key is mapped to it.
      if (entry.m_Name.empty()) {
        key = names.m_Character ? names.m_Character(entry.m_Key) : std::string();
      } else {
        int const mapped = names.m_MappedKey ? names.m_MappedKey(entry.m_Name) : -1;
        key = mapped >= 0 && names.m_Character ? names.m_Character(mapped) : entry.m_Name;
      }
      rows.push_back({held + key, entry.m_Description});
    }
  }
  return rows;
}

// Supplies the callbacks for KeyboardHelpRows from the running game. They capture plain pointers
// to the input library and the input module, so the result must not outlive either;
// ShowKeyboardHelp uses it within a single call. Both pointers may be null, and each callback has
// a fallback for that.
st_KeyNames cl_GeneralInputCtrl::GameKeyNames() const {
  st_KeyNames names;
  shellkit::cl_DeviceManager* devices = shellkit::cl_DeviceManager::PeekInstance();
  shellkit::cl_InputLibrary* library = devices ? devices->GetInputLibrary() : nullptr;
  names.m_Modifier = [library](int modifier) {
    // The left-hand key stands for its modifier. Whatever is neither Shift nor Ctrl is treated as
    // Alt, so only these three values may be passed in.
    int const key = modifier == EN_MOD_SHIFT  ? KeyboardHelpC::DEVICEINPUT_KEYBOARD_LSHIFT
                    : modifier == EN_MOD_CTRL ? KeyboardHelpC::DEVICEINPUT_KEYBOARD_LCONTROL
                                              : KeyboardHelpC::DEVICEINPUT_KEYBOARD_LMENU;
    kernel::cl_UnicodeString name;
    if (library && library->GetKeyName(key, name)) return Narrow(name);
    return std::string(modifier == EN_MOD_SHIFT  ? "Shift"
                       : modifier == EN_MOD_CTRL ? "Ctrl"
                                                 : "Alt");
  };
  names.m_Character = [library](int key) {
    // The character the key produces is preferred; a key that produces none falls back to the
    // library's key name, then to an empty text.
    int const character = library ? library->GetUniCode(false, false, false, key) : 0;
    if (character > 0) {
      kernel::cl_UnicodeString one;
      one += static_cast<wchar_t>(character);
      return Narrow(one);
    }
    kernel::cl_UnicodeString name;
    if (library && library->GetKeyName(key, name)) return Narrow(name);
    return std::string();
  };
  playcore::i_Game* game = GetGame();
  auto* input =
      game ? yarvo::DynamicCast<playcore::cl_InputGameModule>(game->GetModuleByName("InputCtrl"))
           : nullptr;
  names.m_MappedKey = [input](std::string const& name) {
    // A mapping to another device, such as the mouse, counts as no key: its number would be
    // misread as a keyboard code.
    int device = 0;
    int number = -1;
    if (!input || !input->GetIdentifierMapping(name.c_str(), device, number) ||
        device != KeyboardHelpC::DEVICEKEYBOARD)
      return -1;
    return number;
  };
  return names;
}

void cl_GeneralInputCtrl::ShowKeyboardHelp() {
  // An open window is kept as it is, so a second call neither reloads the layout nor refreshes the
  // rows.
  if (m_spHelp) return;
  playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance();
  cl_SmartPointer<playcore::i_2DObject> loaded =
      windows ? windows->LoadControl(kHelpLayout) : nullptr;
  cl_SmartPointer<playcore::cl_WinContainer> window =
      yarvo::DynamicCast<playcore::cl_WinContainer>(loaded.Get());
  // A window found here also proves that windows is not null, which the Register call further down
  // relies on.
  if (!window) {
    KeyboardHelpLog()->LogWarning("@Input #W cl_GeneralInputCtrl: no keyboard help window in %s",
                                  kHelpLayout);
    return;
  }
  // The rows are made anew at each opening, so they show the key mapping as it is at that moment.
  std::vector<st_HelpRow> const rows = KeyboardHelpRows(m_KeyTable, GameKeyNames());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows 0 to 45 go to list 0 and rows 46 to 91 to list 1; row 92 would give 2 and ends the
    // loop.
    size_t const list = i / kRowsPerList;
    if (list >= std::size(kLists)) break;
    // A layout without this list ends the filling, but the window is still shown with the rows
    // placed so far.
    auto* into = yarvo::DynamicCast<playcore::cl_WinList>(FindElement(*window, kLists[list]));
    if (!into) break;
    cl_SmartPointer<playcore::cl_WinContainer> row = MakeRow(rows[i]);
    into->Register(*row, -1, 0, true);
  }
  if (auto* close = yarvo::DynamicCast<playcore::cl_WinButton>(FindElement(*window, "Close")))
    close->SetActionEventListener(new cl_HelpCloseListener(*this), true);
  windows->Register(*window, -1, 1);
  // Set only after the window is registered, so that a failed load leaves m_spHelp null and the
  // next call tries again.
  m_spHelp = window;
  m_bHelpCloseAsked = false;
}

void cl_GeneralInputCtrl::CloseKeyboardHelp() {
  // The request is cleared even when no window is open, so that it cannot linger.
  m_bHelpCloseAsked = false;
  if (!m_spHelp) return;
  if (playcore::cl_WindowManager* windows = playcore::cl_WindowManager::GetInstance())
    windows->Unregister(*m_spHelp, true);
  m_spHelp = nullptr;
}

}  // namespace yarvo::orvelii
