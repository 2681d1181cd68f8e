// Status bars sized by their value, and lines laid out between two boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "GuiFixture.h"
#include "playcore/Line.h"
#include "playcore/StatusBar.h"

using namespace guitest;

namespace {

using StatusBars = GuiFixture;

// The fill starts as a 1 x 1 sprite at (5, 5), yet the tests find it at (0, 0) with the bar's
// height, so Init is what places it. The local pointer to the fill ends with this function;
// callers reach the sprite through GetBarSprite.
cl_SmartPointer<cl_StatusBar> MakeBar(cl_WindowManager& manager, float maximum, float value) {
  cl_SmartPointer<cl_StatusBar> bar(new cl_StatusBar(10, 10, 100, 20));
  bar->Show();
  manager.Register(*bar, -1, 1);
  cl_SmartPointer<cl_Sprite> fill(new cl_Sprite(5, 5, 1, 1));
  fill->Show();
  EXPECT_TRUE(bar->Init(*fill, maximum, value, EN_ALIGN_HORIZONTAL));
  return bar;
}

TEST_F(StatusBars, TheBarFollowsTheValueWithinTheMaximum) {
  cl_SmartPointer<cl_StatusBar> bar = MakeBar(*m_pManager, 200, 100);
  cl_Sprite* fill = bar->GetBarSprite();
  // The width is the value's share of the bar: 100 / 200 of 100 pixels is 50.
  EXPECT_EQ(fill->GetPosition(), cl_WinCoordinates(0, 0, 50, 20));
  EXPECT_FALSE(bar->SetCurrentValue(201));
  // NaN compares false with every number, so a plain "value > maximum" check would let it through.
  EXPECT_FALSE(bar->SetCurrentValue(std::nanf("")));
  EXPECT_EQ(fill->GetPosition().GetWidth(), 50);
  // The current value is 100, so a maximum of 50 would leave it out of range; the refusal keeps
  // the old maximum.
  EXPECT_FALSE(bar->SetMaxValue(50));
  EXPECT_FLOAT_EQ(bar->GetMaxValue(), 200);
  // The maximum comes first, as in MakeBar: 100 exceeds the new maximum 80 and is cut to it, where
  // SetCurrentValue refuses such a value.
  EXPECT_TRUE(bar->SetValues(80, 100));
  EXPECT_FLOAT_EQ(bar->GetCurrentValue(), 80);
  EXPECT_EQ(fill->GetPosition().GetWidth(), 100) << "full";
  cl_StatusBar empty(0, 0, 10, 10);
  EXPECT_FALSE(empty.SetCurrentValue(0)) << "no bar sprite";
}

// A maximum of 0 shows an empty bar instead of dividing by zero.
TEST_F(StatusBars, AMaximumOfZeroShowsAnEmptyBar) {
  cl_SmartPointer<cl_StatusBar> bar = MakeBar(*m_pManager, 0, 0);
  EXPECT_EQ(bar->GetBarSprite()->GetPosition(), cl_WinCoordinates(0, 0, 0, 20));
  EXPECT_TRUE(bar->SetValues(0, -5));
  EXPECT_EQ(bar->GetBarSprite()->GetPosition().GetWidth(), 0);
  // The plain quotient would be -1e60, beyond the range of a float, so it has no usable width.
  EXPECT_TRUE(bar->SetValues(1e-30f, -1e30f)) << "a value below 0 shows an empty bar as well";
  EXPECT_EQ(bar->GetBarSprite()->GetPosition().GetWidth(), 0);
}

using Lines = GuiFixture;

TEST_F(Lines, BoxesSideBySideAreJoinedAtTheUpperBoxsMidHeight) {
  cl_Sprite left(10, 20, 30, 10), right(100, 20, 30, 40);
  cl_Line line(left, right, 2);
  ASSERT_EQ(line.GetSegments().size(), 1u);
  EXPECT_TRUE(line.IsHorizontal());
  // The line fills the gap: it starts at the left box's right edge, 10 + 30 = 40, and runs 60
  // pixels to 100. Its y is 20 + 10 / 2 = 25; the right box's middle would be 40.
  EXPECT_EQ(line.GetPosition().GetX(), 40);
  EXPECT_EQ(line.GetPosition().GetY(), 25);
  EXPECT_EQ(line.GetSegments()[0].m_pSprite->GetPosition(), cl_WinCoordinates(0, 0, 60, 2));
}

TEST_F(Lines, ABoxAboveAndLeftIsJoinedByAnElbow) {
  cl_Sprite upper(10, 10, 20, 10), lower(100, 60, 40, 20);
  cl_Line line(upper, lower, 1);
  auto const& segments = line.GetSegments();
  ASSERT_EQ(segments.size(), 3u);
  // From (20, 20) down to (120, 60): dx 100, dy 40, the bar 5 pixels above the end.
  EXPECT_EQ(line.GetPosition().GetX(), 20);
  EXPECT_EQ(line.GetPosition().GetY(), 20);
  // Segment positions are relative to the line's own corner. The first drop covers 40 - 5 = 35
  // pixels, the bar runs at y 35, and the last drop covers the remaining 5 in column 99, just past
  // the bar's 99 pixels.
  EXPECT_EQ(segments[0].m_pSprite->GetPosition(), cl_WinCoordinates(0, 0, 1, 35));
  EXPECT_TRUE(segments[0].m_Vertical);
  EXPECT_EQ(segments[1].m_pSprite->GetPosition(), cl_WinCoordinates(0, 35, 99, 1));
  EXPECT_FALSE(segments[1].m_Vertical);
  EXPECT_EQ(segments[2].m_pSprite->GetPosition(), cl_WinCoordinates(99, 35, 1, 5));
  // Back to a straight line: the records beyond the first go.
  EXPECT_TRUE(line.SetPositions(0, 0, 50, 0, 1));
  EXPECT_EQ(line.GetSegments().size(), 1u);
  // Both ends are the same point, which leaves no length to draw.
  EXPECT_FALSE(line.SetPositions(5, 5, 5, 5, 1));
}

// Only the segments show the colour: the box between them stays see-through, and segments the
// line adds later take the colour too.
TEST_F(Lines, AColourGoesToTheSegmentsAndLeavesTheLineSeeThrough) {
  cl_SmartPointer<cl_Line> line(new cl_Line(20, 20, 120, 20, 1));
  line->Show();
  m_pManager->Register(*line, -1, 1);
  line->SetColor(255, 0, 0, 255);
  EXPECT_EQ(line->GetAlpha(), 0);
  cl_Sprite upper(10, 10, 20, 10), lower(100, 60, 40, 20);
  // The straight line had one segment when the colour was set; the elbow needs three, so this
  // shows that the added ones take it.
  ASSERT_TRUE(line->SetPositions(upper, lower, 1));
  ASSERT_EQ(line->GetSegments().size(), 3u);
  for (auto const& segment : line->GetSegments())
    EXPECT_EQ(segment.m_pSprite->GetColor(), cl_WinColor(255, 0, 0, 255));
  Frame();
  std::array<int, 3> const red{255, 0, 0};
  // The first segment covers x 20 and y 20 to 54. The bar lies at y 55, so (70, 30) is above it
  // but still within the line's box.
  EXPECT_EQ(Pixel(20, 30), red) << "on the first segment";
  EXPECT_NE(Pixel(70, 30), red) << "inside the line's box, off its segments";
}

}  // namespace
