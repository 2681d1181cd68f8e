// A group of buttons of which exactly one is chosen: the container lines its buttons up in a
// row (order 5) or a column (order 6) with a fixed spacing, may size its client area to them,
// and keeps the chosen button pressed and disabled; pressing another releases the old one.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinButton;

class cl_WinRadioButton : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_WinRadioButton();
  cl_WinRadioButton(int x, int y, int width, int height, EN_2DC_ALIGNMENT order);
  cl_WinRadioButton(cl_WinRadioButton const&) = delete;
  cl_WinRadioButton& operator=(cl_WinRadioButton const&) = delete;
  ~cl_WinRadioButton() override;

  char const* NameOfClass() const override { return "cl_WinRadioButton"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // A button joins the group as a toggle; the first one becomes the chosen one.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  using cl_WinContainer::Register;
  bool Unregister(cl_Window& window) override;
  using cl_WinContainer::Unregister;

  void SetButtonOrder(EN_2DC_ALIGNMENT order);
  void SetButtonSpacing(int spacing);
  void SetResizeRadioButton(bool on);
  EN_2DC_ALIGNMENT GetButtonOrder() const { return m_Order; }
  int GetButtonSpacing() const { return m_Spacing; }
  bool GetResizeRadioButton() const { return m_Resize; }

  // A grouped button was pressed (state 1): it becomes the chosen one.
  void Update(EN_2DC_BUTTONSTATE state, cl_WinButton* button);
  // Chooses the button whose face holds the point (state 1 only).
  void Update(EN_2DC_BUTTONSTATE state, int x, int y);
  // Presses the button at that child index as a click does; nothing for another index or child.
  void PressButton(int index);
  cl_WinButton* GetCurrentButton() const { return m_spCurrent; }

  static kernel::cl_PropertyID const* ms_pRADIOBUTTON_ALIGNMENT;
  static kernel::cl_PropertyID const* ms_pRADIOBUTTON_SPACE;
  static kernel::cl_PropertyID const* ms_pRADIOBUTTON_RESIZE;

 protected:
  bool ChangeRadioButtonAlignment(kernel::cl_Property const& property);
  bool ChangeRadioButtonSpace(kernel::cl_Property const& property);
  bool ChangeRadioButtonResize(kernel::cl_Property const& property);

 private:
  void InitMembers();
  // Writes the three properties from the fields without running their handlers.
  void StoreProperties();
  void CalcButtonPositions();
  // Moves the focus on from the first enabled child, without button sounds.
  void MoveFocusOn();
  // The old chosen button springs up (silently) and the new one is chosen and disabled.
  void Choose(cl_WinButton& button);

  cl_SmartPointer<cl_WinButton> m_spCurrent;
  EN_2DC_ALIGNMENT m_Order = EN_ALIGN_HORIZONTAL;
  int m_Spacing = 5;
  bool m_Resize = false;
};

}  // namespace yarvo::playcore
