// The game's text object: what FormatTextLabel does to a GUI label, and its record (round trip,
// the older layout, damaged counts).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "RecordStream.h"
#include "drawcore/Renderer3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OrvelTextObject.h"
#include "playcore/TextureManager.h"
#include "playcore/WinLabel.h"
#include "playcore/WindowManager.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/FileSystem.h"
#include "services/ResourceManager.h"

namespace {

using namespace yarvo;
using namespace yarvo::orvelgameobjects;
using playcore::cl_WinColor;
using playcore::cl_WinLabel;

// An uncompressed 32-bit picture of one colour.
void WriteTga(std::filesystem::path const& path, int width, int height) {
  std::filesystem::create_directories(path.parent_path());
  // The initialiser sets the first three bytes and the language zeroes the other fifteen, so just
  // the size, depth and descriptor fields need filling in below.
  unsigned char header[18] = {0, 0, 2};
  header[12] = static_cast<unsigned char>(width & 0xFF);
  header[13] = static_cast<unsigned char>(width >> 8);
  header[14] = static_cast<unsigned char>(height & 0xFF);
  header[15] = static_cast<unsigned char>(height >> 8);
  header[16] = 32;
  header[17] = 8;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<char const*>(header), sizeof(header));
  // Each pixel is four bytes, matching the depth of 32 bits in the header. Since they are all
  // alike, the order of the rows makes no difference.
  for (int i = 0; i < width * height; ++i) out.write("\x40\x80\xC0\xFF", 4);
}

// A headless GUI on the stand-in renderer with a 256 x 64 picture "Hud/Note.tga".
class TextObjectLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's
    // folders. Whatever an aborted run left under the same number is removed before the picture is
    // written.
    m_Root = std::filesystem::temp_directory_path() /
             ("orvelii-textobject-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_Root);
    WriteTga(m_Root / "textures/Hud/Note.tga", 256, 64);
    // Each step builds on the ones before: files, then resources, then the renderer, and last the
    // window manager, which is handed the renderer. An ASSERT that fails stops the chain, and the
    // test body is then skipped.
    ASSERT_TRUE(services::cl_FileSystem::GetInstance()->Init(m_Root.c_str(), m_Root.c_str(),
                                                             m_Root.c_str()));
    ASSERT_TRUE(services::cl_ResourceManager::GetInstance()->Init("", 1 << 20, 1 << 20, false));
    platform::renderer::InitLib(*kernel::cl_Core::GetInstance());
    m_pRenderer = drawcore::i_Renderer3D::CreateRenderer3D(platform::renderer::kRendererClassName);
    ASSERT_TRUE(m_pRenderer);
    ASSERT_TRUE(m_pRenderer->Init(320, 240, 2, false, "1", 0));
    ASSERT_TRUE(playcore::cl_WindowManager::GetInstance()->Init(320, 240, m_pRenderer, false));
  }
  void TearDown() override {
    // The order is the reverse of SetUp. The window manager was given the renderer and so goes
    // before it, and the folder is deleted once the file system on it is gone.
    playcore::cl_WindowManager::ReleaseInstance();
    drawcore::i_Renderer3D::DestroyRenderer3D();
    services::cl_ResourceManager::DestroyInstance();
    services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(m_Root);
  }
  // The four margins all differ, so a mix-up of two sides shows in ExpectMargins. They run top,
  // bottom, left, right, the order in which GetMargin returns them.
  cl_SmartPointer<cl_WinLabel> Label() {
    cl_SmartPointer<cl_WinLabel> label(new cl_WinLabel(10, 10, 120, 30));
    label->SetMargin(1, 2, 3, 4);
    label->SetHorizontalAlignment(1);
    return label;
  }
  static void ExpectMargins(cl_WinLabel const& label, int top, int bottom, int left, int right) {
    int t = 0, b = 0, l = 0, r = 0;
    label.GetMargin(t, b, l, r);
    EXPECT_EQ(t, top);
    EXPECT_EQ(b, bottom);
    EXPECT_EQ(l, left);
    EXPECT_EQ(r, right);
  }

  std::filesystem::path m_Root;
  drawcore::i_Renderer3D* m_pRenderer = nullptr;
};

TEST_F(TextObjectLabelTest, WithoutCommandsTheLabelStaysAsItWas) {
  cl_SmartPointer<cl_WinLabel> label = Label();
  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  // Formatting succeeds even when the text object has nothing to apply; the result does not tell
  // whether the label changed.
  EXPECT_TRUE(text->FormatTextLabel(*label));
  ExpectMargins(*label, 1, 2, 3, 4);
  EXPECT_EQ(label->GetHorizontalAlignment(), 1);
  EXPECT_EQ(label->GetPosition().GetWidth(), 120);
  EXPECT_EQ(label->GetPosition().GetHeight(), 30);
  EXPECT_FALSE(label->GetBackgroundTexture());
}

TEST_F(TextObjectLabelTest, TheRecordedFormattingReachesTheLabel) {
  cl_SmartPointer<cl_WinLabel> label = Label();
  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  text->SetAlignment(4);
  text->SetLeftMargin(32);
  text->AddColor(2, cl_WinColor(255, 0, 0, 255));
  EXPECT_TRUE(text->FormatTextLabel(*label));
  EXPECT_EQ(label->GetHorizontalAlignment(), 4);
  ExpectMargins(*label, 1, 2, 32, 4);  // only the margin the text gives changes
}

TEST_F(TextObjectLabelTest, ABackgroundWidthSizesTheLabelInThePicturesProportions) {
  cl_SmartPointer<cl_WinLabel> sized = Label();
  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  // The picture is 256 x 64, four times as wide as high, so a width of 200 gives a height of 200 *
  // 64 / 256 = 50, whatever the label measured before.
  text->SetBackground(200, kernel::cl_String("Hud/Note.tga"), false);
  text->FormatTextLabel(*sized);
  ASSERT_TRUE(sized->GetBackgroundTexture());
  EXPECT_EQ(sized->GetPosition().GetWidth(), 200);
  EXPECT_EQ(sized->GetPosition().GetHeight(), 50);
  EXPECT_EQ(sized->GetAlpha(), 255);

  cl_SmartPointer<cl_WinLabel> kept = Label();
  cl_SmartPointer<cl_OrvelTextObject> plain = new cl_OrvelTextObject();
  // A width of 0 asks for no resizing: the label still gets the picture but stays 120 x 30.
  plain->SetBackground(0, kernel::cl_String("Hud/Note.tga"), false);
  plain->FormatTextLabel(*kept);
  ASSERT_TRUE(kept->GetBackgroundTexture());
  EXPECT_EQ(kept->GetPosition().GetWidth(), 120);
  EXPECT_EQ(kept->GetPosition().GetHeight(), 30);
}

// A record alone, as a world writes a member's record: no property tables.
recordtest::t_Bytes Bare(cl_OrvelTextObject& text, bool older = false) {
  return recordtest::Written([&](kernel::cl_SerializeStream& s) {
    // The flags are not part of what LoadBare is told, so writer and reader both have to set the
    // same value, or the bytes would be read in another layout.
    s.SetSerializeFlags(0);
    if (older) {
      // The qualified name calls the base class's Save directly, past the override, so the record
      // holds the base fields alone.
      text.playcore::i_TextObject::Save(s);
    } else {
      text.Save(s);
    }
  });
}
bool LoadBare(recordtest::t_Bytes const& bytes, cl_OrvelTextObject& text) {
  return recordtest::ReadFrom(bytes, [&](kernel::cl_SerializeStream& s) {
    s.SetSerializeFlags(0);
    return text.Load(s);
  });
}

cl_SmartPointer<cl_OrvelTextObject> Spoken() {
  // The right margin is left unset on purpose, so that the round trip can show an unset field
  // coming back as unset. The fade-out time of 0 does the same for a value that is given but looks
  // empty.
  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  text->SetLocalizedText(kernel::cl_UnicodeString("Good day"));
  text->SetFont(kernel::cl_String("Serif"));
  text->SetAlignment(0);
  text->SetLeftMargin(16);
  text->SetBackground(-1, kernel::cl_String("Hud/Note.tga"), true);
  text->AddColor(0, cl_WinColor(10, 20, 30, 40));
  text->AddColor(5, cl_WinColor(255, 0, 0, 255));
  text->AddEmotion(0.5f, kernel::cl_UnicodeString("nod"));
  text->AddEmotion(2.0f, kernel::cl_UnicodeString("laugh"));
  text->AddEmotion(3.0f, kernel::cl_UnicodeString());  // the least an emote takes
  text->SetDirectTextFadeoutTime(0.0f);
  return text;
}

TEST(TextObjectRecord, ColoursEmotesAndTheFadeOutSurviveARoundTrip) {
  cl_SmartPointer<cl_OrvelTextObject> text = Spoken();
  recordtest::t_Bytes const saved = recordtest::Savegame(*text);
  cl_SmartPointer<cl_OrvelTextObject> loaded = recordtest::LoadedFrom<cl_OrvelTextObject>(saved);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->GetLocalizedText() == "Good day");
  EXPECT_EQ(loaded->GetFont(), "Serif");
  EXPECT_EQ(loaded->GetAlignment(), 0);
  EXPECT_EQ(loaded->GetLeftMargin(), 16);
  EXPECT_EQ(loaded->GetRightMargin(), cl_OrvelTextObject::kKeepMargin);
  EXPECT_EQ(loaded->GetBackgroundNumber(), -1);
  EXPECT_EQ(loaded->GetBackground(), "Hud/Note.tga");
  EXPECT_TRUE(loaded->IsBackgroundScaled());
  ASSERT_EQ(loaded->GetColors().size(), 2u);
  st_TextColor const& first = loaded->GetColors()[0];
  EXPECT_EQ(first.m_Position, 0);
  EXPECT_EQ(first.m_Color.GetRed(), 10);
  EXPECT_EQ(first.m_Color.GetGreen(), 20);
  EXPECT_EQ(first.m_Color.GetBlue(), 30);
  EXPECT_EQ(first.m_Color.GetAlpha(), 40);
  EXPECT_EQ(loaded->GetColors()[1].m_Position, 5);
  ASSERT_EQ(loaded->GetEmotions()->size(), 3u);
  EXPECT_FLOAT_EQ((*loaded->GetEmotions())[1].m_Time, 2.0f);
  EXPECT_TRUE((*loaded->GetEmotions())[1].m_Name == "laugh");
  float seconds = -1.0f;
  EXPECT_TRUE(loaded->GetDirectTextFadeoutTime(seconds));  // given, though 0
  EXPECT_EQ(seconds, 0.0f);
  // Saving the loaded object again and comparing the bytes also covers the fields that are not
  // compared one by one above.
  EXPECT_EQ(recordtest::Savegame(*loaded), saved);
}

TEST(TextObjectRecord, AnOlderRecordHasOnlyTheTextSystemsFields) {
  cl_SmartPointer<cl_OrvelTextObject> text = Spoken();
  // The class version is static and shared by the whole process. It has to be 0 while the record
  // is written and while it is read, and it is put back before the first ASSERT, which could
  // otherwise leave the test with the wrong version in place.
  unsigned const registered = cl_OrvelTextObject::m_cs.m_ClassVersion;
  cl_OrvelTextObject::m_cs.m_ClassVersion = 0;
  recordtest::t_Bytes const older = Bare(*text, true);
  cl_SmartPointer<cl_OrvelTextObject> loaded = new cl_OrvelTextObject();
  bool const read = LoadBare(older, *loaded);
  cl_OrvelTextObject::m_cs.m_ClassVersion = registered;
  ASSERT_TRUE(read);
  EXPECT_TRUE(loaded->GetLocalizedText() == "Good day");
  // Spoken gave the text three emotes and a fade-out time. Neither is in the older record, so the
  // loaded object must keep its defaults and report the time as not given.
  EXPECT_TRUE(loaded->GetEmotions()->empty());
  float seconds = 0.0f;
  EXPECT_FALSE(loaded->GetDirectTextFadeoutTime(seconds));
}

TEST(TextObjectRecord, CountsBeyondTheBytesLeftFailTheRecordWhole) {
  // Without colours and emotes the record ends: colour count, fade-out time, flag, emote count.
  cl_SmartPointer<cl_OrvelTextObject> text = new cl_OrvelTextObject();
  recordtest::t_Bytes const bytes = Bare(*text);
  // The size of a flag in the stream is measured, not assumed. With a flag of one byte, the emote
  // count starts 4 bytes before the end and the colour count 4 + 1 + 4 + 4 = 13 bytes before it.
  std::size_t const flagSize =
      recordtest::Written([](kernel::cl_SerializeStream& s) { s << true; }).size();
  std::size_t const emoteCountAt = bytes.size() - 4;
  std::size_t const colourCountAt = emoteCountAt - flagSize - 4 - 4;
  for (std::size_t at : {colourCountAt, emoteCountAt}) {
    // The counts are a huge one, a negative one and a single entry. Even 1 has to fail: after the
    // emote count no bytes are left, and after the colour count there are just the few that belong
    // to the later fields.
    for (int count : {0x7fffffff, -1, 1}) {
      recordtest::t_Bytes damaged = bytes;
      std::memcpy(damaged.data() + at, &count, 4);
      cl_SmartPointer<cl_OrvelTextObject> loaded = new cl_OrvelTextObject();
      EXPECT_FALSE(LoadBare(damaged, *loaded)) << at << " " << count;
      // A failed load must not leave a half-filled object behind, so both lists are checked and
      // not just the result.
      EXPECT_TRUE(loaded->GetColors().empty());
      EXPECT_TRUE(loaded->GetEmotions()->empty());
    }
  }
}

}  // namespace
