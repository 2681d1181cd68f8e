// Text fields: the cursor sprite, the key listener by type and the focus handling.
#include "playcore/WinTextField.h"
#include "Saturate.h"

#include "playcore/Sprite.h"
#include "playcore/TextFieldListener.h"
#include "playcore/WinFont.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_WinTextField, cl_WinLabel, 0)

cl_WinTextField::cl_WinTextField() { InitTextField(); }

cl_WinTextField::cl_WinTextField(int x, int y, int width, int height)
    : cl_WinLabel(x, y, width, height) {
  InitTextField();
}

void cl_WinTextField::InitTextField() {
  // The cursor is 2 wide and has no height yet: CalcCursorPosition gives it one.
  cl_SmartPointer<cl_Sprite> cursor(new cl_Sprite(0, 0, 2, 0));
  cursor->SetColor(0, 0, 0, 255);
  // The name must stay as it is, since CalcCursorPosition looks the sprite up by it.
  cursor->SetName("Cursor");
  Register(*cursor, 1, true);
  SetCursorObject(cursor);
  SetActionEventListener(new cl_TextFieldListener(this), true);
  SetWinEventListener(new cl_TextFieldWinListener(cursor, this), true);
  SetCanGetFocus(true);
}

cl_Sprite* cl_WinTextField::GetCursor() const {
  return ::yarvo::DynamicCast<cl_Sprite>(GetCursorObject());
}

void cl_WinTextField::SetType(en_TextFieldType type) {
  // Setting the same type again keeps the present listeners.
  if (type == GetType()) return;
  i_ActionEventListener* listener = nullptr;
  switch (type) {
    case EN_TEXTFIELD_TEXT:
      listener = new cl_TextFieldListener(this);
      break;
    case EN_TEXTFIELD_INT:
      listener = new cl_TextFieldIntListener(this, false);
      break;
    case EN_TEXTFIELD_FLOAT:
      listener = new cl_TextFieldFloatListener(this, false);
      break;
    default:
      break;
  }
  // A type without a listener of its own keeps the present ones, and only the type is stored.
  if (listener) {
    SetActionEventListener(listener, true);
    SetWinEventListener(new cl_TextFieldWinListener(GetCursor(), this), true);
  }
  StoreType(type);
}

void cl_WinTextField::CalcCursorPosition(bool show) {
  if (!GetCursorObject()) {
    // After a load the cursor comes back from the children by its name.
    auto* cursor = ::yarvo::DynamicCast<cl_Sprite>(GetControllByName("Cursor", false));
    SetCursorObject(cursor);
    SetWinEventListener(new cl_TextFieldWinListener(cursor, this), true);
  }
  cl_Sprite* cursor = GetCursor();
  // A hidden cursor is not placed, so it has to be shown before this method is called. A field
  // whose children hold no cursor also ends here.
  if (!cursor || !cursor->IsVisible()) return;
  cl_WinCoordinates const& client = GetClientAreaShape();
  int height = GetFont() ? GetFont()->GetCharacterHeight() : 0;
  // Without a font, or with one taller than the field, the cursor takes the field's full height.
  if (height == 0 || height > client.GetHeight()) height = client.GetHeight();
  int x = 0, y = 0;
  std::vector<st_LabelChar> const& chars = GetChars();
  if (!chars.empty()) {
    // The offset counts back from the end of the text as zero or a negative number. With 5
    // characters and offset -2, the index is 5 - 1 - 2 = 2 and the cursor stands after the third.
    // At -5 it stands before the first.
    int const back = -GetCursorOffset();
    if (back >= static_cast<int>(chars.size())) {
      y = chars.front().m_Coordinates.GetY();
    } else {
      cl_WinCoordinates const& at =
          chars[chars.size() - 1 - static_cast<std::size_t>(back)].m_Coordinates;
      x = SaturatedAdd(at.GetX(), at.GetWidth());
      y = at.GetY();
    }
  } else {
    // An empty text has no character to stand beside, so the alignment decides. On the right, 2
    // pixels are left for the cursor's width.
    if (GetHorizontalAlignment() == EN_ALIGN_RIGHT)
      x = SaturatedSub(client.GetWidth(), 2);
    else if (GetHorizontalAlignment() == EN_ALIGN_CENTER)
      x = client.GetWidth() / 2;
    if (GetVerticalAlignment() == EN_ALIGN_BOTTOM)
      y = SaturatedSub(client.GetHeight(), height);
    else if (GetVerticalAlignment() == EN_ALIGN_CENTER)
      y = ClampToInt((int64_t{client.GetHeight()} - height) / 2);
  }
  cursor->SetPosition(cl_WinCoordinates(x, y, cursor->GetPosition().GetWidth(), height));
  if (show) {
    cursor->CalcScreenCoordinates(true);
    cursor->UpdatePoly();
  }
}

bool cl_WinTextField::AttachShownText(kernel::cl_UnicodeString const& text, bool atCursor) {
  // The text is attached on trial: text and cursor offset are saved first and restored if the
  // result gets cut.
  kernel::cl_UnicodeString const before = GetText();
  int const offset = GetCursorOffset();
  AttachText(text, false, atCursor);
  // Without a font nothing can be measured, so the text is accepted.
  if (!GetFont()) return true;
  CalcText();
  if (!WasCut()) return true;
  RestoreText(before, offset);
  return false;
}

void cl_WinTextField::cl_TextFieldWinListener::WM_GotFocus() {
  if (!m_pCursor || !m_pField) return;
  // Must come first, because CalcCursorPosition skips a hidden cursor.
  m_pCursor->Show();
  m_pField->CalcCursorPosition(false);
}

void cl_WinTextField::cl_TextFieldWinListener::WM_LostFocus() {
  if (m_pCursor) m_pCursor->Hide();
  if (!m_pField) return;
  // Only a cl_TextFieldListener or a class derived from it is reset; any other listener is left
  // alone.
  if (auto* keys = ::yarvo::DynamicCast<cl_TextFieldListener>(m_pField->GetActionEventListener()))
    keys->Reset();
}

}  // namespace yarvo::playcore
