// Radio groups: laying the buttons out in a row or a column, keeping exactly one chosen, the
// layout properties, the group's layout record and its listener.
#include "GuiFixture.h"
#include "kernel/SerializeStream.h"
#include "playcore/EventListener.h"
#include "playcore/WinButton.h"
#include "playcore/WinRadioButton.h"
#include "services/MemStream.h"

namespace guitest {
namespace {

class RadioTest : public GuiFixture {
 protected:
  // A 200 × 100 group at (0, 0) with three 40 × 20 buttons, after `first` when one is given.
  cl_SmartPointer<cl_WinRadioButton> MakeGroup(EN_2DC_ALIGNMENT order, cl_Window* first = nullptr) {
    cl_SmartPointer<cl_WinRadioButton> group(new cl_WinRadioButton(0, 0, 200, 100, order));
    group->Show();
    if (first) group->Register(*first, -1, 1, true);
    for (int i = 0; i < 3; ++i) {
      m_Buttons[i] = new cl_WinButton(0, 0, 40, 20);
      m_Buttons[i]->Show();
      EXPECT_TRUE(group->Register(*m_Buttons[i], -1, 1, true));
    }
    group->CalcScreenCoordinates(true);
    return group;
  }
  cl_SmartPointer<cl_WinButton> m_Buttons[3];
};

TEST_F(RadioTest, ButtonsLineUpInARowOrAColumnAndTheGroupFitsThem) {
  struct st_Case {
    EN_2DC_ALIGNMENT m_Order;
    int m_X[3];
    int m_Y[3];
    int m_Width;
    int m_Height;
  } const cases[] = {
      {EN_ALIGN_HORIZONTAL, {0, 45, 90}, {0, 0, 0}, 130, 20},
      {EN_ALIGN_VERTICAL, {0, 0, 0}, {0, 25, 50}, 40, 70},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Order);
    cl_SmartPointer<cl_WinRadioButton> group = MakeGroup(c.m_Order);
    group->SetResizeRadioButton(true);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(m_Buttons[i]->GetPosition().GetX(), c.m_X[i]);
      EXPECT_EQ(m_Buttons[i]->GetPosition().GetY(), c.m_Y[i]);
    }
    EXPECT_EQ(group->GetPosition().GetWidth(), c.m_Width);
    EXPECT_EQ(group->GetPosition().GetHeight(), c.m_Height);
    EXPECT_EQ(group->GetValueInt("RADIOBUTTON_RESIZE"), 1);
  }
}

TEST_F(RadioTest, AChildThatIsNoButtonTakesNoPlaceButCountsForTheSpacing) {
  cl_SmartPointer<cl_Window> plain(new cl_Window(7, 7, 10, 10));
  cl_SmartPointer<cl_WinRadioButton> group = MakeGroup(EN_ALIGN_HORIZONTAL, plain);
  group->SetResizeRadioButton(true);
  EXPECT_EQ(m_Buttons[0]->GetPosition().GetX(), 0);
  EXPECT_EQ(m_Buttons[2]->GetPosition().GetX(), 90);
  EXPECT_EQ(plain->GetPosition().GetX(), 7);
  EXPECT_EQ(group->GetPosition().GetWidth(), 135);  // the first button already adds the spacing

  // Order 7 moves nothing and leaves the client area as it was.
  m_Buttons[1]->SetPosition(3, 4, -1, -1);
  group->SetValueInt("RADIOBUTTON_ALIGNMENT", EN_ALIGN_BOTH);
  EXPECT_EQ(group->GetButtonOrder(), EN_ALIGN_BOTH);
  EXPECT_EQ(m_Buttons[1]->GetPosition().GetX(), 3);
  EXPECT_EQ(group->GetPosition().GetWidth(), 135);
  // Resize 0 clears the flag and keeps the size; 2 sets it and lays out again.
  group->SetValueInt("RADIOBUTTON_RESIZE", 0);
  EXPECT_FALSE(group->GetResizeRadioButton());
  group->SetValueInt("RADIOBUTTON_ALIGNMENT", EN_ALIGN_VERTICAL);
  group->SetValueInt("RADIOBUTTON_SPACE", 10);
  EXPECT_EQ(m_Buttons[2]->GetPosition().GetY(), 60);
  EXPECT_EQ(group->GetPosition().GetHeight(), 20);
  group->SetValueInt("RADIOBUTTON_RESIZE", 2);
  EXPECT_EQ(group->GetPosition().GetHeight(), 10 + 20 + 10 + 20 + 10 + 20);
}

TEST_F(RadioTest, ExactlyOneButtonIsChosenAndPressingItAgainChangesNothing) {
  cl_SmartPointer<cl_WinRadioButton> group = MakeGroup(EN_ALIGN_HORIZONTAL);
  ASSERT_EQ(group->GetCurrentButton(), m_Buttons[0].Get());
  EXPECT_EQ(m_Buttons[0]->GetButtonState(), EN_BUTTON_PRESSED);
  EXPECT_FALSE(m_Buttons[0]->IsEnabled());
  EXPECT_TRUE(m_Buttons[1]->GetRemainPressed());

  group->PressButton(0);  // the chosen one is disabled: nothing happens
  group->Update(EN_BUTTON_PRESSED, m_Buttons[0].Get());
  EXPECT_EQ(group->GetCurrentButton(), m_Buttons[0].Get());
  EXPECT_EQ(m_Buttons[0]->GetButtonState(), EN_BUTTON_PRESSED);

  group->PressButton(2);
  EXPECT_EQ(group->GetCurrentButton(), m_Buttons[2].Get());
  EXPECT_EQ(m_Buttons[2]->GetButtonState(), EN_BUTTON_PRESSED);
  EXPECT_FALSE(m_Buttons[2]->IsEnabled());
  EXPECT_EQ(m_Buttons[0]->GetButtonState(), EN_BUTTON_RELEASED);
  EXPECT_TRUE(m_Buttons[0]->IsEnabled());

  // A click on a button's face through the group's listener chooses it too.
  cl_RadioButtonListener listener;
  listener.SetWindow(group);
  cl_WinCoordinates const& face = m_Buttons[1]->GetButton()->GetRelativePosition();
  EXPECT_TRUE(listener.WM_ButtonPressed(face.GetX() + 2, face.GetY() + 2, -1, -1));
  EXPECT_EQ(group->GetCurrentButton(), m_Buttons[1].Get());
  EXPECT_TRUE(listener.WM_ButtonPressed(500, 500, -1, -1));  // nothing there, still handled
  listener.SetWindow(m_Buttons[1]);
  EXPECT_FALSE(listener.WM_ButtonPressed(face.GetX() + 2, face.GetY() + 2, -1, -1));

  // Indexes outside the children do nothing.
  group->PressButton(-1);
  group->PressButton(3);
  EXPECT_EQ(group->GetCurrentButton(), m_Buttons[1].Get());
}

TEST_F(RadioTest, TheLayoutRecordBringsTheSettingsBackAsProperties) {
  cl_SmartPointer<cl_WinRadioButton> group = MakeGroup(EN_ALIGN_VERTICAL);
  group->SetButtonSpacing(9);
  group->SetResizeRadioButton(true);
  services::cl_MemStream memory;
  kernel::cl_SerializeStream out;
  out.AddSerializeable(*group);
  ASSERT_TRUE(out.Save(memory));
  memory.Seek(0);
  kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(memory));
  cl_SmartPointer<cl_WinRadioButton> loaded =
      ::yarvo::DynamicCast<cl_WinRadioButton>(in.GetSerializeable(0));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetValueInt("RADIOBUTTON_ALIGNMENT"), EN_ALIGN_VERTICAL);
  EXPECT_EQ(loaded->GetValueInt("RADIOBUTTON_SPACE"), 9);
  EXPECT_EQ(loaded->GetValueInt("RADIOBUTTON_RESIZE"), 1);
  EXPECT_TRUE(loaded->GetCurrentButton());
}

}  // namespace
}  // namespace guitest
