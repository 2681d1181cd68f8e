// A choice among labels: the chosen one is shown by a copy in the top element (a label named
// "TopElement"), the choices stand in a drop-down list (a list named "List") under it, and a
// button named "DropDownButton" opens and closes the list. Labels registered with the box become
// its elements; each carries "CBContextValue", which tells the program what it stands for. The
// parts are found by name, so a box loaded from a layout binds its parts again.
#pragma once

#include "playcore/EventListener.h"
#include "playcore/WinColor.h"
#include "playcore/WinContainer.h"

namespace yarvo::playcore {

class cl_WinButton;
class cl_WinLabel;
class cl_WinList;

class cl_WinComboBox : public cl_WinContainer {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // The box's action listener: a click on a list element chooses it; a click on another part
  // goes on to that part's listeners.
  class cl_ChooseElementListener : public cl_WinContainerListener {
   public:
    explicit cl_ChooseElementListener(cl_WinComboBox* box) : m_pBox(box) {}
    bool WM_ButtonPressed(int x, int y, int device, int input) override;

   private:
    cl_WinComboBox* m_pBox;  // the box, which owns this listener
  };
  // The box's window listener: losing the focus closes the list.
  class cl_ManageFocusListener : public i_WinEventListener {
   public:
    explicit cl_ManageFocusListener(cl_WinComboBox* box) : m_pBox(box) {}
    void WM_LostFocus() override;

   private:
    cl_WinComboBox* m_pBox;
  };
  // The button's listener: a press opens or closes the list.
  class cl_DropDownListener : public i_ActionEventListener {
    YARVO_DECLARE_CLASS()

   public:
    cl_DropDownListener() = default;
    explicit cl_DropDownListener(cl_WinComboBox* box) : m_pBox(box) {}
    char const* NameOfClass() const override { return "cl_DropDownListener"; }
    char const* NameOfBaseClass() const override { return "i_ActionEventListener"; }
    bool WM_ButtonPressed(int x, int y, int device, int input) override;
    void SetBox(cl_WinComboBox* box) { m_pBox = box; }

   private:
    cl_WinComboBox* m_pBox = nullptr;
  };
  // The button face's window listener: the focus leaving for anything but a list element closes
  // the list. The face's own listener (the button's focus listener, which the button still
  // points at) is kept inside it and goes on hearing every event first.
  class cl_DropDownWinListener : public i_WinEventListener {
    YARVO_DECLARE_CLASS()

   public:
    cl_DropDownWinListener() = default;
    explicit cl_DropDownWinListener(cl_WinComboBox* box) : m_pBox(box) {}
    char const* NameOfClass() const override { return "cl_DropDownWinListener"; }
    char const* NameOfBaseClass() const override { return "i_WinEventListener"; }
    // Takes over the face's listener (kept alive while this one is) and takes its place.
    void InstallOn(cl_Window& face);
    void SetBox(cl_WinComboBox* box) { m_pBox = box; }
    void WM_Create() override;
    void WM_Destroy() override;
    void WM_Close() override;
    void WM_Open() override;
    void WM_Enable() override;
    void WM_Disable() override;
    void WM_GotFocus() override;
    void WM_LostFocus() override;
    void WM_Move(int x, int y) override;

   private:
    cl_WinComboBox* m_pBox = nullptr;
    i_WinEventListener* m_pInner = nullptr;  // owned when m_bOwnsInner
    bool m_bOwnsInner = false;

   public:
    ~cl_DropDownWinListener() override {
      if (m_bOwnsInner) delete m_pInner;
    }
  };

  cl_WinComboBox();
  cl_WinComboBox(int x, int y, int width, int height);
  cl_WinComboBox(cl_WinComboBox const&) = delete;
  cl_WinComboBox& operator=(cl_WinComboBox const&) = delete;
  ~cl_WinComboBox() override;

  char const* NameOfClass() const override { return "cl_WinComboBox"; }
  char const* NameOfBaseClass() const override { return "cl_WinContainer"; }

  // The parts the record holds come back by name when they register again at post-load.
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // A label (other than the top element) becomes an element of the list; a window named
  // "DropDownButton", "List" or "TopElement" becomes that part; anything else is a plain child.
  bool Register(cl_Window& window, int tabPosition, int where, bool addChildNode) override;
  using cl_WinContainer::Register;
  bool Unregister(cl_Window& window) override;
  using cl_WinContainer::Unregister;
  void Enable() override;
  using cl_WinContainer::Disable;
  // Disables box and list, and shows the button and the top element in the given colours.
  void Disable(cl_WinColor const& buttonColor, cl_WinColor const& textColor);

  // Opens or closes the list ("CBTOGGLE" is not written).
  void DropDown();
  bool IsDropedDown() const { return m_DroppedDown; }
  // The element at that index of the list becomes current and the list closes.
  bool SetCurrentElement(int index);
  // -1 without a top element, else its "CBContextValue" (0 when it has none).
  int GetCurrentContextValue() const;
  void ClearList();
  bool SetDropDownTexture(kernel::cl_String const& name, EN_2DC_TEXTUREMODE mode,
                          cl_WinColor colorA, cl_WinColor colorB, int i1, int i2, int i3, int i4,
                          int i5);
  void SetSpaceBetweenElements(int spacing);
  // Read only when the constructor makes the button.
  void SetDropDownButtonSize(int size) { m_ButtonSize = size; }
  cl_WinList* GetList() const { return m_spList; }
  cl_WinButton* GetDropDownButton() const { return m_spButton; }
  cl_WinLabel* GetTopElement() const { return m_spTop; }
  cl_DropDownListener* GetDropDownListener() const { return m_pDropDownListener; }

  static kernel::cl_PropertyID const* ms_pCBTOGGLE;
  static kernel::cl_PropertyID const* ms_pCBContextValue;

 protected:
  bool ChangeToggle(kernel::cl_Property const& property);
  // The box's height for the list open or closed; the arguments are not read.
  void ResizeBox(int, int);
  void ResizeSubwindows(int, int) override;
  // The element's look, text and context value are copied into the top element.
  bool SetCurrentElement(cl_Window& element);

 private:
  void InitMembers();
  void ListenToChoices();
  // The drop-down listeners on the button and its face.
  void ListenToButton(cl_WinButton& button);

  cl_SmartPointer<cl_WinList> m_spList;
  cl_SmartPointer<cl_WinLabel> m_spTop;
  cl_SmartPointer<cl_WinButton> m_spButton;
  int m_ButtonSize = 25;
  bool m_DroppedDown = true;
  cl_WinColor m_SavedButtonColor{255, 255, 255, 255};
  cl_WinColor m_SavedTextColor{255, 255, 255, 255};
  cl_DropDownListener* m_pDropDownListener = nullptr;  // owned by the button
};

}  // namespace yarvo::playcore
