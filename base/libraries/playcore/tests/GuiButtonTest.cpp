// Buttons: the face's state machine and looks, the button's defaults, properties, layout
// records, caption placement and colours, its listeners and sounds, and a button in a panel
// driven by mouse input.
#include <string>
#include <vector>

#include "AudioFixtures.h"
#include "FontFixture.h"
#include "drawcore/FModSoundEngine.h"
#include "drawcore/SoundEngine.h"
#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"
#include "playcore/TextSystem.h"
#include "playcore/WinButton.h"
#include "playcore/WinInput.h"
#include "playcore/WinSimpleButton.h"
#include "services/MemStream.h"
#include "shellkit/input/Device.h"

namespace guitest {
namespace {

namespace shell = yarvo::shellkit;
using shell::cl_DeviceConstants;
using State = EN_2DC_BUTTONSTATE;

// The device and button numbers that the tests pass as the last two arguments of the listener
// calls. The left button is the one that works a button; the right one serves as the input that
// must not.
constexpr int kMouse = cl_DeviceConstants::DEVICEMOUSE;
constexpr int kLeft = cl_DeviceConstants::DEVICEINPUT_LEFT_MOUSEBUTTON;
constexpr int kRight = cl_DeviceConstants::DEVICEINPUT_RIGHT_MOUSEBUTTON;

// Opens the protected layout operations to the tests.
class cl_TestButton : public cl_WinButton {
 public:
  using cl_WinButton::cl_WinButton;
  using cl_WinButton::Resize;
};

// Notes what reaches it and answers true.
class cl_Recorder : public i_ActionEventListener {
 public:
  // The log is held by reference and must outlive the recorder, so a test declares it before the
  // button that keeps the listener.
  explicit cl_Recorder(std::vector<std::string>& log) : m_Log(log) {}
  bool WM_ButtonPressed(int, int, int, int button) override {
    return Note("pressed " + std::to_string(button));
  }
  bool WM_ButtonReleased(int, int, int, int button) override {
    return Note("released " + std::to_string(button));
  }
  bool WM_Doubleklick(int, int, int, int) override { return Note("double"); }
  bool WM_KeyDown(int key) override { return Note("key " + std::to_string(key)); }

 private:
  // The answer true is what lets a test tell whether the recorder's result is handed back to the
  // caller: a button without a user listener answers false to a press.
  bool Note(std::string const& what) {
    m_Log.push_back(what);
    return true;
  }
  std::vector<std::string>& m_Log;
};

// The texture a face shows, by the width and height of its picture (Red and Blue 32 × 32,
// Wide 64 × 32), or "none".
std::string Shown(i_2DObject const& face) {
  // Red and Blue have the same size and look alike here, so tests that must tell those two apart
  // read pixels of the drawn frame.
  cl_WinTexture const* texture = face.GetBackgroundTexture();
  if (!texture) return "none";
  return std::to_string(texture->GetCoordinates().GetWidth()) + "x" +
         std::to_string(texture->GetCoordinates().GetHeight());
}

// Supplies a shown button with a font and a round trip through a stream. The button needs no panel
// or manager, because the tests call its listeners directly.
class ButtonTest : public FontFixture {
 protected:
  cl_SmartPointer<cl_TestButton> MakeButton(int width = 40, int height = 20) {
    cl_SmartPointer<cl_TestButton> button(new cl_TestButton(0, 0, width, height));
    // The caption sizes in the tests rest on this font: two characters of 8 by 12 make "Go" 16
    // wide and 12 high.
    EXPECT_TRUE(button->SetFont(kernel::cl_String("test8x12")));
    button->Show();
    button->CalcScreenCoordinates(true);  // the face is hit where it lies
    return button;
  }
  // A button written with the class version `version` and read back.
  cl_SmartPointer<cl_WinButton> RoundTrip(cl_WinButton& button, unsigned version) {
    // The class version is static and shared by the whole class. It is changed just for the
    // writing and put back before the loading, so the reader runs as the current version and must
    // find the older one in the record.
    unsigned const current = cl_WinButton::m_cs.m_ClassVersion;
    cl_WinButton::m_cs.m_ClassVersion = version;
    services::cl_MemStream memory;
    kernel::cl_SerializeStream out;
    out.AddSerializeable(button);
    // A failure here does not leave the function, so the version is restored in that case too.
    EXPECT_TRUE(out.Save(memory));
    cl_WinButton::m_cs.m_ClassVersion = current;
    // The stream stands at its end after writing and has to be wound back before it can be read.
    memory.Seek(0);
    kernel::cl_SerializeStream in;
    EXPECT_TRUE(in.Load(memory));
    // The smart pointer takes hold of the loaded button before the stream that read it goes out of
    // scope. An object of another class comes back as null, which the caller checks.
    return ::yarvo::DynamicCast<cl_WinButton>(in.GetSerializeable(0));
  }
};

// ---- the face ----

TEST_F(ButtonTest, TheFaceStateMachineForTogglesAndPlainFaces) {
  // The request is a plain number so that rows can also ask for values such as 7 and 99. Those end
  // in the released state, for a plain face and for a toggle alike.
  struct st_Case {
    bool m_Toggle;
    State m_From;
    int m_Request;
    bool m_Inside;
    State m_To;
  } const cases[] = {
      {false, EN_BUTTON_RELEASED, 1, false, EN_BUTTON_PRESSED},
      {false, EN_BUTTON_PRESSED, 0, true, EN_BUTTON_CURSOROVER},
      {false, EN_BUTTON_PRESSED, 0, false, EN_BUTTON_RELEASED},
      {false, EN_BUTTON_CURSOROVER, 4, true, EN_BUTTON_RELEASED},
      {false, EN_BUTTON_RELEASED, 3, false, EN_BUTTON_CURSOROVER},
      {false, EN_BUTTON_PRESSED, 2, false, EN_BUTTON_CURSOROVER},
      {false, EN_BUTTON_CURSOROVER, 5, true, EN_BUTTON_RELEASED},
      {false, EN_BUTTON_PRESSED, 99, true, EN_BUTTON_RELEASED},
      {true, EN_BUTTON_RELEASED, 1, false, EN_BUTTON_PRESSED},
      {true, EN_BUTTON_CURSOROVER, 1, true, EN_BUTTON_PRESSED},
      {true, EN_BUTTON_PRESSED, 0, true, EN_BUTTON_PRESSED},
      {true, EN_BUTTON_PRESSED, 4, false, EN_BUTTON_PRESSED},
      {true, EN_BUTTON_PRESSED, 3, true, EN_BUTTON_PRESSED},
      {true, EN_BUTTON_PRESSED, 1, true, EN_BUTTON_RELEASED},
      {true, EN_BUTTON_PRESSED, 7, true, EN_BUTTON_RELEASED},
      {true, EN_BUTTON_RELEASED, 0, true, EN_BUTTON_CURSOROVER},
  };
  // For a plain face the inside flag decides a release: request 0 from pressed gives cursor-over
  // inside and released outside. A pressed toggle ignores requests 0, 3 and 4 and springs up at
  // the next press, and then to released even with the cursor inside.
  for (st_Case const& c : cases) {
    cl_WinSimpleButton::cl_ButtonStateModel model;
    model.SetRemainPressed(c.m_Toggle);
    // A new model starts released, so one request brings it to the row's first state; cursor-over
    // is entered by way of the move-in request.
    if (c.m_From == EN_BUTTON_PRESSED) model.SetState(EN_BUTTON_PRESSED, false);
    if (c.m_From == EN_BUTTON_CURSOROVER) model.SetState(EN_BUTTON_MOVEIN, true);
    // Makes sure that the starting state was reached, as the row would otherwise test a different
    // transition.
    ASSERT_EQ(model.GetState(), c.m_From);
    model.SetState(static_cast<State>(c.m_Request), c.m_Inside);
    EXPECT_EQ(model.GetState(), c.m_To)
        << c.m_Toggle << " " << c.m_From << " request " << c.m_Request;
  }
}

TEST_F(ButtonTest, APressedFaceFallsBackToTheReleasedTextureAndAToggleKeepsItsLook) {
  // This face stays pressed through the texture calls below, so each setter's effect on the
  // pressed look is seen at once.
  cl_SmartPointer<cl_WinSimpleButton> face(new cl_WinSimpleButton(0, 0, 32, 32));
  face->SetButtonState(EN_BUTTON_PRESSED);
  EXPECT_EQ(Shown(*face), "none");  // no names: no texture in any state

  EXPECT_TRUE(face->SetReleasedTexture("Hud/Red.tga", EN_TEXTUREMODE_STRETCH));
  EXPECT_EQ(Shown(*face), "32x32");  // pressed without a pressed name shows the released one
  // The setter answers true although its picture is missing, because the released texture stands
  // in for it.
  EXPECT_TRUE(face->SetPressedTexture("Hud/Missing.tga", EN_TEXTUREMODE_STRETCH));
  EXPECT_EQ(Shown(*face), "32x32");  // a failing pressed texture too
  EXPECT_TRUE(face->SetPressedTexture("Hud/Wide.tga", EN_TEXTUREMODE_STRETCH));
  EXPECT_EQ(Shown(*face), "64x32");
  // A cursor-over texture that fails is final: no fall-back.
  face->Update(EN_BUTTON_MOVEIN, -1, -1);
  EXPECT_EQ(face->GetButtonState(), EN_BUTTON_CURSOROVER);
  // The face is in the cursor-over state now, so the missing picture is the one it has to show,
  // and the setter reports the failure.
  EXPECT_FALSE(face->SetCursorOverTexture("Hud/Missing.tga", EN_TEXTUREMODE_STRETCH));

  // A toggle held down never shows the cursor-over look.
  cl_SmartPointer<cl_WinSimpleButton> toggle(new cl_WinSimpleButton(0, 0, 32, 32));
  // The update at (5, 5) below tests the point against the face's place on screen, so the face
  // must be shown and its coordinates worked out first.
  toggle->Show();
  toggle->CalcScreenCoordinates(true);
  toggle->SetRemainPressed(true);
  toggle->SetReleasedTexture("Hud/Red.tga", EN_TEXTUREMODE_STRETCH);
  toggle->SetCursorOverTexture("Hud/Wide.tga", EN_TEXTUREMODE_STRETCH);
  toggle->SetCursorOverColor(cl_WinColor(1, 2, 3, 255));
  toggle->SetButtonState(EN_BUTTON_PRESSED);
  toggle->SetButtonState(EN_BUTTON_PRESSED);  // springs up, state 0
  toggle->Update(EN_BUTTON_RELEASED, 5, 5);   // inside: 2, with remain pressed
  // Without this check the two looks below could pass merely because the face had stayed released.
  ASSERT_EQ(toggle->GetButtonState(), EN_BUTTON_CURSOROVER);
  // The state is cursor-over, yet the picture is the 32-wide released one and the colour the
  // default white. It is the remain-pressed setting that holds the look back, not a face being
  // down.
  EXPECT_EQ(Shown(*toggle), "32x32");
  EXPECT_EQ(toggle->GetColor(), cl_WinColor(255, 255, 255, 255));

  // Colours are stored but not shown while the face does not update its colour.
  face->UpdateButtonColor(false);
  // The face is still in its cursor-over state, so this colour would show at once if updating were
  // on.
  face->SetCursorOverColor(cl_WinColor(9, 9, 9, 255));
  EXPECT_EQ(face->GetColor(), cl_WinColor(255, 255, 255, 255));
  EXPECT_EQ(face->GetCursorOverColor(), cl_WinColor(9, 9, 9, 255));
}

TEST_F(ButtonTest, AProgramClickRunsThroughTheListenersOnlyOnAnEnabledFace) {
  cl_SmartPointer<cl_WinSimpleButton> face(new cl_WinSimpleButton(0, 0, 32, 32));
  // A toggle leaves a trace of the click: it stays pressed, where a plain face would have come up
  // again and looked untouched.
  face->SetRemainPressed(true);
  face->Disable();
  face->PressButton(-1, -1);
  EXPECT_EQ(face->GetButtonState(), EN_BUTTON_RELEASED);
  face->Enable();
  face->PressButton(-1, -1);  // press, then a release that a toggle ignores
  EXPECT_EQ(face->GetButtonState(), EN_BUTTON_PRESSED);
}

// ---- the button ----

TEST_F(ButtonTest, ANewButtonHasItsDefaultsAndAllPropertiesWithoutAnyHandlerRun) {
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(0, 0, 40, 20));
  cl_WinSimpleButton* face = button->GetButton();
  ASSERT_TRUE(face);
  EXPECT_EQ(face->GetPosition(), cl_WinCoordinates(0, 0, 40, 20));
  ASSERT_TRUE(button->GetCaption());
  EXPECT_STREQ(button->GetCaption()->GetName(false), "Caption");
  EXPECT_TRUE(button->GetCaption()->GetText().IsEmpty());
  EXPECT_EQ(button->GetSpaceing(), 5);
  // The values are read for the three face states one by one, since each state has its own caption
  // position and alignment.
  for (State state : {EN_BUTTON_RELEASED, EN_BUTTON_PRESSED, EN_BUTTON_CURSOROVER}) {
    EXPECT_EQ(button->GetCaptionPosition(state), 4);
    EXPECT_EQ(button->GetCaptionAlignment(state), 4);
  }
  // The caption has four states against the face's three; the fourth is the one with the focus.
  for (int state = 0; state < 4; ++state) {
    EXPECT_EQ(button->GetCaptionColor(static_cast<cl_WinButton::en_CaptionState>(state)),
              cl_WinColor(255, 255, 255, 255));
    EXPECT_EQ(button->GetCaptionFade(static_cast<cl_WinButton::en_CaptionState>(state)), 0.0f);
  }
  EXPECT_FALSE(button->PlaySounds());
  EXPECT_TRUE(button->GetCursorOverListener()->GetSound(cl_WinButton::EN_SOUND_PRESSED).IsEmpty());
  EXPECT_FALSE(button->GetCursorOverListener()->GetCaptionReaction());
  EXPECT_FALSE(button->GetFocusListener()->GetCaptionReaction());

  // One row for each property, with the kind choosing the getter. The value column counts for
  // integers; strings are expected empty, floats zero and colours 255.
  struct st_Default {
    char const* m_Name;
    char m_Kind;  // s string, i integer, f float, v vector
    int m_Value;
  } const defaults[] = {
      {"RTEXTURE", 's', 0},
      {"COTEXTURE", 's', 0},
      {"PTEXTURE", 's', 0},
      {"RCOLOR", 'v', 255},
      {"RCOLOR_A", 'i', 255},
      {"COCOLOR", 'v', 255},
      {"COCOLOR_A", 'i', 255},
      {"PCOLOR", 'v', 255},
      {"PCOLOR_A", 'i', 255},
      {"REMAINPRESSED", 'i', 0},
      {"STATE", 'i', 0},
      {"CAPTION", 's', 0},
      {"RCAPTION_POS", 'i', 4},
      {"RCAPTION_ALIGN", 'i', 4},
      {"COCAPTION_POS", 'i', 4},
      {"COCAPTION_ALIGN", 'i', 4},
      {"PCAPTION_POS", 'i', 4},
      {"PCAPTION_ALIGN", 'i', 4},
      {"RCAPTION_COLOR", 'v', 255},
      {"RCAPTION_COLOR_A", 'i', 255},
      {"COCAPTION_COLOR", 'v', 255},
      {"COCAPTION_COLOR_A", 'i', 255},
      {"PCAPTION_COLOR", 'v', 255},
      {"PCAPTION_COLOR_A", 'i', 255},
      {"FCAPTION_COLOR", 'v', 255},
      {"FCAPTION_COLOR_A", 'i', 255},
      {"RCAPTION_FADE", 'f', 0},
      {"COCAPTION_FADE", 'f', 0},
      {"PCAPTION_FADE", 'f', 0},
      {"FCAPTION_FADE", 'f', 0},
      {"BRESIZE", 'i', 0},
      {"CAPTION_LINEFEED", 'i', 0},
      {"PRESSED_SOUND", 's', 0},
      {"RELEASED_SOUND", 's', 0},
      {"CURSORMOVEIN_SOUND", 's', 0},
      {"CURSORMOVEOUT_SOUND", 's', 0},
      {"PLAY_SOUND", 'i', 0},
  };
  // Guards the table itself: a row added or lost has to be matched here.
  ASSERT_EQ(std::size(defaults), 37u);
  for (st_Default const& d : defaults) {
    SCOPED_TRACE(d.m_Name);
    ASSERT_TRUE(button->GetProperty(d.m_Name));
    if (d.m_Kind == 's') {
      EXPECT_STREQ(button->GetValueString(d.m_Name), "");
    } else if (d.m_Kind == 'i') {
      // Starts at -1, which no row expects, so a getter that leaves the value alone is noticed.
      int value = -1;
      EXPECT_TRUE(button->GetValueInt(d.m_Name, value));
      EXPECT_EQ(value, d.m_Value);
    } else if (d.m_Kind == 'f') {
      EXPECT_EQ(button->GetValueFloat(d.m_Name), 0.0f);
    } else {
      services::cl_Vector3 rgb;
      EXPECT_TRUE(drawcore::cl_VectorProperty::GetValueVector(*button, d.m_Name, rgb));
      EXPECT_EQ(rgb.x, 255.0f);
      EXPECT_EQ(rgb.z, 255.0f);
    }
  }
}

TEST_F(ButtonTest, ColourPropertiesTruncateAndKeepTheAlphaAndCaptionFadesFollowTheirColour) {
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(0, 0, 40, 20));
  // An alpha of 77 differs from the default of 255, so the colour property below would be caught
  // if it reset the alpha.
  button->SetReleasedColor(cl_WinColor(1, 2, 3, 77));
  drawcore::cl_VectorProperty::SetValueVector(*button, "RCOLOR",
                                              services::cl_Vector3(12.9f, 200.5f, -3.7f));
  EXPECT_EQ(button->GetColor(EN_BUTTON_RELEASED), cl_WinColor(12, 200, -3, 77));
  // The button is in its released state, so the new released colour reaches the face without any
  // event.
  EXPECT_EQ(button->GetButton()->GetColor(), cl_WinColor(12, 200, -3, 77));
  // The alpha property is the counterpart of the colour property: it changes the fourth channel
  // and leaves the three others at 255.
  button->SetValueInt("PCOLOR_A", 10);
  EXPECT_EQ(button->GetColor(EN_BUTTON_PRESSED), cl_WinColor(255, 255, 255, 10));
  // Far outside a short, a channel is held at its end.
  drawcore::cl_VectorProperty::SetValueVector(*button, "COCOLOR",
                                              services::cl_Vector3(1e9f, -1e9f, 0.0f));
  // 32767 and -32768 are the ends of a 16-bit signed number; the alpha stays at its default.
  EXPECT_EQ(button->GetColor(EN_BUTTON_CURSOROVER), cl_WinColor(32767, -32768, 0, 255));

  drawcore::cl_VectorProperty::SetValueVector(*button, "COCAPTION_COLOR",
                                              services::cl_Vector3(10, 20, 30));
  EXPECT_EQ(button->GetCaptionColor(cl_WinButton::EN_CAPTION_CURSOROVER),
            cl_WinColor(10, 20, 30, 255));
  EXPECT_EQ(button->GetCaptionFade(cl_WinButton::EN_CAPTION_CURSOROVER), 0.0f);
  // A new button has this reaction off. Giving a caption state its colour is what switches it on.
  EXPECT_TRUE(button->GetCursorOverListener()->GetCaptionReaction());
  // Colour and fade share one setting but are written singly: the colour left the fade at 0, and
  // the fade now leaves the colour as it was.
  button->SetValueFloat("COCAPTION_FADE", 0.3f);
  EXPECT_FLOAT_EQ(button->GetCaptionFade(cl_WinButton::EN_CAPTION_CURSOROVER), 0.3f);
  EXPECT_EQ(button->GetCaptionColor(cl_WinButton::EN_CAPTION_CURSOROVER),
            cl_WinColor(10, 20, 30, 255));

  drawcore::cl_VectorProperty::SetValueVector(*button, "FCAPTION_COLOR",
                                              services::cl_Vector3(4, 5, 6));
  button->SetValueInt("FCAPTION_COLOR_A", 99);
  EXPECT_EQ(button->GetCaptionColor(cl_WinButton::EN_CAPTION_FOCUS), cl_WinColor(4, 5, 6, 99));
  // The focus colour switches on the focus listener's own reaction, which is separate from the
  // cursor listener's.
  EXPECT_TRUE(button->GetFocusListener()->GetCaptionReaction());
}

TEST_F(ButtonTest, FlagAndStatePropertiesApplyTheirValues) {
  cl_SmartPointer<cl_TestButton> button = MakeButton();
  // As a flag, the property counts as set for values above zero: -1 gives false, 3 gives true.
  button->SetValueInt("REMAINPRESSED", -1);
  EXPECT_FALSE(button->GetRemainPressed());
  button->SetValueInt("REMAINPRESSED", 3);
  EXPECT_TRUE(button->GetRemainPressed());
  // Back to a plain face, since a toggle would treat the state requests below differently.
  button->SetValueInt("REMAINPRESSED", 0);

  button->SetValueInt("PLAY_SOUND", 2);
  EXPECT_TRUE(button->PlaySounds());
  // The flag reads back as 1 and not as the 2 that was written.
  EXPECT_EQ(button->GetValueInt("PLAY_SOUND"), 1);

  button->SetPressedTexture("Hud/Wide.tga");
  // Just the pressed state gets this placement, so the caption can move only when the state
  // property is applied.
  button->SetPressedCaptionAlignment(EN_ALIGN_RIGHT, EN_ALIGN_TOP);
  button->SetCaption("Go");
  button->SetValueInt("STATE", 1);
  EXPECT_EQ(button->GetButtonState(), EN_BUTTON_PRESSED);
  EXPECT_EQ(Shown(*button->GetButton()), "64x32");
  // Right of a face 40 wide, after the spacing of 5, the caption starts at 45.
  EXPECT_EQ(button->GetCaption()->GetPosition().GetX(), 40 + 5);  // placed by the pressed pair
  // 7 is outside the states and brings the button up again.
  button->SetValueInt("STATE", 7);
  EXPECT_EQ(button->GetButtonState(), EN_BUTTON_RELEASED);

  button->SetValueInt("TEXTURE_MODE", EN_TEXTUREMODE_REPEAT);
  // A single property sets the mode for the face's textures of several states, here checked for
  // pressed and cursor-over.
  EXPECT_EQ(button->GetButton()->GetPressedTextureMode(), EN_TEXTUREMODE_REPEAT);
  EXPECT_EQ(button->GetButton()->GetCursorOverTextureMode(), EN_TEXTUREMODE_REPEAT);
}

TEST_F(ButtonTest, LayoutRecordsOfEachVersionAndTheCaptionResolvedOnlyWhenLoaded) {
  // Brackets every text it resolves.
  class cl_Brackets : public i_TextSystemParser {
   public:
    cl_SmartPointer<i_TextObject> ParseText(kernel::cl_UnicodeString& text, bool, bool, bool,
                                            std::vector<services::cl_Variant>&) override {
      // The text is changed in place, so a text that were resolved twice would carry two pairs of
      // brackets.
      text.Insert(0, u"[");
      text += "]";
      return nullptr;
    }
  };
  cl_SmartPointer<cl_TestButton> button = MakeButton();
  button->SetSpaceing(7);
  // This also switches the caption reaction on, which the loaded button must show again further
  // down.
  button->SetCaptionPressedColor(cl_WinColor(1, 2, 3, 4), 0.5f);
  button->SetValueString("CAPTION", "OK_LABEL");
  // The caption's own record keeps the width; only the button's tells it to wrap.
  button->GetCaption()->SetFixedWidth(30);
  cl_TextSystem::GetInstance()->SetParser(new cl_Brackets());

  // Version 1 stands for records without the caption's line feed, version 2 for those that carry
  // it. The other values must survive in both.
  for (unsigned version : {1u, 2u}) {
    SCOPED_TRACE(version);
    cl_SmartPointer<cl_WinButton> loaded = RoundTrip(*button, version);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetSpaceing(), 7);
    EXPECT_EQ(loaded->GetCaptionColor(cl_WinButton::EN_CAPTION_PRESSED), cl_WinColor(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(loaded->GetCaptionFade(cl_WinButton::EN_CAPTION_PRESSED), 0.5f);
    EXPECT_TRUE(loaded->GetCursorOverListener()->GetCaptionReaction());
    ASSERT_TRUE(loaded->GetCaption());
    // The line feed comes back from version 2 on. In a version 1 record the fixed width alone does
    // not make the caption wrap.
    EXPECT_EQ(loaded->GetCaption()->UsesLineFeed(), version >= 2);
    // Exactly one pair of brackets: the caption is resolved once while loading. Setting the
    // caption property on the loaded button afterwards takes the text as it is.
    EXPECT_EQ(loaded->GetCaption()->GetText(), kernel::cl_UnicodeString("[OK_LABEL]"));
    loaded->SetValueString("CAPTION", "LATER");
    EXPECT_EQ(loaded->GetCaption()->GetText(), kernel::cl_UnicodeString("LATER"));
  }
  // The text system is shared by the whole process, so the parser is taken out before other tests
  // set their captions.
  cl_TextSystem::GetInstance()->SetParser(nullptr);
}

// ---- caption placement ----

TEST_F(ButtonTest, CaptionPositionsPlaceCaptionAndFace) {
  // The caption "Go" is 16 × 12 in the test font; the face 40 × 20.
  struct st_Case {
    // Position, then the rectangles of caption and face inside the button, each as x, y, width and
    // height.
    int m_Position;
    cl_WinCoordinates m_Caption;
    cl_WinCoordinates m_Face;
  } const cases[] = {
      {EN_ALIGN_LEFT, {0, 0, 16, 20}, {21, 0, 40, 20}},
      {EN_ALIGN_RIGHT, {45, 0, 16, 20}, {0, 0, 40, 20}},
      {EN_ALIGN_TOP, {0, 0, 40, 12}, {0, 17, 40, 20}},
      {EN_ALIGN_BOTTOM, {0, 25, 40, 12}, {0, 0, 40, 20}},
      {EN_ALIGN_CENTER, {0, 0, 40, 20}, {0, 0, 40, 20}},
      // Centred at its own size; (20 - 12) / 2 = 4 and (40 - 16) / 2 = 12.
      {EN_ALIGN_BOTH, {12, 4, 16, 12}, {0, 0, 40, 20}},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.m_Position);
    cl_SmartPointer<cl_TestButton> button = MakeButton();
    // Beside the face the caption takes the face's height of 20, above or below it the width of
    // 40. The spacing of 5 separates them: on the left the face moves to 16 + 5 = 21, on top to 12
    // + 5 = 17, and at the bottom the caption starts at 20 + 5 = 25.
    button->SetReleasedCaptionAlignment(static_cast<EN_2DC_ALIGNMENT>(c.m_Position), EN_ALIGN_LEFT);
    button->SetCaption("Go");
    EXPECT_EQ(button->GetCaption()->GetPosition(), c.m_Caption);
    EXPECT_EQ(button->GetButton()->GetPosition(), c.m_Face);
  }
  // An odd difference rounds towards minus infinity: a 19-wide caption over a 16-wide face.
  cl_SmartPointer<cl_TestButton> narrow = MakeButton(16, 12);
  narrow->SetReleasedCaptionAlignment(EN_ALIGN_BOTH, EN_ALIGN_LEFT);
  narrow->SetCaption("Go");
  // Keeps the caption at the size given by hand; otherwise it could go back to the size of its
  // text.
  narrow->GetCaption()->SetResizeAtChange(false);
  narrow->GetCaption()->SetSize(19, 15);
  // The size was set on the caption itself, behind the button's back, so the placement is asked
  // for explicitly.
  narrow->CalcCaptionPosition();
  // (16 - 19) / 2 is -1.5 and becomes -2, where integer division in C++ would give -1. The height
  // gives the same, (12 - 15) / 2.
  EXPECT_EQ(narrow->GetCaption()->GetPosition().GetX(), -2);
  EXPECT_EQ(narrow->GetCaption()->GetPosition().GetY(), -2);
  // The same text again changes nothing.
  narrow->GetCaption()->SetPosition(3, 3, -1, -1);
  narrow->SetCaption("Go");
  // A new placement would have moved the caption from 3 back to -2.
  EXPECT_EQ(narrow->GetCaption()->GetPosition().GetX(), 3);
}

TEST_F(ButtonTest, FittingGrowsAroundFaceAndCaptionAndNeverShrinks) {
  cl_SmartPointer<cl_TestButton> button = MakeButton(10, 10);
  button->SetValueInt("BRESIZE", 1);
  button->SetReleasedCaptionAlignment(EN_ALIGN_RIGHT, EN_ALIGN_TOP);
  button->SetCaption("Go");  // 10 + 5 + 16 wide; beside the face the caption takes its height
  // The button was 10 wide and grew to 10 + 5 + 16 = 31 to hold face, spacing and caption.
  EXPECT_EQ(button->GetPosition().GetWidth(), 31);
  // "Go" is 12 high by itself. Since the caption takes the face's height of 10, the button has no
  // reason to grow downwards.
  EXPECT_EQ(button->GetPosition().GetHeight(), 10);

  cl_SmartPointer<cl_TestButton> big = MakeButton(100, 50);
  big->SetValueInt("BRESIZE", 1);
  big->SetCaption("Go");
  // The fitting is run once more by hand, through the operation that the test class opens; the 100
  // by 50 button must keep its size.
  big->Resize();
  EXPECT_EQ(big->GetPosition().GetWidth(), 100);
  EXPECT_EQ(big->GetPosition().GetHeight(), 50);
  // Over the face, the caption is never smaller than it.
  EXPECT_GE(big->GetCaption()->GetPosition().GetWidth(), 100);
}

// ---- listeners and sounds ----

class ButtonSoundTest : public ButtonTest {
 protected:
  // The sample files are written before the engine starts and the channel is made after it. The
  // base class comes first, because it provides the folder they lie in.
  void SetUp() override {
    ButtonTest::SetUp();
    namespace fx = platform::audio::fixtures;
    std::filesystem::create_directories(m_Root / "sfx");
    for (char const* name : {"press.wav", "release.wav", "in.wav", "out.wav"})
      ASSERT_TRUE(fx::WriteFile((m_Root / "sfx" / name).string(),
                                fx::MakeWav(1, 44100, 16, fx::Sine(1, 44100, 0.1, 440.0, 0.5))));
    m_pFMod = drawcore::cl_FModSoundEngine::GetInstance();
    // The null output is chosen before Init, so the tests need no sound device.
    m_pFMod->SetOutput("null");
    m_pEngine = drawcore::cl_SoundEngine::GetInstance();
    ASSERT_TRUE(m_pEngine->Init("", "sfx", "music", 44100, 16, 1.0f));
    // Buttons play on the channel named c2, so it has to exist before a sound is started.
    ASSERT_TRUE(m_pEngine->CreateSoundChannelCS("c2"));
  }
  void TearDown() override {
    // The engine is closed before the base class takes down what it set up.
    m_pEngine->Close();
    ButtonTest::TearDown();
  }
  // Every sample started since the last call: name, channel and volume.
  std::vector<std::string> Played() {
    std::vector<std::string> out;
    // Begins at the first sample not reported yet, so each call returns what was started since the
    // one before it.
    for (int index = m_Seen; index < m_pFMod->GetSampleCount(); ++index) {
      auto* sample = ::yarvo::DynamicCast<drawcore::cl_FModSample>(m_pFMod->GetSampleAt(index));
      kernel::cl_String file, channel;
      sample->GetFileName(file);
      // A sample without a channel leaves the name empty and still appears in the list.
      if (sample->GetChannel()) sample->GetChannel()->GetChannelName(channel);
      char volume[16];
      // Two decimals turn the float into text that can be compared exactly, for example 0.4 into
      // "0.40".
      std::snprintf(volume, sizeof volume, "%.2f", sample->GetVolume());
      out.push_back(std::string(file.GetBuffer()) + " " + channel.GetBuffer() + " " + volume);
    }
    m_Seen = m_pFMod->GetSampleCount();
    return out;
  }

  drawcore::cl_FModSoundEngine* m_pFMod = nullptr;
  drawcore::cl_SoundEngine* m_pEngine = nullptr;
  // The number of samples already reported; Played moves it forward.
  int m_Seen = 0;
};

TEST_F(ButtonSoundTest, SoundsPlayOnChannelC2OnlyWithPlaySoundsOnAndOnlyForTheClickInput) {
  cl_SmartPointer<cl_TestButton> button = MakeButton();
  button->SetPressedSound("press.wav");
  button->SetReleasedSound("release.wav");
  button->SetCursorMoveInSound("in.wav");
  button->SetValueString("CURSORMOVEOUT_SOUND", "out.wav");
  EXPECT_STREQ(button->GetValueString("PRESSED_SOUND"), "press.wav");
  cl_WinButton::cl_CursorOverListener* listener = button->GetCursorOverListener();

  // With the sounds off, the names are set and the events arrive, but no sample may be created.
  listener->WM_CursorMoveIn(5, 5);
  listener->WM_ButtonPressed(5, 5, kMouse, kLeft);
  EXPECT_TRUE(Played().empty());  // play sounds off

  button->SetPlaySounds(true);
  listener->WM_CursorMoveIn(5, 5);
  listener->WM_ButtonPressed(5, 5, kMouse, kLeft);
  listener->WM_ButtonReleased(5, 5, kMouse, kLeft);
  listener->WM_CursorMoveOut(50, 50);
  // The order is that of the events. The press is played at a volume of 0.40, the three others at
  // full volume.
  EXPECT_EQ(Played(), (std::vector<std::string>{"in.wav c2 1.00", "press.wav c2 0.40",
                                                "release.wav c2 1.00", "out.wav c2 1.00"}));
  // A right click plays nothing and leaves the face alone.
  listener->WM_ButtonPressed(5, 5, kMouse, kRight);
  EXPECT_TRUE(Played().empty());
  // The cursor had moved out, so the face was released before the right click and must be so after
  // it.
  EXPECT_EQ(button->GetButtonState(), EN_BUTTON_RELEASED);
  // A name that leaves the sample folder is not played.
  button->SetPressedSound("../secret.wav");
  // The file press.wav does lie in the sample folder. Given with a leading slash, as in the second
  // name, it stays silent as well as the one that climbs out with two dots.
  listener->WM_ButtonPressed(5, 5, kMouse, kLeft);
  button->SetPressedSound("/sfx/press.wav");
  listener->WM_ButtonPressed(5, 5, kMouse, kLeft);
  EXPECT_TRUE(Played().empty());
}

TEST_F(ButtonTest, AUserListenerTakesTheClicksAndTheFaceOnlyFollowsTheCursor) {
  std::vector<std::string> log;
  cl_SmartPointer<cl_TestButton> button = MakeButton();
  button->SetActionEventListener(new cl_Recorder(log), true);
  cl_WinButton::cl_CursorOverListener* listener = button->GetCursorOverListener();
  ASSERT_TRUE(listener->GetUserListener());
  // The user listener is tied to the face, not to the button around it.
  EXPECT_EQ(listener->GetUserListener()->GetWindow(), button->GetButton());

  // The answer true is the recorder's own, passed through. The face stays released because the
  // click was handed on instead of being carried out.
  EXPECT_TRUE(listener->WM_ButtonPressed(5, 5, kMouse, kLeft));
  EXPECT_EQ(button->GetButtonState(), EN_BUTTON_RELEASED);
  listener->WM_CursorMoveIn(5, 5);
  EXPECT_EQ(button->GetButtonState(), EN_BUTTON_CURSOROVER);
  EXPECT_TRUE(listener->WM_ButtonPressed(5, 5, kMouse, kRight));  // still reaches the user listener
  EXPECT_TRUE(listener->WM_KeyDown(7));
  // The cursor's move is missing from the log since the recorder does not override that event; it
  // changed the face alone.
  EXPECT_EQ(log, (std::vector<std::string>{"pressed " + std::to_string(kLeft),
                                           "pressed " + std::to_string(kRight), "key 7"}));

  // Without one, the face follows press and release; a double click on a toggle answers true.
  cl_SmartPointer<cl_TestButton> plain = MakeButton();
  cl_WinButton::cl_CursorOverListener* own = plain->GetCursorOverListener();
  // Without a user listener the press works the face and the answer is false.
  EXPECT_FALSE(own->WM_ButtonPressed(5, 5, kMouse, kLeft));
  EXPECT_EQ(plain->GetButtonState(), EN_BUTTON_PRESSED);
  own->WM_ButtonReleased(5, 5, kMouse, kLeft);
  // The release at (5, 5) falls on the face, so it ends in cursor-over and not in released.
  EXPECT_EQ(plain->GetButtonState(), EN_BUTTON_CURSOROVER);
  plain->SetRemainPressed(true);
  EXPECT_TRUE(own->WM_Doubleklick(5, 5, kMouse, kLeft));
  // The double click is answered but does not change the toggle's state.
  EXPECT_EQ(plain->GetButtonState(), EN_BUTTON_CURSOROVER);
}

TEST_F(ButtonTest, CaptionColoursFollowTheEventsAtOnceOrByAFade) {
  cl_SmartPointer<cl_TestButton> button = MakeButton();
  button->SetCaption("Go");
  cl_WinButton::cl_CursorOverListener* listener = button->GetCursorOverListener();
  // A plain pointer into the button, valid as long as the button keeps this caption.
  cl_WinLabel* caption = button->GetCaption();
  // No per-state colour set yet: the caption keeps its colour.
  button->SetCaptionColor(cl_WinColor(1, 1, 1, 255), 0.0f);
  listener->WM_CursorMoveIn(5, 5);
  // Setting the caption's ordinary colour does not switch the reaction on, so the cursor's move
  // leaves the colour alone.
  EXPECT_EQ(caption->GetFontColor(), cl_WinColor(1, 1, 1, 255));

  button->SetCaptionCursorOverColor(cl_WinColor(2, 2, 2, 255), 0.0f);
  // One state with a fade and one without let the two ways of changing colour be told apart by
  // whether the caption has an effect.
  button->SetCaptionPressedColor(cl_WinColor(3, 3, 3, 255), 0.5f);
  listener->WM_CursorMoveIn(5, 5);
  EXPECT_EQ(caption->GetFontColor(), cl_WinColor(2, 2, 2, 255));
  listener->WM_ButtonPressed(5, 5, kMouse, kLeft);
  // A fade of half a second runs as an effect on the caption, so the colour is not checked yet;
  // the effect's presence is.
  ASSERT_TRUE(caption->GetEffect());
  EXPECT_TRUE(caption->HasRunningEffect());
  // A fade time of 0 removes the running fade and sets the colour at once.
  listener->WM_ButtonReleased(5, 5, kMouse, kLeft);
  // The release falls inside the face and therefore asks for the cursor-over colour, whose fade is
  // 0.
  EXPECT_FALSE(caption->GetEffect());
  EXPECT_EQ(caption->GetFontColor(), cl_WinColor(2, 2, 2, 255));
  // A click by the program leaves the caption's colour alone.
  listener->WM_CursorMoveOut(50, 50);
  // A coloured press would have left the half-second fade running on the caption, so the missing
  // effect shows that the click passed it by. The reaction is still on afterwards.
  button->PressButton(-1, -1);
  EXPECT_FALSE(caption->GetEffect());
  EXPECT_TRUE(listener->GetCaptionReaction());
}

TEST_F(ButtonTest, TheFocusListenerBringsTheCaptionForwardAndColoursItOnlyWithAFocusColour) {
  cl_SmartPointer<cl_TestButton> button = MakeButton();
  button->SetCaption("Go");
  cl_WinButton::cl_ButtonFocusListener* focus = button->GetFocusListener();
  cl_WinLabel* caption = button->GetCaption();
  ASSERT_TRUE(focus && caption);
  // Three different colours, so that each check shows which state's colour was chosen.
  cl_WinColor const released(1, 1, 1, 255), over(2, 2, 2, 255), focused(4, 4, 4, 255);
  button->SetCaptionColor(released, 0.0f);
  button->SetCaptionCursorOverColor(over, 0.0f);
  int place = -1;
  // The caption comes to the front of the button's children; without a focus colour set, its
  // colour stays.
  ASSERT_TRUE(button->ChangeZOrder(*caption, EN_ZORDER_BACK, 0));
  ASSERT_TRUE(button->GetZOrderValue(caption, place));
  // Place 0 is the front. The caption is sent back first, since it might otherwise have been in
  // front already and the move would prove nothing.
  EXPECT_GT(place, 0);
  focus->WM_GotFocus();
  ASSERT_TRUE(button->GetZOrderValue(caption, place));
  EXPECT_EQ(place, 0);
  EXPECT_EQ(caption->GetFontColor(), released);

  button->SetCaptionHasFocusColor(focused, 0.0f);
  focus->WM_GotFocus();
  EXPECT_EQ(caption->GetFontColor(), focused);
  focus->WM_LostFocus();
  // The face is in its released state, and that decides the colour the caption returns to.
  EXPECT_EQ(caption->GetFontColor(), released);
  // Under the cursor the cursor-over colour wins, gaining and losing the focus alike.
  button->GetCursorOverListener()->WM_CursorMoveIn(5, 5);
  // The next two checks depend on this state, so a wrong one ends the test here.
  ASSERT_EQ(button->GetButtonState(), EN_BUTTON_CURSOROVER);
  focus->WM_GotFocus();
  EXPECT_EQ(caption->GetFontColor(), over);
  // Put back by hand, so that the cursor-over colour found afterwards must have been set by losing
  // the focus and not left from gaining it.
  caption->SetFontColor(released);
  focus->WM_LostFocus();
  EXPECT_EQ(caption->GetFontColor(), over);
  // Hidden, the button goes back to its released colour.
  button->Hide();
  focus->WM_LostFocus();
  // The cursor had not been moved out, yet the released colour is chosen: being hidden outweighs
  // the cursor.
  EXPECT_EQ(caption->GetFontColor(), released);
}

// ---- a button in a panel ----

TEST_F(ButtonTest, APanelButtonShowsItsStateTexturesUnderMouseInput) {
  cl_SmartPointer<cl_WinContainer> panel(new cl_WinContainer(0, 0, 200, 100));
  panel->Show();
  m_pManager->Register(*panel, 0, 0);
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(20, 20, 32, 32));
  button->Show();
  panel->Register(*button, 0, 1, true);
  // The three pictures differ in colour, red, blue and green in this order, so one pixel is enough
  // to tell the state.
  ASSERT_TRUE(button->SetReleasedTexture("Hud/Red.tga"));
  ASSERT_TRUE(button->SetCursorOverTexture("Hud/Blue.tga"));
  ASSERT_TRUE(button->SetPressedTexture("Hud/Wide.tga"));
  m_pManager->ShowInputCursor();
  cl_SmartPointer<shell::cl_Device> mouse(new shell::cl_Device());
  mouse->SetDeviceClass(kMouse);
  // Builds the event that the manager would otherwise get from a device. A movement carries the
  // input class 0, a press or release the left button.
  auto event = [&](shell::EN_DEVICE_EVENTTYPE type, int x, int y) {
    cl_SmartPointer<shell::cl_DeviceInput> data(new shell::cl_DeviceInput());
    data->SetInputClass(type == shell::EN_DEVICE_MOVEMENT ? 0 : kLeft);
    cl_SmartPointer<cl_InputEvent> made(new cl_InputEvent(nullptr, mouse, data, type));
    // The cursor's place is written into the event itself, so the test does not depend on a real
    // mouse.
    made->m_CursorKnown = true, made->m_CursorX = x, made->m_CursorY = y;
    return made;
  };
  // The button covers 20 to 51 both ways. The pixel lies within it, 15 below the point where the
  // mouse clicks.
  auto centre = [&]() { return Pixel(30, 45); };

  Frame();
  EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0}));
  m_pManager->NotifyMove(event(shell::EN_DEVICE_MOVEMENT, 30, 30));
  Frame();
  EXPECT_EQ(centre(), (std::array<int, 3>{0, 0, 255}));
  m_pManager->NotifyButtonPress(event(shell::EN_DEVICE_BUTTONPRESSED, 30, 30));
  Frame();
  EXPECT_EQ(centre(), (std::array<int, 3>{0, 255, 0}));
  m_pManager->NotifyButtonRelease(event(shell::EN_DEVICE_BUTTONRELEASED, 30, 30));
  Frame();
  // The mouse is still over the button, so the release leads to the blue cursor-over picture and
  // not to the red one.
  EXPECT_EQ(centre(), (std::array<int, 3>{0, 0, 255}));
  // This point is inside the panel but outside the button, so the button must notice that the
  // cursor left it.
  m_pManager->NotifyMove(event(shell::EN_DEVICE_MOVEMENT, 150, 80));
  Frame();
  EXPECT_EQ(centre(), (std::array<int, 3>{255, 0, 0}));
}

// A loaded button keeps its face in the tab ring: the box can let go of all its windows.
TEST_F(ButtonTest, ALoadedButtonInABoxGoesCleanlyWithItsBox) {
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 200, 100));
  cl_SmartPointer<cl_Window> plain(new cl_Window(60, 5, 20, 20));
  // The plain window gets the tab position 1 and the button 2, so the button, with its face behind
  // it, comes last before the ring closes.
  box->Register(*plain, 1, 1, true);
  cl_SmartPointer<cl_WinButton> button(new cl_WinButton(100, 5, 40, 20));
  box->Register(*button, 2, 1, true);
  services::cl_MemStream memory;
  {
    kernel::cl_SerializeStream out;
    out.AddSerializeable(*box);
    ASSERT_TRUE(out.Save(memory));
  }
  memory.Seek(0);
  kernel::cl_SerializeStream in;
  ASSERT_TRUE(in.Load(memory));
  // A plain pointer: the loaded box is reached through the stream `in`, which therefore stays in
  // scope to the end of the test.
  auto* loaded = ::yarvo::DynamicCast<cl_WinContainer>(in.GetSerializeable(0));
  ASSERT_TRUE(loaded);
  // The ring runs box, window, button, face and back: the button's stretch is whole.
  cl_Window* button2 = loaded->GetWindowAt(0);
  // The window at place 0 is the button, although it was registered after the plain window.
  ASSERT_TRUE(::yarvo::DynamicCast<cl_WinButton>(button2));
  cl_WinSimpleButton* face = ::yarvo::DynamicCast<cl_WinButton>(button2)->GetButton();
  // The face is a child of the button but has its own place in the ring, directly after it. Both
  // directions are checked where the ring closes, because a link that skipped the face would leave
  // the box joined to the wrong window when it lets go of its children.
  EXPECT_EQ(button2->GetNextTabWindow(), face);
  EXPECT_EQ(face->GetNextTabWindow(), loaded);
  EXPECT_EQ(loaded->GetPrevTabWindow(), face);
}

}  // namespace
}  // namespace guitest
