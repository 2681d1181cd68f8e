// A slider between two square arrow buttons: the decrement button at the start (left or top),
// the increment button at the end. An arrow button moves the slider's value one step; every
// change of the value scrolls an owner container by the change, in pixels. The bar lays its
// parts out along its alignment (5 horizontal, 6 vertical) and sizes the buttons to its
// thickness. Buttons of a layout are recognised by their property "IsIncrement" or "IsDecrement".
#pragma once

#include "playcore/EventListener.h"
#include "playcore/GuiEnums.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinButton;
class cl_WinSlider;

class cl_WinScrollBar : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // An arrow button's listener: one step of the slider, down for the decrement button.
  class cl_ScrollButtonListener : public cl_ButtonListener {
    YARVO_DECLARE_CLASS()

   public:
    cl_ScrollButtonListener() = default;
    cl_ScrollButtonListener(bool decrement, cl_WinSlider* slider)
        : m_Decrement(decrement), m_pSlider(slider) {}
    char const* NameOfClass() const override { return "cl_WinScrollBar::cl_ScrollButtonListener"; }
    char const* NameOfBaseClass() const override { return "cl_ButtonListener"; }

    bool WM_ButtonPressed(int x, int y, int device, int input) override;
    bool WM_KeyDown(int) override { return false; }
    bool WM_KeyUp(int) override { return false; }
    void SetSlider(cl_WinSlider* slider) { m_pSlider = slider; }
    cl_WinSlider* GetSlider() const { return m_pSlider; }
    bool IsDecrement() const { return m_Decrement; }

   private:
    bool m_Decrement = false;
    cl_WinSlider* m_pSlider = nullptr;  // not counted: the bar holds the slider
  };

  cl_WinScrollBar();
  cl_WinScrollBar(int x, int y, int width, int height, EN_2DC_ALIGNMENT alignment);
  cl_WinScrollBar(cl_WinScrollBar const&) = delete;
  cl_WinScrollBar& operator=(cl_WinScrollBar const&) = delete;
  ~cl_WinScrollBar() override;

  char const* NameOfClass() const override { return "cl_WinScrollBar"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  bool CalcScreenCoordinates(bool deep) override;
  void ResizeSubwindows(int width, int height) override;
  // A slider, or a button marked "IsDecrement" or "IsIncrement", takes its part.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  using cl_WinContainer::Register;
  // Scrolls the owner by the change of the slider's value since the last scroll.
  bool NotifyChange(i_Model* model) override;

  void SetSlider(cl_WinSlider* slider);
  void SetIncrementButton(cl_WinButton* button);
  void SetDecrementButton(cl_WinButton* button);
  cl_WinSlider* GetSlider() const { return m_spSlider; }
  cl_WinButton* GetIncrementButton() const { return m_spIncrement; }
  cl_WinButton* GetDecrementButton() const { return m_spDecrement; }
  void SetOwnerWindow(cl_WinContainer* owner) { m_pOwner = owner; }
  // Turns the bar (its width and height exchange); "SCROLLBAR_ALIGNMENT" is not written.
  void SetAlignment(EN_2DC_ALIGNMENT alignment);
  EN_2DC_ALIGNMENT GetAlignment() const { return static_cast<EN_2DC_ALIGNMENT>(m_Alignment); }

  static kernel::cl_PropertyID const* ms_pSCROLLBAR_ALIGNMENT;

 protected:
  void InitMembers();
  bool ChangeScrollbarAlignment(kernel::cl_Property const& property);

 private:
  void SetArrowButton(cl_SmartPointer<cl_WinButton>& slot, cl_WinButton* button, bool decrement);
  // Each arrow button gets a step listener for the present slider.
  void ListenToArrows();
  // The bar shows the slider's model: every change of the value reaches NotifyChange.
  void BindSliderModel();

  cl_SmartPointer<cl_WinButton> m_spIncrement;
  cl_SmartPointer<cl_WinButton> m_spDecrement;
  float m_LastValue = 0.0f;
  cl_SmartPointer<cl_WinSlider> m_spSlider;
  cl_WinContainer* m_pOwner = nullptr;  // not counted
  int m_Alignment = EN_ALIGN_HORIZONTAL;
  // Parts a record of a later layout links (decrement, increment, slider), taken at linking.
  bool m_LinksInRecord = false;
};

}  // namespace yarvo::playcore
