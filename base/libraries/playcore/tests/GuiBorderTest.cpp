// Window borders: textures from sets, part rectangles and tiles, the search by point, and the
// frame a window shows when its border is switched on.
#include <limits>
#include <tuple>

#include "GuiFixture.h"
#include "drawcore/VectorProperty.h"
#include "playcore/WinBorder.h"
#include "playcore/WinTexture.h"

namespace guitest {
namespace {

// Tests that need textures write their own set first through WriteSet; FramedWindow covers the
// plain case of a 10-pixel frame around a drawn window. Both helpers touch the shared managers, so
// the order of calls within a test matters.
class GuiBorderTest : public GuiFixture {
 protected:
  // A texture set of one sheet holding the named pictures (name, width, height), side by side.
  void WriteSet(std::vector<std::tuple<std::string, int, int>> const& pictures) {
    std::vector<cl_TextureManager::st_SetFileEntry> entries;
    // x is the running left edge on the sheet. Widths of 12, 4 and 14 put the first three pictures
    // at 0, 12 and 16. Nothing here checks the sum against the sheet's 256 pixels, so callers keep
    // their pictures within it.
    int x = 0;
    for (auto const& [name, width, height] : pictures) {
      cl_TextureManager::st_TextureEntry entry;
      entry.m_SetIndex = 0, entry.m_X = x, entry.m_Width = width, entry.m_Height = height;
      entries.push_back({name, entry});
      x += width;
    }
    WriteTga32(m_Root / "textures/hud/Frames.tga", 256, 64, 255, 0, 0, 255);
    WriteBytes(m_Root / "textures/hud/Sets.dat",
               cl_TextureManager::WriteSetFile({{"Frames", "Frames.tga", 256, 64}}, entries));
    // Init comes last because the sheet and the set file must lie on disk by then. A failed ASSERT
    // leaves just this helper; the calling test runs on.
    ASSERT_TRUE(cl_TextureManager::GetInstance()->Init(true));
  }

  // A shown top-level window with a 10-pixel border attached and shown.
  cl_SmartPointer<cl_Window> FramedWindow(int x, int y, int w, int h,
                                          cl_SmartPointer<cl_WinBorder>& border) {
    cl_SmartPointer<cl_Window> window(new cl_Window(x, y, w, h));
    window->Show();
    // The border is handed out through the reference parameter, so the test keeps its own hold on
    // it beside the window's.
    border = new cl_WinBorder(10, 10);
    // EXPECT rather than ASSERT, since a function that returns a value cannot contain a fatal
    // assertion.
    EXPECT_TRUE(window->SetBorder(*border));
    window->SetProperty(2, true);
    m_pManager->Register(*window, -1, 0);
    // Callers read the parts' shapes and visibility straight after this helper, without drawing
    // again themselves.
    m_pManager->Draw();
    return window;
  }
};

TEST_F(GuiBorderTest, ASetGivesEightPicturesWithoutTheCentreAndSizesFromTheCorners) {
  // The centre picture is never written: asking for it would fail the whole set.
  int const sizes[9][2] = {{12, 8}, {4, 8},  {14, 9}, {12, 4}, {0, 0},
                           {14, 4}, {11, 6}, {4, 6},  {14, 6}};
  std::vector<std::tuple<std::string, int, int>> pictures;
  // The loop index becomes the digit in the name, so the set holds frame0 to frame3 and frame5 to
  // frame8.
  for (int i = 0; i < 9; ++i)
    if (i != 4) pictures.emplace_back("Hud/frame" + std::to_string(i), sizes[i][0], sizes[i][1]);
  WriteSet(pictures);
  cl_WinBorder border;
  ASSERT_TRUE(border.SetTextures("Hud/frame", EN_TEXTUREMODE_TEXTURESIZE));
  // The parts are numbered without a gap while the picture names skip the centre: part 3 shows
  // frame3, but part 4 shows frame5 and part 7 shows frame8.
  char const digits[] = "01235678";
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(
        std::string(border.GetTexture(static_cast<EN_2DC_BORDER>(i))->GetFilename().GetBuffer()),
        std::string("Hud/frame") + digits[i]);
  // The table makes the source visible. A left width of 12 cannot come from picture 6, which is 11
  // wide, and a top height of 8 cannot come from picture 2, which is 9 high; picture 0 is 12 by 8.
  EXPECT_EQ(border.GetLeftWidth(), 12);
  EXPECT_EQ(border.GetRightWidth(), 14);
  EXPECT_EQ(border.GetTopHeight(), 8);
  EXPECT_EQ(border.GetBottomHeight(), 6);
  EXPECT_STREQ(border.GetValueString("TEXTURE_SET"), "Hud/frame");

  // The set already shown: nothing changes, the colour is not reset to white.
  border.SetColor(1, 2, 3, 255);
  // The name differs from the current one in letter case alone and still counts as the same set.
  border.SetValueString("TEXTURE_SET", "hud/FRAME");
  EXPECT_EQ(border.GetColor(), cl_WinColor(1, 2, 3, 255));
}

TEST_F(GuiBorderTest, ANameEndingInAGetsThePositionDigit) {
  WriteSet({{"Hud/bordera4", 4, 4}, {"Hud/border", 4, 4}});
  cl_WinBorder border;
  // The set has no picture called Hud/bordera, so this succeeds only if the digit 4 of the right
  // edge is appended; the property then reads back the completed name.
  EXPECT_TRUE(border.SetTexture(EN_BORDER_RIGHT, "Hud/bordera", EN_TEXTUREMODE_STRETCH));
  EXPECT_STREQ(border.GetValueString("TEXTURE_RIGHT"), "Hud/bordera4");
  // This name ends in another letter and is looked up as it stands.
  EXPECT_TRUE(border.SetTexture(EN_BORDER_RIGHT, "Hud/border", EN_TEXTUREMODE_STRETCH));
  EXPECT_STREQ(border.GetValueString("TEXTURE_RIGHT"), "Hud/border");
  EXPECT_FALSE(border.SetTexture(EN_BORDER_RIGHT, "Hud/missing", EN_TEXTUREMODE_STRETCH));
  // There is no part for the position NONE, so the factory hands back nothing.
  EXPECT_FALSE(cl_WinBorder::CreateBorderPart(EN_BORDER_NONE));
}

TEST_F(GuiBorderTest, PartRectanglesAndTheSearchByPoint) {
  cl_SmartPointer<cl_WinBorder> border;
  cl_SmartPointer<cl_Window> window = FramedWindow(10, 20, 200, 100, border);
  // The upper edge runs between the two corners: it starts at 10 + 10 = 20 and is 200 - 2 * 10 =
  // 180 wide. The lower right corner starts at 10 + 200 - 10 = 200 and 20 + 100 - 10 = 110.
  EXPECT_EQ(border->GetBorderPart(EN_BORDER_UPPER)->GetShape(), cl_WinCoordinates(20, 20, 180, 10));
  EXPECT_EQ(border->GetBorderPart(EN_BORDER_RIGHTLOWER)->GetShape(),
            cl_WinCoordinates(200, 110, 10, 10));
  auto* corner = static_cast<cl_RightLowerBorder*>(border->GetBorderPart(EN_BORDER_RIGHTLOWER));
  // The grip reaches 5 pixels further into the window than the corner's picture, from 200 back to
  // 195 and from 110 back to 105, and ends at the same outer point, 210 and 120.
  EXPECT_EQ(corner->GetGrip(), cl_WinCoordinates(195, 105, 15, 15));
  struct st_Case {
    int x, y;
    EN_2DC_BORDER expected;
  };
  // The points fix the order of the search. (196, 106) lies in the grip alone and finds the
  // corner; (198, 112) lies in both grip and lower edge, and the edge wins. (20, 20) is just past
  // the upper left corner's 10 pixels, yet the corner is found before the upper edge that starts
  // there.
  for (st_Case const c : {st_Case{196, 106, EN_BORDER_RIGHTLOWER},
                          st_Case{198, 112, EN_BORDER_LOWER}, st_Case{20, 20, EN_BORDER_LEFTUPPER},
                          st_Case{100, 25, EN_BORDER_UPPER}, st_Case{100, 60, EN_BORDER_NONE}}) {
    i_Border* part = border->GetBorderPartByPoint(c.x, c.y);
    // A null part means that the point hit no border, which the table writes as NONE.
    EXPECT_EQ(part ? part->GetPosition() : EN_BORDER_NONE, c.expected) << c.x << "," << c.y;
  }
  EXPECT_FALSE(window->SetBorder(*border));  // held by a window already
}

TEST_F(GuiBorderTest, APartIsInViewWhereItReachesTheScreenAndItsContainersClientArea) {
  cl_SmartPointer<cl_WinBorder> border;
  // On the 320-pixel screen the left edge lies at 250, the right edge past the screen at 440.
  cl_SmartPointer<cl_Window> window = FramedWindow(250, 20, 200, 100, border);
  EXPECT_TRUE(border->GetBorderPart(EN_BORDER_LEFT)->CheckViewVisibility(*window));
  EXPECT_FALSE(border->GetBorderPart(EN_BORDER_RIGHT)->CheckViewVisibility(*window));

  // Inside a container the part must reach into its client area too, though on screen.
  m_pManager->Unregister(*window, true);
  cl_SmartPointer<cl_WinContainer> box(new cl_WinContainer(0, 0, 100, 100));
  box->Show();
  m_pManager->Register(*box, -1, 0);
  window->UseClipping(false);
  box->Register(*window, -1, 1, true);
  window->SetPosition(50, 50, 200, 100);
  m_pManager->Draw();
  EXPECT_TRUE(border->GetBorderPart(EN_BORDER_LEFTUPPER)->CheckViewVisibility(*window));
  // The corner now starts at 50 + 200 - 10 = 240. That is on the 320-pixel screen, so it is the
  // box, 100 wide, that puts it out of view.
  EXPECT_FALSE(border->GetBorderPart(EN_BORDER_RIGHTUPPER)->CheckViewVisibility(*window));
  // Confirms that the shape itself stays beyond the box and is not cut back to it.
  EXPECT_GT(border->GetBorderPart(EN_BORDER_RIGHTUPPER)->GetShape().GetX(), 100);
}

TEST_F(GuiBorderTest, AnEdgeRepeatsItsPictureAndCutsTheLastTile) {
  cl_SmartPointer<cl_WinBorder> border;
  cl_SmartPointer<cl_Window> window = FramedWindow(10, 20, 120, 100, border);
  WriteSet({{"Hud/strip", 32, 32}});
  ASSERT_TRUE(border->SetTexture(EN_BORDER_UPPER, "Hud/strip", EN_TEXTUREMODE_STRETCH));
  // The picture was set after the first layout, so the tiles are worked out anew before they are
  // read.
  window->ForceCalculation();
  m_pManager->Draw();
  auto const& tiles = border->GetBorderPart(EN_BORDER_UPPER)->GetTiles();
  auto const& cuts = border->GetBorderPart(EN_BORDER_UPPER)->GetTextureCuts();
  // The upper edge is 120 - 20 = 100 wide. Pictures of 32 start at 20, 52, 84 and 116, which makes
  // four. The check is fatal because tiles[3] is read next.
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[3], cl_WinCoordinates(116, 20, 4, 10));
  // A cut is the tile's size less the picture's: 4 - 32 = -28 across and 10 - 32 = -22 down. The
  // first tile has its full width and loses height alone.
  EXPECT_EQ(cuts[3], cl_WinCoordinates(0, 0, -28, -22));
  EXPECT_EQ(cuts[0], cl_WinCoordinates(0, 0, 0, -22));
}

// A damaged layout may give a frame the size of all of int: the parts' rectangles end at its
// limits instead of wrapping round, and an edge of one-pixel pictures is laid in a bounded number
// of tiles, the last taking what is left.
TEST_F(GuiBorderTest, AHugeFrameKeepsItsPartsWithinIntAndItsTilesFew) {
  int const most = std::numeric_limits<int>::max();
  cl_SmartPointer<cl_WinBorder> border;
  cl_SmartPointer<cl_Window> window = FramedWindow(10, 20, most, most, border);
  WriteSet({{"Hud/dot", 1, 1}});
  ASSERT_TRUE(border->SetTexture(EN_BORDER_UPPER, "Hud/dot", EN_TEXTUREMODE_STRETCH));
  window->ForceCalculation();
  m_pManager->Draw();
  // x is 10 + most - 10, which is most again, although the sum passes the end of int on the way.
  EXPECT_EQ(border->GetBorderPart(EN_BORDER_RIGHTUPPER)->GetShape(),
            cl_WinCoordinates(most, 20, 10, 10));
  // Here y would be 20 + most - 10, ten past the limit, and is held at most.
  EXPECT_EQ(border->GetBorderPart(EN_BORDER_LEFTLOWER)->GetShape(),
            cl_WinCoordinates(10, most, 10, 10));
  i_Border* top = border->GetBorderPart(EN_BORDER_UPPER);
  EXPECT_EQ(top->GetShape(), cl_WinCoordinates(20, 20, most - 20, 10));
  auto const& tiles = top->GetTiles();
  // The edge is 10 high and the picture 1, hence ten rows; each row stops at 8192 tiles.
  ASSERT_EQ(tiles.size(), 10u * 8192u);  // ten rows of one pixel
  EXPECT_EQ(tiles.front(), cl_WinCoordinates(20, 20, 1, 1));
  // The last tile of the first row starts after 8191 one-pixel tiles and reaches to the edge's end
  // at most.
  EXPECT_EQ(tiles[8191], cl_WinCoordinates(20 + 8191, 20, most - 20 - 8191, 1));
}

TEST_F(GuiBorderTest, ShowBorderMakesABlackOpaqueFrame) {
  cl_SmartPointer<cl_Window> window(new cl_Window(40, 40, 60, 40));
  window->SetColor(255, 0, 0, 255);
  window->Show();
  m_pManager->Register(*window, -1, 0);
  // No border was attached before, so switching the property on has to create one.
  window->SetValueInt("SHOW_BORDER", 1);
  ASSERT_TRUE(window->HasBorder());
  EXPECT_EQ(window->GetBorder()->GetColor(), cl_WinColor(0, 0, 0, 255));
  Frame();
  EXPECT_EQ(Pixel(40, 40), (std::array<int, 3>{0, 0, 0}));
  // Column 99 is the window's last, 40 + 60 - 1, so the frame is drawn on the right side too.
  EXPECT_EQ(Pixel(99, 60), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Pixel(60, 60), (std::array<int, 3>{255, 0, 0}));

  window->SetValueInt("SHOW_BORDER", 0);  // hides, keeps the border
  EXPECT_TRUE(window->HasBorder());
  Frame();
  EXPECT_EQ(Pixel(40, 40), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(GuiBorderTest, APartsOwnPropertiesShowHideAndColourItInTheFrame) {
  cl_SmartPointer<cl_Window> window(new cl_Window(40, 40, 60, 40));
  window->SetColor(255, 0, 0, 255);
  window->Show();
  m_pManager->Register(*window, -1, 0);
  window->SetValueInt("SHOW_BORDER", 1);
  cl_WinBorder* border = window->GetBorder();
  ASSERT_NE(border, nullptr);
  // With 10 pixels on each side the edges cover x 40 to 49 and 90 to 99, and y 40 to 49 and 70 to
  // 79. The pixels read below lie in the middle of these bands.
  border->SetLeftWidth(10), border->SetRightWidth(10), border->SetTopHeight(10),
      border->SetBottomHeight(10);
  i_Border* upper = border->GetBorderPart(EN_BORDER_UPPER);
  i_Border* left = border->GetBorderPart(EN_BORDER_LEFT);
  i_Border* lower = border->GetBorderPart(EN_BORDER_LOWER);
  EXPECT_EQ(upper->GetValueInt("BORDERPARTVISIBLE"), 1);
  EXPECT_EQ(upper->GetValueInt("BORDERPARTCOLORA"), 255);
  // Rounding would give 13 and -4 here; the fraction is dropped towards zero instead.
  drawcore::cl_VectorProperty::SetValueVector(*upper, "BORDERPARTCOLOR",
                                              services::cl_Vector3(12.9f, 200.5f, -3.7f));
  EXPECT_EQ(upper->GetColor(), cl_WinColor(12, 200, -3, 255)) << "truncated, alpha kept";
  drawcore::cl_VectorProperty::SetValueVector(*upper, "BORDERPARTCOLOR",
                                              services::cl_Vector3(0.0f, 255.0f, 0.0f));
  // Hiding a part and giving it an alpha of 0 are separate means with the same result in the
  // frame: the window's red shows through.
  left->SetValueInt("BORDERPARTVISIBLE", 0);
  lower->SetValueInt("BORDERPARTCOLORA", 0);
  Frame();
  EXPECT_EQ(Pixel(60, 45), (std::array<int, 3>{0, 255, 0})) << "upper edge in its own colour";
  EXPECT_EQ(Pixel(45, 60), (std::array<int, 3>{255, 0, 0})) << "left edge hidden";
  EXPECT_EQ(Pixel(60, 75), (std::array<int, 3>{255, 0, 0})) << "lower edge transparent";
  EXPECT_EQ(Pixel(95, 60), (std::array<int, 3>{0, 0, 0})) << "right edge as before";
  // The part comes back in black, so hiding it did not touch its colour.
  left->SetValueInt("BORDERPARTVISIBLE", 1);
  Frame();
  EXPECT_EQ(Pixel(45, 60), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace guitest
