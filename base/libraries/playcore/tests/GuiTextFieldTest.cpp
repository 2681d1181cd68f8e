// Text fields with keys given to the GUI input as the keyboard delivers them: the cursor, the key
// listener of each type, the modifier keys across focus changes, limits and refused characters.
#include <string>

#include "FontFixture.h"
#include "playcore/Sprite.h"
#include "playcore/TextFieldListener.h"
#include "playcore/WinInput.h"
#include "playcore/WinTextField.h"
#include "shellkit/input/Device.h"

namespace guitest {
namespace {

namespace shell = yarvo::shellkit;
using Keys = shell::cl_DeviceConstants;

// Drives text fields through the whole input path: Field builds a field, gives it the focus and
// draws a frame, Key wraps one key change in an input event, and Type sends whole strokes through
// Key and draws again. The tests hand keys to the window manager and not to a field, so what is
// typed lands wherever the focus is. The results are then read from the field's text, its cursor
// sprite and its cursor offset.
class TextFieldTest : public FontFixture {
 protected:
  void SetUp() override {
    FontFixture::SetUp();
    m_spKeyboard = new shell::cl_Device();
    // The events built in Key carry this device as their source, so its class has to say keyboard
    // before the first key is sent.
    m_spKeyboard->SetDeviceClass(Keys::DEVICEKEYBOARD);
  }
  void TearDown() override {
    // The device is let go while the base fixture is still up, in the reverse order of SetUp.
    m_spKeyboard = nullptr;
    FontFixture::TearDown();
  }

  // Each call moves the focus to the field it makes. A test with two fields therefore starts with
  // the focus on the second one and has to set it back before typing into the first.
  cl_SmartPointer<cl_WinTextField> Field(int width, int height) {
    cl_SmartPointer<cl_WinTextField> field(new cl_WinTextField(10, 10, width, height));
    EXPECT_TRUE(field->SetFont(kernel::cl_String("test8x12")));
    field->Show();
    m_pManager->Register(*field, 0, 1);
    m_pManager->SetFocusWindow(*field);
    m_pManager->Draw();
    return field;
  }

  // Sends one half of a stroke and draws nothing. Calling it with down set and no matching release
  // keeps a key held, which is how the shift test holds the key across a focus change.
  void Key(int key, bool down) {
    cl_SmartPointer<shell::cl_DeviceInput> data(new shell::cl_DeviceInput());
    data->SetInputClass(key);
    auto const type = down ? shell::EN_DEVICE_BUTTONPRESSED : shell::EN_DEVICE_BUTTONRELEASED;
    cl_SmartPointer<cl_InputEvent> event(new cl_InputEvent(nullptr, m_spKeyboard, data, type));
    if (down)
      m_pManager->NotifyButtonPress(event);
    else
      m_pManager->NotifyButtonRelease(event);
  }
  // Each key is pressed and released before the next one, so keys given here never overlap. One
  // frame is drawn after the last key, not one per key.
  void Type(std::initializer_list<int> keys) {
    for (int key : keys) {
      Key(key, true);
      Key(key, false);
    }
    m_pManager->Draw();
  }

  cl_SmartPointer<shell::cl_Device> m_spKeyboard;
};

TEST_F(TextFieldTest, TheCursorStandsAtTheInputPosition) {
  cl_SmartPointer<cl_WinTextField> field = Field(100, 20);
  cl_Sprite* cursor = field->GetCursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_TRUE(cursor->IsOwnVisible());  // it has the focus
  struct st_Case {
    int m_HAlign, m_VAlign;
    char16_t const* m_Text;
    int m_Offset;
    cl_WinCoordinates m_Cursor;
  };
  // With glyphs 8 wide and 12 high and a cursor 2 wide in a 100 by 20 field, "abc" ends at 3 * 8 =
  // 24, offset -1 steps back to 16 and -3 to 0. Right alignment gives 100 - 2 = 98, and vertical
  // centring gives (20 - 12) / 2 = 4.
  st_Case const cases[] = {
      {EN_ALIGN_LEFT, EN_ALIGN_TOP, u"", 0, {0, 0, 2, 12}},
      {EN_ALIGN_RIGHT, EN_ALIGN_TOP, u"", 0, {98, 0, 2, 12}},
      {EN_ALIGN_CENTER, EN_ALIGN_CENTER, u"", 0, {50, 4, 2, 12}},
      {EN_ALIGN_LEFT, EN_ALIGN_TOP, u"abc", 0, {24, 0, 2, 12}},
      {EN_ALIGN_LEFT, EN_ALIGN_TOP, u"abc", -1, {16, 0, 2, 12}},
      {EN_ALIGN_LEFT, EN_ALIGN_TOP, u"abc", -3, {0, 0, 2, 12}},
      // Right alignment leaves the cursor's width at the end of the line.
      {EN_ALIGN_RIGHT, EN_ALIGN_TOP, u"abc", 0, {98, 0, 2, 12}},
  };
  for (auto const& c : cases) {
    // Every case starts from an empty field that has been drawn, so the text of the case before
    // has no part in the new alignment.
    field->SetText(u"", false);
    m_pManager->Draw();
    field->SetAlignment(c.m_HAlign, c.m_VAlign);
    field->SetText(c.m_Text, false);
    m_pManager->Draw();
    // No frame is drawn between this call and the check, so the offset has to move the cursor
    // sprite at once.
    field->SetCursorOffset(c.m_Offset);
    EXPECT_EQ(cursor->GetPosition(), c.m_Cursor)
        << c.m_HAlign << " " << c.m_VAlign << " " << c.m_Offset;
  }
  // A font taller than the field is cut to the client area.
  cl_SmartPointer<cl_WinTextField> low = Field(100, 8);
  EXPECT_EQ(low->GetCursor()->GetPosition().GetHeight(), 8);
}

TEST_F(TextFieldTest, TheTypeChoosesTheKeyListenerOnce) {
  cl_SmartPointer<cl_WinTextField> field = Field(100, 20);
  EXPECT_NE(::yarvo::DynamicCast<cl_TextFieldListener>(field->GetActionEventListener()), nullptr);
  field->SetType(EN_TEXTFIELD_INT);
  // Kept to compare identity: setting the same type again must leave this very listener in place,
  // not put an equal one there.
  i_ActionEventListener* integer = field->GetActionEventListener();
  EXPECT_NE(::yarvo::DynamicCast<cl_TextFieldIntListener>(integer), nullptr);
  field->SetType(EN_TEXTFIELD_INT);
  EXPECT_EQ(field->GetActionEventListener(), integer);
  // The number 5 is stored as the type but brings no listener of its own, so the integer listener
  // stays.
  field->SetType(static_cast<en_TextFieldType>(5));
  EXPECT_EQ(field->GetType(), 5);
  EXPECT_EQ(field->GetActionEventListener(), integer);
  // The property has to take the same way as SetType and exchange the listener too.
  field->SetValueInt("TYPE", EN_TEXTFIELD_FLOAT);
  EXPECT_NE(::yarvo::DynamicCast<cl_TextFieldFloatListener>(field->GetActionEventListener()),
            nullptr);
}

TEST_F(TextFieldTest, ShiftHeldWhileTheFocusLeftIsForgotten) {
  cl_SmartPointer<cl_WinTextField> field = Field(100, 20);
  cl_SmartPointer<cl_WinTextField> other = Field(100, 20);
  // Making the second field took the focus, so it goes back before shift is pressed.
  m_pManager->SetFocusWindow(*field);
  // Shift is pressed and not released in this test. The first A comes out as a capital, and the
  // one typed after the focus has gone and come back must be small.
  Key(Keys::DEVICEINPUT_KEYBOARD_LSHIFT, true);
  Type({Keys::DEVICEINPUT_KEYBOARD_A});
  m_pManager->SetFocusWindow(*other);
  EXPECT_FALSE(field->GetCursor()->IsOwnVisible());
  m_pManager->SetFocusWindow(*field);
  Type({Keys::DEVICEINPUT_KEYBOARD_A});
  EXPECT_EQ(field->GetText(), u"Aa");
  // Caps lock released once shifts letters; the space never is.
  Type({Keys::DEVICEINPUT_KEYBOARD_CAPITAL, Keys::DEVICEINPUT_KEYBOARD_B,
        Keys::DEVICEINPUT_KEYBOARD_SPACE});
  EXPECT_EQ(field->GetText(), u"AaB ");
}

TEST_F(TextFieldTest, AFullFieldStillDeletesAndMoves) {
  cl_SmartPointer<cl_WinTextField> field = Field(100, 20);
  auto* keys = ::yarvo::DynamicCast<cl_TextFieldListener>(field->GetActionEventListener());
  ASSERT_NE(keys, nullptr);
  keys->SetMaxChars(3);
  Type({Keys::DEVICEINPUT_KEYBOARD_A, Keys::DEVICEINPUT_KEYBOARD_B, Keys::DEVICEINPUT_KEYBOARD_C,
        Keys::DEVICEINPUT_KEYBOARD_D});
  EXPECT_EQ(field->GetText(), u"abc");
  // The offset counts back from the end of the text. Left makes it -1, before the c; deleting the
  // b in front of the cursor leaves the c behind it, so the offset is still -1.
  Type({Keys::DEVICEINPUT_KEYBOARD_LEFT, Keys::DEVICEINPUT_KEYBOARD_BACK});
  EXPECT_EQ(field->GetText(), u"ac");
  EXPECT_EQ(field->GetCursorOffset(), -1);
  // Home and delete turn "ac" into "c" with the cursor before it. That leaves room under the limit
  // of 3, so x goes in front and gives "xc".
  Type({Keys::DEVICEINPUT_KEYBOARD_HOME, Keys::DEVICEINPUT_KEYBOARD_DELETE,
        Keys::DEVICEINPUT_KEYBOARD_X});
  EXPECT_EQ(field->GetText(), u"xc");
  // A single-line field ignores the return keys.
  field->SetSingleLine(true);
  Type({Keys::DEVICEINPUT_KEYBOARD_END, Keys::DEVICEINPUT_KEYBOARD_RETURN});
  EXPECT_EQ(field->GetText(), u"xc");
}

TEST_F(TextFieldTest, ANumberFieldTakesASignOnlyFirstAndDigitsAtTheEnd) {
  cl_SmartPointer<cl_WinTextField> field = Field(100, 20);
  field->SetActionEventListener(new cl_TextFieldIntListener(field, true), true);
  // The minus is taken into the empty field and the 5 follows. The slash key also types a minus in
  // this field, as the last step shows, but here it comes after a digit and is refused, as is the
  // letter.
  Type({Keys::DEVICEINPUT_KEYBOARD_SUBTRACT, Keys::DEVICEINPUT_KEYBOARD_NUMPAD5,
        Keys::DEVICEINPUT_KEYBOARD_SLASH, Keys::DEVICEINPUT_KEYBOARD_A});
  EXPECT_EQ(field->GetText(), u"-5");
  // Offset -2 is the very start of "-5", yet the 7 must still be added at the end.
  field->SetCursorOffset(-2);
  Type({Keys::DEVICEINPUT_KEYBOARD_1 + 6});  // the digit row's 7
  EXPECT_EQ(field->GetText(), u"-57");
  // Three steps back empty "-57", so the sign is first again and is accepted.
  Type({Keys::DEVICEINPUT_KEYBOARD_BACK, Keys::DEVICEINPUT_KEYBOARD_BACK,
        Keys::DEVICEINPUT_KEYBOARD_BACK, Keys::DEVICEINPUT_KEYBOARD_SLASH});
  EXPECT_EQ(field->GetText(), u"-");

  cl_SmartPointer<cl_WinTextField> decimal = Field(100, 20);
  decimal->SetText(u"12", false);
  decimal->SetActionEventListener(new cl_TextFieldFloatListener(decimal, false), true);
  // The second period is refused because the text already holds one. Once it is deleted, a period
  // is accepted again.
  Type({Keys::DEVICEINPUT_KEYBOARD_PERIOD, Keys::DEVICEINPUT_KEYBOARD_PERIOD});
  EXPECT_EQ(decimal->GetText(), u"12.");
  Type({Keys::DEVICEINPUT_KEYBOARD_BACK, Keys::DEVICEINPUT_KEYBOARD_PERIOD,
        Keys::DEVICEINPUT_KEYBOARD_0});
  EXPECT_EQ(decimal->GetText(), u"12.0");
}

TEST_F(TextFieldTest, ACharacterTheFieldCannotShowIsRefused) {
  cl_SmartPointer<cl_WinTextField> field = Field(100, 20);
  field->SetMaxCharWidth(20);
  // Two glyphs take 16 of the 20 allowed, a third would need 24. The c is refused, and the
  // character list must not keep it either.
  Type({Keys::DEVICEINPUT_KEYBOARD_A, Keys::DEVICEINPUT_KEYBOARD_B, Keys::DEVICEINPUT_KEYBOARD_C});
  EXPECT_EQ(field->GetText(), u"ab");
  EXPECT_EQ(field->GetChars().size(), 2u);
  // Typed before the end, the character is refused too: the cut does not take the tail.
  Type({Keys::DEVICEINPUT_KEYBOARD_LEFT, Keys::DEVICEINPUT_KEYBOARD_C});
  EXPECT_EQ(field->GetText(), u"ab");
  // A refused character leaves the cursor where it was, still before the b.
  EXPECT_EQ(field->GetCursorOffset(), -1);
}

}  // namespace
}  // namespace guitest
