// The key listeners of text fields.
#include "playcore/TextFieldListener.h"

#include "input/Keys.h"
#include "playcore/WinTextField.h"
#include "shellkit/input/Device.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TextFieldListener, i_ActionEventListener, 0)
YARVO_IMPLEMENT_CLASS(cl_TextFieldIntListener, i_ActionEventListener, 0)
YARVO_IMPLEMENT_CLASS(cl_TextFieldFloatListener, cl_TextFieldIntListener, 0)

using Keys = shellkit::cl_DeviceConstants;

namespace {

// The keypad types the same whatever the modifiers.
struct st_KeypadKey {
  int m_Key;
  char m_Character;
};
constexpr st_KeypadKey kKeypad[] = {
    {Keys::DEVICEINPUT_KEYBOARD_NUMPAD0, '0'},  {Keys::DEVICEINPUT_KEYBOARD_NUMPAD1, '1'},
    {Keys::DEVICEINPUT_KEYBOARD_NUMPAD2, '2'},  {Keys::DEVICEINPUT_KEYBOARD_NUMPAD3, '3'},
    {Keys::DEVICEINPUT_KEYBOARD_NUMPAD4, '4'},  {Keys::DEVICEINPUT_KEYBOARD_NUMPAD5, '5'},
    {Keys::DEVICEINPUT_KEYBOARD_NUMPAD6, '6'},  {Keys::DEVICEINPUT_KEYBOARD_NUMPAD7, '7'},
    {Keys::DEVICEINPUT_KEYBOARD_NUMPAD8, '8'},  {Keys::DEVICEINPUT_KEYBOARD_NUMPAD9, '9'},
    {Keys::DEVICEINPUT_KEYBOARD_SUBTRACT, '-'}, {Keys::DEVICEINPUT_KEYBOARD_ADD, '+'},
    {Keys::DEVICEINPUT_KEYBOARD_MULTIPLY, '*'}, {Keys::DEVICEINPUT_KEYBOARD_DECIMAL, '.'},
    {Keys::DEVICEINPUT_KEYBOARD_DIVIDE, '/'}};

// Wraps one UTF-16 unit in a zero-terminated string for the field. Callers must sort out negative
// values first, since the cast would turn them into some other unit.
void Attach(cl_WinTextField& field, int character, bool atCursor) {
  char16_t const unit[2] = {static_cast<char16_t>(character), 0};
  field.AttachShownText(kernel::cl_UnicodeString(unit), atCursor);
}

}  // namespace

// The keypad table is searched before the platform layout, which is why modifiers have no effect
// on its keys. Callers take a negative result as "this key types nothing".
int KeyToCharacter(bool shift, bool control, bool alt, int key) {
  for (auto const& keypad : kKeypad)
    if (keypad.m_Key == key) return keypad.m_Character;
  return platform::input::KeyToCharacter(shift, control, alt, key);
}

// Runs in three stages: modifier state, then editing keys that return at once, then typed
// characters.
bool cl_TextFieldListener::WM_KeyDown(int key) {
  switch (key) {
    case Keys::DEVICEINPUT_KEYBOARD_LSHIFT:
    case Keys::DEVICEINPUT_KEYBOARD_RSHIFT:
      m_Shift = true;
      break;
    case Keys::DEVICEINPUT_KEYBOARD_CAPITAL:
      m_CapsKeyDown = true;
      break;
    case Keys::DEVICEINPUT_KEYBOARD_LCONTROL:
    case Keys::DEVICEINPUT_KEYBOARD_RCONTROL:
      m_Control = true;
      break;
    case Keys::DEVICEINPUT_KEYBOARD_LMENU:
    case Keys::DEVICEINPUT_KEYBOARD_RMENU:
      m_Alt = true;
      break;
    default:
      break;
  }
  // The modifiers are recorded before this check, so their state stays right while no field is
  // attached.
  if (!m_pField) return true;
  cl_WinTextField& field = *m_pField;
  switch (key) {
    case Keys::DEVICEINPUT_KEYBOARD_LEFT:
      field.SetCursorOffset(field.GetCursorOffset() - 1);
      return true;
    case Keys::DEVICEINPUT_KEYBOARD_RIGHT:
      field.SetCursorOffset(field.GetCursorOffset() + 1);
      return true;
    case Keys::DEVICEINPUT_KEYBOARD_END:
      field.SetCursorOffset(0);
      return true;
    case Keys::DEVICEINPUT_KEYBOARD_HOME:
      // The cursor offset counts back from the end of the text: End sets 0, and Home in "abc" sets
      // -3.
      field.SetCursorOffset(-field.GetText().GetLength());
      return true;
    case Keys::DEVICEINPUT_KEYBOARD_DELETE:
      field.RemoveNext(1);
      return true;
    case Keys::DEVICEINPUT_KEYBOARD_BACK:
      field.RemoveLast(1, true);
      return true;
    case Keys::DEVICEINPUT_KEYBOARD_RETURN:
    case Keys::DEVICEINPUT_KEYBOARD_NUMPADENTER: {
      int singleLine = 0;
      if (field.GetValueInt(cl_WinLabel::ms_pSINGLELINE, singleLine) && singleLine != 0)
        return true;
      // Outside single-line fields Return goes on as a typed key, subject to the length limit like
      // the others.
      break;
    }
    default:
      break;
  }
  // -1 means no limit. The editing keys have returned by now, so a full field can still be moved
  // through and shortened.
  if (m_MaxChars != -1 && field.GetText().GetLength() >= m_MaxChars) return true;
  bool const space = key == Keys::DEVICEINPUT_KEYBOARD_SPACE;
  // Shift and caps lock are joined by "or", so pressing both still gives the shifted character.
  // Space is looked up with no modifiers, so that a held one cannot change it.
  int const character =
      KeyToCharacter(!space && (m_Shift || m_CapsLock), !space && m_Control, !space && m_Alt, key);
  if (character >= 0) Attach(field, character, true);
  return true;
}

bool cl_TextFieldListener::WM_KeyUp(int key) {
  switch (key) {
    case Keys::DEVICEINPUT_KEYBOARD_LSHIFT:
    case Keys::DEVICEINPUT_KEYBOARD_RSHIFT:
      m_Shift = false;
      break;
    case Keys::DEVICEINPUT_KEYBOARD_LCONTROL:
    case Keys::DEVICEINPUT_KEYBOARD_RCONTROL:
      m_Control = false;
      break;
    case Keys::DEVICEINPUT_KEYBOARD_LMENU:
    case Keys::DEVICEINPUT_KEYBOARD_RMENU:
      m_Alt = false;
      break;
    case Keys::DEVICEINPUT_KEYBOARD_CAPITAL:
      // Caps lock flips on release, so repeated key-downs while the key is held do not toggle it
      // back and forth.
      m_CapsLock = !m_CapsLock;
      m_CapsKeyDown = false;
      break;
    default:
      break;
  }
  return true;
}

// The sign keys give a minus whatever the layout would type on them.
bool cl_TextFieldIntListener::WM_KeyDown(int key) {
  // Without a field this falls through, and the check for a field further down then ignores the
  // key.
  if (key == Keys::DEVICEINPUT_KEYBOARD_BACK) {
    if (m_pField) {
      m_pField->RemoveLast(1, false);
      return true;
    }
  }
  // A minus is taken only as the first character, while the field is still empty.
  bool const sign =
      (key == Keys::DEVICEINPUT_KEYBOARD_SUBTRACT || key == Keys::DEVICEINPUT_KEYBOARD_SLASH) &&
      m_AllowMinus && m_pField && m_pField->GetText().IsEmpty();
  bool const digit =
      (key >= Keys::DEVICEINPUT_KEYBOARD_1 && key <= Keys::DEVICEINPUT_KEYBOARD_0) ||
      (key >= Keys::DEVICEINPUT_KEYBOARD_NUMPAD1 && key <= Keys::DEVICEINPUT_KEYBOARD_NUMPAD0);
  // m_AcceptPending lets one key through that is neither sign nor digit; the float listener sets
  // it for the decimal point. It is spent here even if the key gives no character.
  if ((sign || digit || m_AcceptPending) && m_pField) {
    int const character = sign ? '-' : KeyToCharacter(false, false, false, key);
    if (character >= 0) Attach(*m_pField, character, false);
    m_AcceptPending = false;
  }
  return true;
}

cl_TextFieldFloatListener::cl_TextFieldFloatListener(cl_WinTextField* field, bool allowMinus)
    : cl_TextFieldIntListener(field, allowMinus) {
  // A field may already hold a number with a point, which then counts as the one point allowed.
  m_PointPosition = field ? field->GetText().Find('.') : -1;
}

bool cl_TextFieldFloatListener::WM_KeyDown(int key) {
  if (m_PointPosition < 0 && key == Keys::DEVICEINPUT_KEYBOARD_PERIOD && m_pField) {
    m_AcceptPending = true;
    // The point is not in the text yet, so the current length is the index it will get: 2 for
    // "12".
    m_PointPosition = m_pField->GetText().GetLength();
  } else if (key == Keys::DEVICEINPUT_KEYBOARD_BACK && m_pField &&
             m_pField->GetText().GetLength() - 1 == m_PointPosition) {
    // Backspace is about to take the point itself: "12." has length 3, and 3 - 1 equals position
    // 2. Forgetting it lets a new point be typed.
    m_PointPosition = -1;
  }
  // Must run after the bookkeeping above, which needs the text as it was before this key and sets
  // the flag that the base method spends.
  cl_TextFieldIntListener::WM_KeyDown(key);
  // A point the field refused to show is no point.
  if (m_PointPosition >= 0 && m_pField && m_pField->GetText().Find('.') < 0) m_PointPosition = -1;
  return true;
}

}  // namespace yarvo::playcore
