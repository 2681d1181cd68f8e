// The GUI's text input: a label with a thin cursor sprite at its input position that takes the
// keyboard focus and edits its own text through the key listener its type selects.
#pragma once

#include "playcore/EventListener.h"
#include "playcore/WinLabel.h"

namespace yarvo::playcore {

class cl_Sprite;

class cl_WinTextField : public cl_WinLabel {
  YARVO_DECLARE_CLASS()

 public:
  // Shows the cursor while the field has the focus; losing it forgets held modifier keys.
  class cl_TextFieldWinListener : public i_WinEventListener {
   public:
    cl_TextFieldWinListener(cl_Sprite* cursor, cl_WinTextField* field)
        : m_pCursor(cursor), m_pField(field) {}
    void WM_GotFocus() override;
    void WM_LostFocus() override;

   private:
    cl_Sprite* m_pCursor;       // not owned: a child of the field
    cl_WinTextField* m_pField;  // not owned: the field owns the listener
  };

  cl_WinTextField();
  cl_WinTextField(int x, int y, int width, int height);
  cl_WinTextField(cl_WinTextField const&) = delete;
  cl_WinTextField& operator=(cl_WinTextField const&) = delete;
  ~cl_WinTextField() override = default;

  char const* NameOfClass() const override { return "cl_WinTextField"; }
  char const* NameOfBaseClass() const override { return "cl_WinLabel"; }

  void CalcCursorPosition(bool show) override;
  // 0, 1 and 2 install their key listener; any other value is only stored.
  void SetType(en_TextFieldType type) override;

  // Inserts typed text; a character the field could not show (cut by its width or text area) is
  // refused and the text stays as it was. False when refused.
  bool AttachShownText(kernel::cl_UnicodeString const& text, bool atCursor);
  cl_Sprite* GetCursor() const;

 private:
  void InitTextField();
};

}  // namespace yarvo::playcore
