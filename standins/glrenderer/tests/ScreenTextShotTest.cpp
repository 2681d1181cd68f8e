// A camera's screen texts (developer overlays) drawn in the data pack's small font over its
// picture: against a reference, with hidden texts and texts their owner let go left out.
#include <string>

#include "GLFixture.h"
#include "drawcore/ScreenText.h"

namespace gltest {
namespace {

using namespace yarvo;

// The count of pixels in the rectangle with a channel above 40.
int LitPixels(st_Picture const& picture, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      unsigned char const* c = &picture.m_Rgb[(std::size_t(y) * picture.m_Width + x) * 3];
      lit += c[0] > 40 || c[1] > 40 || c[2] > 40;
    }
  return lit;
}

TEST_F(GLTest, ScreenTextsAreDrawnInTheFontSheet) {
  if (!m_Ready) return;
  std::string overlay;
  for (int line = 0; line < 12; ++line)
    overlay += "frame " + std::to_string(100 + line) + "  objects 4711  WWW iii |||  mean " +
               std::to_string(line * 7) + " ms\n";
  cl_SmartPointer<drawcore::i_ScreenText> block = m_spCamera->CreateScreenText(1024, 0, 0, 0);
  ASSERT_TRUE(block);
  block->SetText(overlay.c_str());
  block->SetPosition(40, 30);
  cl_SmartPointer<drawcore::i_ScreenText> corner = m_spCamera->CreateScreenText(64, 0, 0, 0);
  corner->SetText("Developer overlay: ready");
  corner->SetPosition(600, 480);
  cl_SmartPointer<drawcore::i_ScreenText> hidden = m_spCamera->CreateScreenText(64, 0, 0, 0);
  hidden->SetText("HIDDEN HIDDEN HIDDEN");
  hidden->SetPosition(600, 100);
  hidden->SetVisible(false);
  // A text whose owner let it go can be neither changed nor hidden: it is not drawn.
  m_spCamera->CreateScreenText(64, 0, 0, 0)->SetText("LET GO LET GO LET GO");

  st_Picture const drawn = Shoot(*m_spCamera);
  ExpectLooksLike(drawn, "screen-texts");
  EXPECT_GT(LitPixels(drawn, 40, 30, 400, 200), 2000) << "the overlay block";
  EXPECT_EQ(LitPixels(drawn, 0, 0, 40, kHeight), 0) << "nothing left of the block";
  EXPECT_GT(LitPixels(drawn, 600, 480, 800, 500), 100) << "the corner text";
  EXPECT_EQ(LitPixels(drawn, 560, 80, kWidth, 140), 0) << "the hidden text";
  EXPECT_EQ(LitPixels(drawn, 0, 0, kWidth, 30), 0) << "the text let go, at 0, 0";

  // Shown again, the hidden text appears where it was placed.
  hidden->SetVisible(true);
  EXPECT_GT(LitPixels(Shoot(*m_spCamera), 600, 100, 800, 120), 100);
}

}  // namespace
}  // namespace gltest
