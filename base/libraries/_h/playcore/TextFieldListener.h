// The key listeners that edit a text field's text: any text (with the modifier keys, the cursor
// keys, backspace and delete, and a maximum length), whole numbers, and decimal numbers with one
// point. A text field makes the one its type asks for and owns it.
#pragma once

#include "playcore/EventListener.h"

namespace yarvo::playcore {

class cl_WinTextField;

// The character a key types with the given modifiers, or -1; keypad keys give their digits and
// signs whatever the modifiers.
int KeyToCharacter(bool shift, bool control, bool alt, int key);

class cl_TextFieldListener : public i_ActionEventListener {
  YARVO_DECLARE_CLASS()

 public:
  cl_TextFieldListener() = default;
  explicit cl_TextFieldListener(cl_WinTextField* field) : m_pField(field) {}
  char const* NameOfClass() const override { return "cl_TextFieldListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }

  bool WM_KeyDown(int key) override;
  bool WM_KeyUp(int key) override;

  // -1: no limit.
  void SetMaxChars(int count) { m_MaxChars = count; }
  // Forgets the held Shift, Control and Alt keys (not the caps lock).
  void Reset() { m_Shift = m_Control = m_Alt = false; }
  bool IsShiftDown() const { return m_Shift; }

 private:
  int m_MaxChars = -1;
  cl_WinTextField* m_pField = nullptr;  // not owned: the field owns the listener
  bool m_Shift = false;
  bool m_Control = false;
  bool m_Alt = false;
  bool m_CapsKeyDown = false;
  bool m_CapsLock = false;
};

class cl_TextFieldIntListener : public i_ActionEventListener {
  YARVO_DECLARE_CLASS()

 public:
  cl_TextFieldIntListener() = default;
  cl_TextFieldIntListener(cl_WinTextField* field, bool allowMinus)
      : m_AllowMinus(allowMinus), m_pField(field) {}
  char const* NameOfClass() const override { return "cl_TextFieldIntListener"; }
  char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }

  // Digits are appended at the end; a sign only to an empty text.
  bool WM_KeyDown(int key) override;

 protected:
  bool m_AllowMinus = false;
  bool m_AcceptPending = false;
  cl_WinTextField* m_pField = nullptr;  // not owned
};

class cl_TextFieldFloatListener : public cl_TextFieldIntListener {
  YARVO_DECLARE_CLASS()

 public:
  cl_TextFieldFloatListener() = default;
  cl_TextFieldFloatListener(cl_WinTextField* field, bool allowMinus);
  char const* NameOfClass() const override { return "cl_TextFieldFloatListener"; }
  char const* NameOfBaseClass() const override { return "cl_TextFieldIntListener"; }

  // One point; taking the point back allows a new one.
  bool WM_KeyDown(int key) override;

 private:
  int m_PointPosition = -1;
};

}  // namespace yarvo::playcore
