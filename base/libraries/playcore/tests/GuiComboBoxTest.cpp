// Combo boxes: labels chosen from a drop-down list into the top element, the list opened and
// closed, the box sized for both, and the parts bound again by name after loading.
#include "GuiFixture.h"
#include "playcore/WinButton.h"
#include "playcore/WinComboBox.h"
#include "playcore/WinLabel.h"
#include "playcore/WinList.h"

namespace guitest {
namespace {

// Exercises one combo box that is registered with the fixture's window manager, reading results
// back from the box and its list, top element and button. The base SetUp has to run first, because
// the box is registered with the manager straight after it; TearDown lets go of the box before the
// base takes its own things down. Labels go in through the box itself, and they are then chosen by
// index from 0 in the order they were added. A choice carries the label's context value over to
// the top element, where GetCurrentContextValue finds it.
class ComboBoxTest : public GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    m_spBox = new cl_WinComboBox(10, 10, 100, 20);
    m_spBox->Show();
    m_pManager->Register(*m_spBox, -1, 0);
  }
  void TearDown() override {
    m_spBox = nullptr;
    GuiFixture::TearDown();
  }
  // The default context of -2 means that the property is not set at all, which keeps -1 free as a
  // real value. The label is registered with the box, not with its list, so the box can prepare
  // it, for instance by giving it a missing context value.
  cl_SmartPointer<cl_WinLabel> Element(char const* name, int height, int context = -2) {
    cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(0, 0, 80, height));
    label->SetName(name);
    label->Show();
    if (context != -2) label->SetValueInt("CBContextValue", context);
    EXPECT_TRUE(m_spBox->Register(*label, -1, 1, true));
    return label;
  }
  cl_SmartPointer<cl_WinComboBox> m_spBox;
};

TEST_F(ComboBoxTest, TheToggleOpensAndClosesTheList) {
  EXPECT_TRUE(m_spBox->IsDropedDown());
  EXPECT_EQ(m_spBox->GetValueInt(cl_WinComboBox::ms_pCBTOGGLE), 1);
  m_spBox->SetValueInt(cl_WinComboBox::ms_pCBTOGGLE, 0);
  EXPECT_FALSE(m_spBox->IsDropedDown());
  EXPECT_FALSE(m_spBox->GetList()->IsOwnVisible());
  // The property states the wanted condition and does not flip it: 0 closes, and a value other
  // than 1, here 5, opens as well.
  m_spBox->SetValueInt(cl_WinComboBox::ms_pCBTOGGLE, 5);
  EXPECT_TRUE(m_spBox->IsDropedDown());
  m_spBox->SetValueInt(cl_WinComboBox::ms_pCBTOGGLE, 1);
  EXPECT_TRUE(m_spBox->IsDropedDown()) << "already open: nothing";
  // A press on the button does flip: the list is open here, so it closes.
  m_spBox->GetDropDownListener()->WM_ButtonPressed(0, 0, 0, 0);
  EXPECT_FALSE(m_spBox->IsDropedDown()) << "the button closes it";
}

// List 40 high (two labels of 19 with spacing 2), top element 20, button 25.
TEST_F(ComboBoxTest, TheBoxIsAsHighAsTheOpenListOrTheClosedButton) {
  Element("A", 19);
  Element("B", 19);
  cl_WinLabel* top = m_spBox->GetTopElement();
  ASSERT_TRUE(top);
  top->SetSize(80, 20);
  ASSERT_EQ(m_spBox->GetList()->GetPosition().GetHeight(), 40);
  // The top element was resized directly, so the list is closed and opened again before the height
  // is read; the 62 then belongs to an opening with the new size.
  m_spBox->SetValueInt(cl_WinComboBox::ms_pCBTOGGLE, 0);
  m_spBox->SetValueInt(cl_WinComboBox::ms_pCBTOGGLE, 1);
  EXPECT_EQ(m_spBox->GetPosition().GetHeight(), 62) << "40 + 2 + 20";
  // DropDown flips the list, so this call closes it. The closed height is 25 and not 20, because
  // the button is higher than the top element.
  m_spBox->DropDown();
  EXPECT_EQ(m_spBox->GetPosition().GetHeight(), 25) << "the button";
  m_spBox->GetDropDownButton()->SetPosition(0, 3, -1, -1);
  // Two flips, open and closed again, end in the closed state with the moved button counted: 3 +
  // 25 + 3 = 31.
  m_spBox->DropDown();
  m_spBox->DropDown();
  EXPECT_EQ(m_spBox->GetPosition().GetHeight(), 31) << "the button and 3 pixels above and below";
}

TEST_F(ComboBoxTest, ContextValuesOfElementsAndTheTopElement) {
  cl_SmartPointer<cl_WinLabel> plain = Element("Plain", 10);
  EXPECT_EQ(plain->GetValueInt("CBContextValue"), -1) << "an element without one gets -1";
  EXPECT_EQ(m_spBox->GetCurrentContextValue(), 0) << "a top element without the property";
  cl_SmartPointer<cl_WinLabel> seven = Element("Seven", 10, 7);
  // Index 1 is the second label, and its 7 replaces the 0 read before a choice was made.
  ASSERT_TRUE(m_spBox->SetCurrentElement(1));
  EXPECT_EQ(m_spBox->GetCurrentContextValue(), 7);
  EXPECT_FALSE(m_spBox->IsDropedDown()) << "choosing closes the list";
  // Two labels give the indices 0 and 1, so 2 is refused and the earlier choice's closed list
  // stays closed.
  EXPECT_FALSE(m_spBox->SetCurrentElement(2)) << "past the list";
  EXPECT_FALSE(m_spBox->IsDropedDown());
  m_spBox->ClearList();
  EXPECT_EQ(m_spBox->GetCurrentContextValue(), -1);
  EXPECT_EQ(m_spBox->GetList()->GetNumOfSubwindows(), 0);
}

// Counts the presses that reach the element it is attached to, which shows whether the box passed
// a click on after handling it.
class cl_PressLog : public i_ActionEventListener {
 public:
  bool WM_ButtonPressed(int, int, int, int) override {
    ++m_Presses;
    return true;
  }
  int m_Presses = 0;
};

TEST_F(ComboBoxTest, ClicksChooseElementsOrGoOnToTheParts) {
  cl_SmartPointer<cl_WinLabel> a = Element("A", 20, 1);
  cl_SmartPointer<cl_WinLabel> b = Element("B", 20, 2);
  auto* log = new cl_PressLog();
  b->SetActionEventListener(log, true);
  m_spBox->GetTopElement()->SetSize(80, 20);
  // Click points are taken from the relative positions, which are brought up to date by drawing,
  // so a frame has to run before they are read.
  Frame();
  i_ActionEventListener* choose = m_spBox->GetActionEventListener();
  ASSERT_TRUE(choose);
  cl_WinCoordinates const& at = b->GetRelativePosition();
  EXPECT_TRUE(choose->WM_ButtonPressed(at.GetX() + 5, at.GetY() + 5, 0, 0));
  EXPECT_EQ(m_spBox->GetCurrentContextValue(), 2);
  EXPECT_EQ(log->m_Presses, 1) << "the element hears of the press";
  EXPECT_FALSE(m_spBox->IsDropedDown());

  auto* topLog = new cl_PressLog();
  m_spBox->GetTopElement()->SetActionEventListener(topLog, true);
  // Choosing B closed the list and changed the layout, so another frame is needed before the top
  // element's position is used.
  Frame();
  cl_WinCoordinates const& top = m_spBox->GetTopElement()->GetRelativePosition();
  EXPECT_TRUE(choose->WM_ButtonPressed(top.GetX() + 40, top.GetY() + 5, 0, 0));
  EXPECT_EQ(topLog->m_Presses, 1);
  EXPECT_FALSE(choose->WM_ButtonPressed(300, 230, 0, 0)) << "outside every part";
}

TEST_F(ComboBoxTest, EnablingRestoresTheSavedColours) {
  Element("A", 20);
  m_spBox->Disable(cl_WinColor(1, 2, 3, 4), cl_WinColor(5, 6, 7, 8));
  EXPECT_FALSE(m_spBox->IsEnabled());
  EXPECT_EQ(m_spBox->GetDropDownButton()->GetColor(EN_BUTTON_RELEASED), cl_WinColor(1, 2, 3, 4));
  EXPECT_EQ(m_spBox->GetTopElement()->GetFontColor(), cl_WinColor(5, 6, 7, 8));
  m_spBox->Enable();
  EXPECT_EQ(m_spBox->GetDropDownButton()->GetColor(EN_BUTTON_RELEASED), cl_WinColor(0, 0, 0, 255));

  cl_SmartPointer<cl_WinComboBox> other(new cl_WinComboBox(0, 0, 50, 20));
  // The qualified call runs the base class version and bypasses the box's own Disable with
  // colours, so Enable has no colours saved from an earlier state.
  other->cl_Window::Disable();
  other->Enable();
  EXPECT_EQ(other->GetDropDownButton()->GetColor(EN_BUTTON_RELEASED),
            cl_WinColor(255, 255, 255, 255))
      << "never disabled with colours: the saved defaults";
  EXPECT_EQ(other->GetTopElement()->GetFontColor(), cl_WinColor(255, 255, 255, 255));
  other->SetDropDownButtonSize(40);
  EXPECT_EQ(other->GetDropDownButton()->GetPosition().GetWidth(), 25);
}

TEST_F(ComboBoxTest, AReloadedBoxBindsItsPartsByName) {
  m_spBox->SetName("Combo");
  Element("A", 20, 1);
  Element("B", 20, 2);
  ASSERT_TRUE(m_pManager->SaveWindows("gui/combo.gui"));
  cl_SmartPointer<i_2DObject> loaded = m_pManager->LoadControl("gui/combo.gui");
  auto* copy = ::yarvo::DynamicCast<cl_WinComboBox>(loaded.Get());
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->GetList());
  ASSERT_TRUE(copy->GetTopElement());
  ASSERT_TRUE(copy->GetDropDownButton());
  // List, top element and button make up the three; parts left over from construction would raise
  // the count.
  EXPECT_EQ(copy->GetNumOfSubwindows(), 3) << "the constructor's parts are gone";
  EXPECT_EQ(copy->GetList()->GetNumOfSubwindows(), 2);
  // Choosing in the copy needs both the list and the top element bound, and the 2 shows that
  // context values survive saving.
  EXPECT_TRUE(copy->SetCurrentElement(1));
  EXPECT_EQ(copy->GetCurrentContextValue(), 2);
}

}  // namespace
}  // namespace guitest
