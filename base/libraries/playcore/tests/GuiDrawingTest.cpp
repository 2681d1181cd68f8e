// Coordinates, clipping and drawing: what the elements send to the 2D layer, and the pixels the
// stand-in renderer composes from it, headless.
#include <gtest/gtest.h>

#include "../SourceCode/gui/GamebryoLib.h"
#include "GuiFixture.h"

using namespace guitest;

namespace {

using Drawing = GuiFixture;

// A container at (20, 20), 100 x 60, holding a child; both registered and shown.
struct st_Parent {
  cl_SmartPointer<cl_WinContainer> parent;
  cl_SmartPointer<cl_Sprite> child;
};

st_Parent MakeParent(cl_WindowManager& manager, int childX, int childY, int width, int height) {
  st_Parent made{new cl_WinContainer(20, 20, 100, 60),
                 new cl_Sprite(childX, childY, width, height)};
  made.parent->Show();
  made.child->Show();
  manager.Register(*made.parent, -1, 1);
  made.parent->Register(*made.child, 0, true);
  return made;
}

TEST_F(Drawing, AChildLeftOfItsClippingParentIsCutAtTheParentsEdge) {
  st_Parent made = MakeParent(*m_pManager, -10, 5, 40, 20);
  m_pManager->Draw();
  EXPECT_EQ(made.child->GetRelativePosition(), cl_WinCoordinates(20, 25, 30, 20));
  EXPECT_EQ(made.child->GetClipOffsets(), cl_WinCoordinates(10, 0, -10, 0));
  // In texture pixels when the texture has another width: 10 of 40 is 16 of 64.
  ASSERT_TRUE(made.child->SetBackgroundTexture("Hud/Wide.tga", EN_TEXTUREMODE_STRETCH,
                                               cl_WinColor(), 32, cl_WinColor(), -1, 0, 0, 0, 0,
                                               false));
  made.child->SetPosition(-11, 5, -1, -1);
  m_pManager->Draw();
  EXPECT_EQ(made.child->GetClipOffsets(), cl_WinCoordinates(17, 0, -17, 0));
  // Clipping off: never cut, but children of it are clipped to its own rectangle.
  made.child->UseClipping(false);
  made.child->CalcScreenCoordinates(true);
  EXPECT_EQ(made.child->GetRelativePosition(), cl_WinCoordinates(9, 25, 40, 20));
  EXPECT_EQ(made.child->GetClipArea(), made.child->GetRelativePosition());
}

// An element of width 0 that is cut has no pixels to scale its offsets from.
TEST_F(Drawing, ACutElementOfSizeZeroKeepsItsOffsetsUnscaled) {
  st_Parent made = MakeParent(*m_pManager, -10, -4, 0, 0);
  ASSERT_TRUE(made.child->SetBackgroundTexture("Hud/Wide.tga", EN_TEXTUREMODE_STRETCH,
                                               cl_WinColor(), 32, cl_WinColor(), -1, 0, 0, 0, 0,
                                               false));
  made.child->CalcScreenCoordinates(true);
  EXPECT_EQ(made.child->GetClipOffsets(), cl_WinCoordinates(10, 4, -10, -4));
}

TEST_F(Drawing, RepeatModeTilesTheTextureAndCutsTheLastRowAndColumn) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 100, 50);
  ASSERT_TRUE(sprite->SetBackgroundTexture("Hud/Red.tga", EN_TEXTUREMODE_REPEAT, cl_WinColor(), 32,
                                           cl_WinColor(), -1, 0, 0, 0, 0, false));
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(0, 0, 100, 50));
  m_pManager->Draw();
  i_2DTextPoly* tiles = sprite->GetRepeatPoly();
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(tiles->GetQuadCount(), 8);
  cl_WinCoordinates rect;
  ASSERT_TRUE(tiles->GetQuadPosition(3, rect));
  EXPECT_EQ(rect, cl_WinCoordinates(96, 0, 4, 32)) << "last column";
  ASSERT_TRUE(tiles->GetQuadPosition(4, rect));
  EXPECT_EQ(rect, cl_WinCoordinates(0, 32, 32, 18)) << "last row";
  ASSERT_TRUE(tiles->GetQuadPosition(7, rect));
  EXPECT_EQ(rect, cl_WinCoordinates(96, 32, 4, 18));
  float colour[4];
  ASSERT_TRUE(sprite->GetPoly()->GetColor(colour));
  EXPECT_FLOAT_EQ(colour[3], 0.0f) << "the element's own quad stays transparent";
  sprite->SetAlpha(200, false);
  m_pManager->Draw();
  ASSERT_TRUE(sprite->GetPoly()->GetColor(colour));
  EXPECT_FLOAT_EQ(colour[3], 0.0f) << "also when only the alpha changed";
  // Shrinking leaves fewer tiles.
  sprite->SetSize(40, 20);
  m_pManager->Draw();
  int valid = 0;
  for (int i = 0; i < tiles->GetQuadCount(); ++i) valid += tiles->IsQuadValid(i) ? 1 : 0;
  EXPECT_EQ(valid, 2);
}

TEST_F(Drawing, PolygonsFollowVisibilityAndAlpha) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  m_pManager->Draw();
  ASSERT_NE(sprite->GetPoly(), nullptr);
  sprite->SetAlpha(0, false);
  sprite->Move(1, 0);
  m_pManager->Draw();
  EXPECT_EQ(sprite->GetPoly(), nullptr) << "alpha 0 has no polygon";
  sprite->SetAlpha(255, false);
  sprite->Hide();
  sprite->Show();
  ASSERT_FALSE(m_pManager->OrderHasChanged());
  m_pManager->Draw();
  EXPECT_NE(sprite->GetPoly(), nullptr);
  sprite->Hide();
  m_pManager->Draw();
  EXPECT_EQ(sprite->GetPoly(), nullptr);
}

// A 2D library that makes no polygons: nothing is sent, and the element waits for the next frame.
TEST_F(Drawing, AnElementWithoutPolygonSendsNothingAndStaysQueued) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(0, 0, 10, 10);
  auto* library = static_cast<cl_GamebryoLib*>(m_pManager->Get3DLib());
  library->Init(nullptr);
  m_pManager->Draw();
  EXPECT_EQ(sprite->GetPoly(), nullptr);
  EXPECT_TRUE(sprite->IsQueued());
  EXPECT_TRUE(sprite->HasPolyChange(EN_CHANGE_ALL));
  EXPECT_EQ(m_pManager->GetUpdateCount(), 1u);
  library->Init(m_pRenderer);
  m_pManager->Draw();
  EXPECT_NE(sprite->GetPoly(), nullptr);
  EXPECT_FALSE(sprite->IsQueued());
}

TEST_F(Drawing, HitTestsIncludeTheRightAndBottomEdge) {
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(10, 10, 20, 20);
  m_pManager->Draw();
  struct st_Case {
    int x, y;
    bool hit;
  } const cases[] = {
      {10, 10, true}, {30, 30, true}, {30, 10, true}, {31, 30, false}, {9, 10, false}};
  for (st_Case const& c : cases)
    EXPECT_EQ(m_pManager->GetObjectByPoint(c.x, c.y, true, true) == sprite.Get(), c.hit)
        << c.x << "," << c.y;
  sprite->Hide();
  EXPECT_EQ(sprite->GetByPoint(15, 15, false, false, false), nullptr);
  EXPECT_EQ(sprite->GetByPoint(15, 15, false, false, true), sprite.Get());
}

TEST_F(Drawing, ScalingToTheScreen) {
  EXPECT_EQ(m_pManager->ScaleX(100), 31);  // 100 × 320 / 1024 + 0.5
  EXPECT_EQ(m_pManager->ScaleY(100), 31);
  cl_SmartPointer<cl_Sprite> sprite = TopSprite(100, 100, 100, 100);
  m_pManager->Draw();
  sprite->ProcessResolution(EN_ALIGN_BOTH, EN_ALIGN_HORIZONTAL, false);
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(31, 100, 31, 31));
  m_pManager->Draw();
  sprite->ProcessResolution(EN_ALIGN_BOTH, EN_ALIGN_BOTH, false);
  EXPECT_EQ(sprite->GetPosition(), cl_WinCoordinates(31, 100, 31, 31)) << "only the first time";
}

using Pixels = GuiFixture;

TEST_F(Pixels, TheComposedFrameShowsTheGui) {
  // A textured sprite.
  cl_SmartPointer<cl_Sprite> red = TopSprite(10, 10, 20, 20);
  ASSERT_TRUE(red->SetBackgroundTexture("Hud/Red.tga", EN_TEXTUREMODE_STRETCH, cl_WinColor(), 32,
                                        cl_WinColor(), -1, 0, 0, 0, 0, false));
  // A child cut by its parent: the parent is dark grey, the blue child sticks out to the left.
  st_Parent made = MakeParent(*m_pManager, -10, 5, 40, 20);
  made.parent->SetColor(40, 40, 40, 255);
  ASSERT_TRUE(made.child->SetBackgroundTexture("Hud/Blue.tga", EN_TEXTUREMODE_STRETCH,
                                               cl_WinColor(), 32, cl_WinColor(), -1, 0, 0, 0, 0,
                                               false));
  // Tiles.
  cl_SmartPointer<cl_Sprite> tiles = TopSprite(200, 10, 70, 40);
  ASSERT_TRUE(tiles->SetBackgroundTexture("Hud/Red.tga", EN_TEXTUREMODE_REPEAT, cl_WinColor(), 32,
                                          cl_WinColor(), -1, 0, 0, 0, 0, false));
  // Front over back: white in front of green, then half-transparent white over black.
  cl_SmartPointer<cl_Sprite> back = TopSprite(150, 100, 40, 40);
  back->SetColor(0, 255, 0, 255);
  cl_SmartPointer<cl_Sprite> front(new cl_Sprite(160, 110, 20, 20));
  front->Show();
  m_pManager->Register(*front, 0);
  cl_SmartPointer<cl_Sprite> glass = TopSprite(250, 150, 20, 20);
  glass->SetAlpha(128, false);
  Frame();
  EXPECT_EQ(Pixel(15, 15), (std::array<int, 3>{255, 0, 0})) << "textured sprite";
  EXPECT_EQ(Pixel(5, 5), (std::array<int, 3>{0, 0, 0})) << "nothing there";
  EXPECT_EQ(Pixel(25, 30), (std::array<int, 3>{0, 0, 255})) << "child inside its parent";
  EXPECT_EQ(Pixel(15, 28), (std::array<int, 3>{255, 0, 0}))
      << "child cut: the red sprite shows left of the parent";
  EXPECT_EQ(Pixel(70, 30), (std::array<int, 3>{40, 40, 40}))
      << "the parent's own quad behind the child";
  EXPECT_EQ(Pixel(205, 15), (std::array<int, 3>{255, 0, 0})) << "first tile";
  EXPECT_EQ(Pixel(265, 45), (std::array<int, 3>{255, 0, 0})) << "cut last tile";
  EXPECT_EQ(Pixel(275, 45), (std::array<int, 3>{0, 0, 0})) << "past the tiled element";
  EXPECT_EQ(Pixel(170, 120), (std::array<int, 3>{255, 255, 255}))
      << "the front element over the back one";
  EXPECT_EQ(Pixel(155, 105), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(Pixel(260, 160), (std::array<int, 3>{128, 128, 128})) << "alpha 128 blended over black";
}

}  // namespace

namespace {

using ZOrder = GuiFixture;

// Moves in a container's front-first list; render depths follow the list at the next Draw,
// front first.
TEST_F(ZOrder, MovesAndDepthsFollowTheList) {
  cl_SmartPointer<cl_WinContainer> parent(new cl_WinContainer(0, 0, 100, 100));
  parent->Show();
  m_pManager->Register(*parent, -1, 1);
  std::vector<cl_SmartPointer<cl_Sprite>> children;
  for (int i = 0; i < 4; ++i) {
    children.emplace_back(new cl_Sprite(i, i, 10, 10));
    children.back()->Show();
    parent->Register(*children.back(), 1, true);
  }
  auto order = [&] {
    std::vector<int> out;
    for (auto const& child : parent->GetChildList())
      for (int i = 0; i < 4; ++i)
        if (child.Get() == children[i].Get()) out.push_back(i);
    return out;
  };
  EXPECT_FALSE(parent->ChangeZOrder(*children[2], EN_ZORDER_FORWARD, 0));
  EXPECT_TRUE(parent->ChangeZOrder(*children[2], EN_ZORDER_FORWARD, 5));
  EXPECT_EQ(order(), (std::vector<int>{2, 0, 1, 3}));
  EXPECT_TRUE(parent->ChangeZOrder(*children[2], EN_ZORDER_BACKWARD, 1));
  EXPECT_EQ(order(), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_TRUE(children[3]->ChangeThisZOrder(EN_ZORDER_FRONT, 0));
  EXPECT_EQ(children[3]->GetCurrentOrderValue(), 0);
  m_pManager->Draw();
  // The cursor is hidden and has no polygon; the children come before their parent's quad.
  EXPECT_EQ(children[3]->GetOrderValue(), 1);
  EXPECT_EQ(children[0]->GetOrderValue(), 2);
  EXPECT_EQ(parent->GetOrderValue(), 5);
}

}  // namespace

namespace {

using HugeElements = GuiFixture;

// However large a tiled element is made (a layout or style may say anything), only the tiles its
// parent lets be seen are laid, and the sums of its coordinates stay within int.
TEST_F(HugeElements, TilesStopAtTheClipAreaAndCoordinatesDoNotOverflow) {
  st_Parent made = MakeParent(*m_pManager, 0, 0, 1000000, 1000000);
  ASSERT_TRUE(made.child->SetBackgroundTexture("Hud/Red.tga", EN_TEXTUREMODE_REPEAT, cl_WinColor(),
                                               32, cl_WinColor(), -1, 0, 0, 0, 0, false));
  m_pManager->Draw();
  ASSERT_NE(made.child->GetRepeatPoly(), nullptr);
  EXPECT_LE(made.child->GetRepeatPoly()->GetQuadCount(), (100 / 32 + 2) * (60 / 32 + 2));
  made.child->SetPosition(2147483647, 2147483647, 2147483647, 2147483647);
  made.parent->SetMargin(2147483647, 2147483647, 2147483647, 2147483647);
  m_pManager->Draw();
  EXPECT_EQ(made.child->GetRelativePosition().GetX(), 2147483647);
}

}  // namespace
