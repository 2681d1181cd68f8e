// Screen elements: their own texture on a quad that turns inside its container and is clamped
// to the container's client area.
#include "GuiFixture.h"
#include "playcore/WinScreenElement.h"

namespace guitest {
namespace {

class ScreenElementTest : public GuiFixture {
 protected:
  // A clipping container over the top-left 200 x 120 pixels with an element inside it.
  cl_SmartPointer<cl_WinScreenElement> Inside(int x, int y, int width, int height,
                                              bool clipping = true) {
    m_spBox = new cl_WinContainer(0, 0, 200, 120);
    m_spBox->Show();
    m_pManager->Register(*m_spBox, -1, 0);
    cl_SmartPointer<cl_WinScreenElement> element(new cl_WinScreenElement(x, y, width, height));
    element->UseClipping(clipping);
    element->Show();
    m_spBox->Register(*element, 1, true);
    return element;
  }

  cl_SmartPointer<cl_WinContainer> m_spBox;
};

TEST_F(ScreenElementTest, UnrotatedWithoutClippingKeepsTheGivenCoordinates) {
  auto element = Inside(10, 10, 40, 20, false);
  element->SetTextureCoordinates(0.25f, 0.5f, 0.75f, 1.0f);
  ASSERT_TRUE(element->CalcScreenCoordinates(true));
  float left = 0, top = 0, right = 0, bottom = 0;
  element->GetTextureCoordinates(left, top, right, bottom);
  EXPECT_FLOAT_EQ(left, 0.25f);
  EXPECT_FLOAT_EQ(top, 0.5f);
  EXPECT_FLOAT_EQ(right, 0.75f);
  EXPECT_FLOAT_EQ(bottom, 1.0f);
  EXPECT_FLOAT_EQ(element->GetTextureCorners()[3].x, 0.75f) << "top-right";
  EXPECT_FLOAT_EQ(element->GetTextureCorners()[3].y, 0.5f);
}

TEST_F(ScreenElementTest, WithoutAParentTheQuadIsNotTurned) {
  cl_SmartPointer<cl_WinScreenElement> element(new cl_WinScreenElement(10, 20, 100, 50));
  element->SetRotation(90.0f, false);
  ASSERT_TRUE(element->CalcScreenCoordinates(true));
  auto const& points = element->GetScreenPoints();
  EXPECT_FLOAT_EQ(points[0].x, 10);
  EXPECT_FLOAT_EQ(points[0].y, 20);
  EXPECT_FLOAT_EQ(points[2].x, 110);
  EXPECT_FLOAT_EQ(points[2].y, 70);
}

// 100 x 50 at (20, 60), turned about its centre (70, 85): the lower end reaches y 135.5 and is
// clamped to the client area's bottom at 120; the texture follows what is left.
TEST_F(ScreenElementTest, AQuarterTurnIsClampedWithCoordinatesInsideTheTexture) {
  auto element = Inside(20, 60, 100, 50);
  element->SetRotation(90.0f, false);
  ASSERT_TRUE(element->CalcScreenCoordinates(true));
  auto const& points = element->GetScreenPoints();
  struct st_Expected {
    float x, y, u, v;
  };
  st_Expected const expected[4] = {
      {45.5f, 120.0f, 0.155f, 0.02f},  // top-left, clamped 15.5 pixels
      {95.5f, 120.0f, 0.155f, 1.0f},   // bottom-left, clamped
      {95.5f, 35.5f, 1.0f, 1.0f},      // bottom-right
      {45.5f, 35.5f, 1.0f, 0.02f},     // top-right
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(points[i].x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(points[i].y, expected[i].y, 1e-3) << i;
    EXPECT_NEAR(element->GetTextureCorners()[i].x, expected[i].u, 1e-3) << i;
    EXPECT_NEAR(element->GetTextureCorners()[i].y, expected[i].v, 1e-3) << i;
  }
}

// Cut to 8 pixels by the container's left edge and clamped at its bottom: below a hide border of
// 10 the quad shows nothing; with no hide border it shows the cut strip.
TEST_F(ScreenElementTest, ANarrowClampedQuadHidesBelowTheHideBorder) {
  auto element = Inside(-92, 70, 100, 50);
  element->SetHideBorder(10);
  ASSERT_TRUE(element->CalcScreenCoordinates(true));
  for (auto const& point : element->GetScreenPoints()) EXPECT_FLOAT_EQ(point.x, 0.0f);
  element->SetHideBorder(0);
  ASSERT_TRUE(element->CalcScreenCoordinates(true));
  EXPECT_FLOAT_EQ(element->GetScreenPoints()[3].x, 8.5f);
  EXPECT_NEAR(element->GetTextureCorners()[0].x, 0.93f, 1e-3)
      << "the left 92 pixels are cut (and half a pixel each way)";
}

// Four corners of a quad that is no rectangle: the element is the rectangle of the first corner,
// the third corner's x and the second corner's y, and is drawn as that.
TEST_F(ScreenElementTest, EightCornerPositionsDrawTheRectangleTheyImply) {
  cl_SmartPointer<cl_WinScreenElement> element(new cl_WinScreenElement());
  element->SetPosition(20, 30, 25, 70, 80, 75, 85, 28);
  EXPECT_EQ(element->GetPosition(), cl_WinCoordinates(20, 30, 60, 40));
  cl_SmartPointer<drawcore::i_Texture> red(m_pRenderer->LoadTexture("textures/Hud/Red.tga", 0));
  ASSERT_TRUE(red);
  element->SetTexture(red);
  EXPECT_EQ(element->GetTexture(), red.Get());
  element->Show();
  m_pManager->Register(*element, 1);
  Frame();
  EXPECT_EQ(Pixel(21, 31), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Pixel(78, 68), (std::array<int, 3>{255, 0, 0}));
  EXPECT_NE(Pixel(82, 50), (std::array<int, 3>{255, 0, 0}));
  EXPECT_NE(Pixel(50, 71), (std::array<int, 3>{255, 0, 0}));
  ASSERT_TRUE(element->GetScreenTexture());
  EXPECT_EQ(element->GetScreenTexture()->GetTexture(), red.Get());
}

}  // namespace
}  // namespace guitest
