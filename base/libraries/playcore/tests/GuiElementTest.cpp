// GUI elements: setters mark their change kind and queue the element once, rotation wraps,
// the layout record and its older versions, clones, and style files.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GuiFixture.h"
#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

using namespace guitest;

namespace {

using Elements = GuiFixture;

TEST_F(Elements, RotationWrapsIntoOneTurn) {
  struct st_Case {
    float in;
    float stored;
  } const cases[] = {{-360, 360}, {725, 5}, {360, 360}, {720, 0}, {-30, 330}};
  // Both 0 and 360 can be stored: 360 stays, and -360 becomes 360, but 720 comes down to 0. 725
  // loses two turns and leaves 5, and -30 gains one for 330.
  for (st_Case const& c : cases) {
    cl_Sprite sprite;
    sprite.SetRotation(c.in, false);
    EXPECT_FLOAT_EQ(sprite.GetRotation(), c.stored) << c.in;
    // The property must give the wrapped value too, not the one passed in.
    EXPECT_FLOAT_EQ(sprite.GetValueFloat(i_2DObject::ms_pROTATION), c.stored) << c.in;
  }
  // The current value again forces no calculation.
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  sprite->SetRotation(30, false);
  m_pManager->Draw();
  // Draw has settled the first rotation, so there is nothing left to calculate. Without this the
  // check after the repeated call would prove nothing.
  ASSERT_FALSE(sprite->Calculate());
  sprite->SetRotation(30, false);
  EXPECT_FALSE(sprite->Calculate());
  EXPECT_EQ(m_pManager->GetCalculateCount(), 0u);
}

TEST_F(Elements, SetPositionWithMinusOneKeepsTheSize) {
  cl_Sprite sprite(1, 2, 30, 40);
  // -1 means "leave as it is" for width and height only; x and y are taken as given.
  sprite.SetPosition(5, 6, -1, -1);
  EXPECT_EQ(sprite.GetPosition(), cl_WinCoordinates(5, 6, 30, 40));
  sprite.Move(1, 1);
  EXPECT_EQ(sprite.GetPosition(), cl_WinCoordinates(6, 7, 30, 40));
  // Writing the property changes x alone and goes through to the same stored position.
  sprite.SetValueInt(i_2DObject::ms_pABS_X, 50);
  EXPECT_EQ(sprite.GetPosition(), cl_WinCoordinates(50, 7, 30, 40));
}

// Each setter marks its own kind and queues the element once, however many changes follow.
TEST_F(Elements, EachSetterMarksItsChangeAndQueuesOnce) {
  struct st_Case {
    char const* what;
    std::function<void(cl_Sprite&)> set;
    EN_2DOBJECT_CHANGES kind;
  } const cases[] = {
      {"Hide", [](cl_Sprite& s) { s.Hide(); }, EN_CHANGE_VISIBILITY},
      {"SetColor", [](cl_Sprite& s) { s.SetColor(1, 2, 3, 4); }, EN_CHANGE_COLOR},
      {"SetAlpha", [](cl_Sprite& s) { s.SetAlpha(7, false); }, EN_CHANGE_ALPHA},
      {"AddToAlpha", [](cl_Sprite& s) { s.AddToAlpha(-7, false); }, EN_CHANGE_ALPHA},
      {"SetRotation", [](cl_Sprite& s) { s.SetRotation(45, false); }, EN_CHANGE_POSITION},
      {"SetPosition size", [](cl_Sprite& s) { s.SetPosition(0, 0, 11, -1); }, EN_CHANGE_SIZE},
      {"SetBackgroundTextureMode",
       [](cl_Sprite& s) { s.SetBackgroundTextureMode(EN_TEXTUREMODE_REPEAT); }, EN_CHANGE_TEXTURE},
      {"SetAlphaMask", [](cl_Sprite& s) { s.SetAlphaMask("mask.tga", nullptr); },
       EN_CHANGE_ALPHAMASK},
      {"SetFiltermode",
       [](cl_Sprite& s) { s.SetFiltermode(drawcore::i_ScreenTexture::EN_FILTER_POINT); },
       EN_CHANGE_FILTERMODE},
  };
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
    // Registering the new element leaves work behind; this frame clears it, so the marks and the
    // count below come from the setter alone.
    m_pManager->Draw();
    ASSERT_FALSE(sprite->IsQueued()) << c.what;
    // Taken after the frame, so the expected growth is exactly 1.
    std::size_t const before = m_pManager->GetUpdateCount();
    c.set(*sprite);
    EXPECT_TRUE(sprite->HasPolyChange(c.kind)) << c.what;
    EXPECT_TRUE(sprite->IsQueued()) << c.what;
    c.set(*sprite);
    // A different setter on an element that is already queued adds another mark but no second
    // entry.
    sprite->SetColor(9, 9, 9, 9);
    EXPECT_EQ(m_pManager->GetUpdateCount(), before + 1) << c.what << ": queued once";
    m_pManager->Unregister(*sprite, false);
  }
  // Without rendering nothing is marked or queued.
  cl_Sprite idle(0, 0, 5, 5);
  idle.SetColor(1, 2, 3, 4);
  EXPECT_FALSE(idle.HasPolyChange(EN_CHANGE_COLOR));
  EXPECT_FALSE(idle.IsQueued());
}

// A record of class version 1 has no clipping flag: a loaded element keeps clipping on.
TEST_F(Elements, AVersionOneRecordKeepsClippingOn) {
  auto roundTrip = [](unsigned version) {
    cl_SmartPointer<cl_Sprite> sprite(new cl_Sprite(3, 4, 5, 6));
    sprite->UseClipping(false);
    // The version is a static value shared by all elements, so it is changed only for the save and
    // put back before anything is loaded. The reader must then take the old version from the
    // record itself.
    unsigned const current = i_2DObject::m_cs.m_ClassVersion;
    i_2DObject::m_cs.m_ClassVersion = version;
    services::cl_MemStream memory;
    kernel::cl_SerializeStream out;
    out.AddSerializeable(*sprite);
    EXPECT_TRUE(out.Save(memory));
    i_2DObject::m_cs.m_ClassVersion = current;
    // Reading starts where writing did; without the rewind the stream would stand at its end.
    memory.Seek(0);
    kernel::cl_SerializeStream in;
    EXPECT_TRUE(in.Load(memory));
    auto* loaded = ::yarvo::DynamicCast<cl_Sprite>(in.GetSerializeable(0));
    // EXPECT and a plain return are used because ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_NE(loaded, nullptr);
    if (!loaded) return std::make_pair(false, cl_WinCoordinates());
    return std::make_pair(loaded->GetUseClipping(), loaded->GetPosition());
  };
  auto const v1 = roundTrip(1);
  // True although the source had clipping off: the old record cannot carry the flag, so the loaded
  // element keeps its default.
  EXPECT_TRUE(v1.first);
  // The position shows that the rest of the old record is still read in the right places.
  EXPECT_EQ(v1.second, cl_WinCoordinates(3, 4, 5, 6));
  // From version 2 the flag is in the record, so the false comes back.
  EXPECT_FALSE(roundTrip(2).first);
}

// The clone comes with the caller's reference: it lives until the caller lets go.
TEST_F(Elements, CloneIsHandedOutCounted) {
  cl_SmartPointer<cl_Sprite> source(new cl_Sprite(7, 8, 9, 10));
  source->SetColor(10, 20, 30, 40);
  source->Show();
  kernel::cl_Serializeable* made = source->Clone(true);
  ASSERT_NE(made, nullptr);
  // Exactly 1: the one reference belongs to the caller, and nothing else holds the clone.
  EXPECT_EQ(made->GetRefCnt(), 1);
  auto* clone = ::yarvo::DynamicCast<cl_Sprite>(made);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetPosition(), cl_WinCoordinates(7, 8, 9, 10));
  EXPECT_EQ(clone->GetColor(), cl_WinColor(10, 20, 30, 40));
  EXPECT_TRUE(clone->IsOwnVisible());
  // Gives up that one reference. clone points to the same object, so neither pointer may be used
  // afterwards.
  made->Release();
}

using Styles = GuiFixture;

// A style changes only what the element's class knows, through the element's own callbacks.
TEST_F(Styles, AStyleMovesOnlyWhatItHoldsAndSkipsUnknownProperties) {
  cl_SmartPointer<kernel::cl_PropertyHolder> style(new kernel::cl_PropertyHolder());
  style->SetValueInt("ABS_X", 77);
  style->SetValueString("CAPTION", "not a sprite's");
  WriteStyle("mover.gst", *style);
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(1, 2, 30, 40);
  // A property the sprite's class does not know is no failure; the style still counts as applied.
  EXPECT_TRUE(sprite->SetStyleByName("mover.gst"));
  // Only x comes from the style; y and the size, which it does not hold, stay.
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(77, 2, 30, 40));
  // The unknown property must not be added to the element either.
  EXPECT_EQ(sprite->GetProperty("CAPTION"), nullptr);
  // A name that holds the folder already, in any case, is read as it stands.
  sprite->SetPosition(0, 0, -1, -1);
  EXPECT_TRUE(sprite->SetStyleByName("GUI/Styles/mover.gst"));
  // x was put back to 0 just before, so the 77 can only come from this second load.
  EXPECT_EQ(sprite->GetPosition().GetX(), 77);
}

TEST_F(Styles, AMissingOrRefusedStyleChangesNothing) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(1, 2, 30, 40);
  sprite->SetValueString(i_2DObject::ms_pSTYLE_FILENAME, "missing.gst");
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(1, 2, 30, 40));
  // The name is kept in the property although no file was found and nothing else changed.
  EXPECT_STREQ(sprite->GetValueString(i_2DObject::ms_pSTYLE_FILENAME), "missing.gst");

  cl_SmartPointer<kernel::cl_PropertyHolder> outside(new kernel::cl_PropertyHolder());
  outside->SetValueInt("ABS_X", 5);
  services::cl_FileSerializeStream stream;
  stream.AddSerializeable(*outside);
  // The file is really written, so a name such as gui/styles/../../outside.gst that leads to it
  // has to be refused for its form, not for want of a file.
  ASSERT_TRUE(stream.Save("outside.gst"));
  // No name, steps to the parent folder, an absolute path, a drive letter, and backslashes. Two of
  // the names contain the style folder and still climb out of it.
  for (char const* name :
       {"", "../outside.gst", "/outside.gst", "C:outside.gst", "x/gui/styles/../../outside.gst",
        "gui/styles/../../outside.gst", "..\\outside.gst"}) {
    EXPECT_FALSE(sprite->SetStyleByName(name)) << name;
  }
  // A stream holding anything but property holders and properties is refused whole.
  cl_SmartPointer<cl_Sprite> other(new cl_Sprite(50, 50, 5, 5));
  services::cl_FileSerializeStream element;
  element.AddSerializeable(*other);
  // This one lies in the right folder under a good name, so only its content, a sprite, can be the
  // reason for the refusal.
  ASSERT_TRUE(element.Save("gui/styles/element.gst"));
  EXPECT_FALSE(sprite->SetStyleByName("element.gst"));
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(1, 2, 30, 40));
}

// A style that names itself ends instead of recursing without bound.
TEST_F(Styles, AStyleNamingItselfEnds) {
  cl_SmartPointer<kernel::cl_PropertyHolder> style(new kernel::cl_PropertyHolder());
  style->SetValueInt("ABS_Y", 9);
  // Applying this property asks for the same file again while it is still being applied.
  style->SetValueString("STYLE_FILENAME", "self.gst");
  WriteStyle("self.gst", *style);
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(1, 2, 30, 40);
  EXPECT_TRUE(sprite->SetStyleByName("self.gst"));
  // The values beside the reference to itself are applied all the same.
  EXPECT_EQ(sprite->GetPosition().GetY(), 9);
}

// Colour components from outside that no channel can hold end at the channel's limits.
TEST_F(Styles, ColourComponentsOutOfRangeAreHeldAtTheLimits) {
  cl_SmartPointer<kernel::cl_PropertyHolder> style(new kernel::cl_PropertyHolder());
  // One component far above, one that is not a number and one far below what a channel holds.
  drawcore::cl_VectorProperty::SetValueVector(*style, "COLOR",
                                              services::cl_Vector3(1e30f, std::nanf(""), -1e30f));
  WriteStyle("wild.gst", *style);
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(1, 2, 30, 40);
  EXPECT_TRUE(sprite->SetStyleByName("wild.gst"));
  // The channels are held to the signed 16-bit range, and not a number becomes 0. The vector has
  // only three components, so the alpha stays at 255.
  EXPECT_EQ(sprite->GetColor(), cl_WinColor(32767, 0, -32768, 255));
}

TEST_F(Styles, VisibilityPropertyShowsAndHides) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(1, 2, 30, 40);
  sprite->Hide();
  // Hide has queued the element; the frame clears that, so the next check sees only what the
  // property does.
  m_pManager->Draw();
  sprite->SetValueInt(i_2DObject::ms_pVISIBILITY, 0);
  EXPECT_FALSE(sprite->IsQueued()) << "hidden already: nothing to do";
  // Any value but 0 shows the element, here 2 instead of 1.
  sprite->SetValueInt(i_2DObject::ms_pVISIBILITY, 2);
  EXPECT_TRUE(sprite->IsOwnVisible());
}

}  // namespace

namespace {

// The data pack's styles, made by guidata at build time, load through the limited stream.
TEST(GeneratedStyles, TheDataPacksStylesApply) {
  // No fixture is used here: the test sets up the file system, resources, renderer and window
  // manager itself, each before the one that needs it.
  ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(
      ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR));
  ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false));
  platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
  drawcore::i_Renderer3D* renderer =
      drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
  ASSERT_TRUE(renderer);
  ASSERT_TRUE(renderer->Init(320, 240, 2, false, "1", 0));
  ASSERT_TRUE(cl_WindowManager::GetInstance()->Init(320, 240, renderer, true));
  {
    // The block lets go of the sprite, and with it its texture, before the managers are taken down
    // below.
    cl_SmartPointer<cl_Sprite> tip(new cl_Sprite(0, 0, 100, 40));
    EXPECT_TRUE(tip->SetStyleByName("tooltip.gst"));
    EXPECT_EQ(tip->GetColor(), cl_WinColor(250, 240, 210, 230));
    EXPECT_EQ(tip->GetBackgroundTextureMode(), EN_TEXTUREMODE_REPEAT);
    // Stops the test here if there is no texture, since the next check reads through its pointer.
    ASSERT_TRUE(tip->HasTexture());
    EXPECT_STREQ(tip->GetBackgroundTexture()->GetFilename().GetBuffer(),
                 "Hud/Backgrounds/Parchment.tga");
    EXPECT_FALSE(tip->GetUseClipping());
    // The second style goes over the first on the same element, so the white colour and the
    // clipping must come from its own values.
    EXPECT_TRUE(tip->SetStyleByName("default/sprite.gst"));
    EXPECT_EQ(tip->GetColor(), cl_WinColor(255, 255, 255, 255));
    EXPECT_TRUE(tip->GetUseClipping());
  }
  // Taken down in the reverse order of the set-up, the file system last.
  cl_WindowManager::ReleaseInstance();
  drawcore::i_Renderer3D::DestroyRenderer3D();
  services::cl_ResourceManager::DestroyInstance();
  services::cl_FileSystem::DestroyInstance();
}

}  // namespace

namespace {

using Windows = GuiFixture;

// Every window owns its title model; "TITLE" reaches it unchanged, "untitled" means none.
TEST_F(Windows, TheTitlePropertyFillsTheTitleModel) {
  struct st_Case {
    char const* title;
    char const* shown;
  } const cases[] = {{"Inventory", "Inventory"}, {"untitled", ""}, {"", ""}};
  for (st_Case const& c : cases) {
    cl_SmartPointer<cl_Window> window(new cl_Window(0, 0, 10, 10));
    window->SetValueString(cl_Window::ms_pTITLE, "before");
    // Written over "before", so an empty result shows that the old title was cleared, not that
    // none had been set.
    window->SetValueString(cl_Window::ms_pTITLE, c.title);
    EXPECT_TRUE(window->GetWindowTitle() == c.shown) << c.title;
  }
}

}  // namespace

namespace {

using EffectScripts = GuiFixture;

TEST_F(EffectScripts, NoNameOrNoScriptManagerStartsNothing) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  // An empty name is turned down before any script could be looked for.
  EXPECT_FALSE(sprite->StartEffectScript("", 1.0f));
  // The second case rests on no script manager being registered in the core, so that is checked
  // first.
  ASSERT_EQ(kernel::cl_Core::GetInstance()->FindNode("\\ScriptMgr"), nullptr);
  EXPECT_FALSE(sprite->StartEffectScript("Effects/Fade.lua", 1.0f));
  // Neither refused call may leave a half-started effect on the element.
  EXPECT_FALSE(sprite->HasRunningEffect());
}

}  // namespace
