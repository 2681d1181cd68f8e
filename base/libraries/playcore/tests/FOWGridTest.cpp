/*
 * Exercises a grid over the x/z plane that answers which cells are visible and which have been
 * explored. Each test builds a grid, marks circles of cells around positions, then queries by
 * position. Viewers are added to a dynamic view that ResetDynamicView rebuilds from the static
 * view, so a static change needs that reset before it shows. With buffering on, FlushBuffer must
 * also run before queries see the change. The last tests save grids and load them back, in the
 * current and the older record layout.
 */
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "SimFixture.h"

namespace gridtest {

// The last test writes its record through this class and reads it back as a cl_FOWGrid.
YARVO_IMPLEMENT_CLASS(cl_FOWGridVersion1, cl_FOWGrid, 1)

namespace {

using yarvo::cl_SmartPointer;
using yarvo::services::cl_Vector3;

// 0 .. 100 in x and z in cells of 10.
cl_SmartPointer<cl_FOWGrid> MakeFog() {
  cl_SmartPointer<cl_FOWGrid> fog = new cl_FOWGrid();
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_TRUE(fog->Init({0.0f, 0.0f}, {100.0f, 100.0f}, 10.0f));
  return fog;
}

TEST(FOWGridTest, PositionsMapToCellsWithAndWithoutClamping) {
  auto fog = MakeFog();
  EXPECT_EQ(fog->GetCellCount(), (Cell{10, 10}));
  EXPECT_EQ(fog->GetStaticView()->GetDim(), (Cell{10, 10}));
  EXPECT_FLOAT_EQ(fog->GetGridSizeX(), 10.0f);
  EXPECT_FLOAT_EQ(fog->GetGridSizeY(), 10.0f);
  // Height y never affects the result; the second cell coordinate comes from z. For {150, 7, 20},
  // 150 / 10 gives column 15, which clamping lowers to 9, the last of ten, while 20 / 10 gives 2
  // either way.
  struct st_Case {
    cl_Vector3 position;
    Cell clamped, unclamped;
  } const cases[] = {
      {{99.9f, 7.0f, 99.9f}, {9, 9}, {9, 9}},
      {{-5.0f, 7.0f, -5.0f}, {0, 0}, {0, 0}},  // truncated toward zero
      {{150.0f, 7.0f, 20.0f}, {9, 2}, {15, 2}},
      {{-35.0f, 0.0f, 1e30f}, {0, 9}, {-3, INT32_MAX}},  // far beyond int: the limit, not undefined
  };
  for (st_Case const& c : cases) {
    EXPECT_EQ(fog->WorldToGrid(c.position), c.clamped) << c.position.x;
    EXPECT_EQ(fog->WorldToGridNoClip(c.position), c.unclamped) << c.position.x;
  }
}

TEST(FOWGridTest, InitWithoutAWholeCellFails) {
  cl_FOWGrid fog;
  EXPECT_FALSE(fog.Init({0.0f, 0.0f}, {100.0f, 100.0f}, 0.0f));
  // The x extent of 5 holds no whole cell of 10, and one short axis is enough to fail although z
  // would hold ten.
  EXPECT_FALSE(fog.Init({0.0f, 0.0f}, {5.0f, 100.0f}, 10.0f));
  EXPECT_FALSE(fog.Init({0.0f, 0.0f}, {100.0f, 100.0f}, -10.0f));
  // A failed Init leaves no view behind, and queries then answer false.
  EXPECT_EQ(fog.GetStaticView(), nullptr);
  EXPECT_FALSE(fog.IsVisible({5.0f, 0.0f, 5.0f}));
}

TEST(FOWGridTest, AFrameBuildsTheDynamicViewFromTheStaticOneAndTheViewers) {
  auto fog = MakeFog();
  EXPECT_TRUE(fog->IsExplored({50.0f, 0.0f, 50.0f}));  // untracked: everything counts as explored
  fog->TrackExploration(true);
  EXPECT_FALSE(fog->IsExplored({50.0f, 0.0f, 50.0f}));

  fog->AddToStaticView({5.0f, 0.0f, 5.0f}, 10.0f);  // cell (0, 0) alone
  // Copies the static view in, which is what makes cell (0, 0) visible below; it must come before
  // the viewers are added.
  fog->ResetDynamicView();
  fog->AddToDynamicView({55.0f, 0.0f, 55.0f}, 29.0f);  // radius 2 around (5, 5)
  EXPECT_TRUE(fog->IsVisible({5.0f, 0.0f, 5.0f}));
  EXPECT_TRUE(fog->IsVisible({65.0f, 0.0f, 55.0f}));
  // Cell (7, 5) is exactly 2 cells from (5, 5), and a circle of radius 2 stops short of that
  // distance. In the same way a radius of 1 covers its centre cell alone.
  EXPECT_FALSE(fog->IsVisible({75.0f, 0.0f, 55.0f}));
  EXPECT_TRUE(fog->IsVisible({75.0f, 0.0f, 55.0f}, 29.9f));   // 29 units, two cells: reaches (6, 5)
  EXPECT_FALSE(fog->IsVisible({75.0f, 0.0f, 55.0f}, 19.9f));  // one cell: (7, 5) alone
  // The explored grid took a circle one cell larger, but not the static view before the update.
  EXPECT_TRUE(fog->IsExplored({75.0f, 0.0f, 55.0f}));
  EXPECT_FALSE(fog->IsExplored({5.0f, 0.0f, 5.0f}));
  // Merges what the static view contributed; until this call only viewers had marked cells as
  // explored.
  fog->UpdateExploredArea();
  EXPECT_TRUE(fog->IsExplored({5.0f, 0.0f, 5.0f}));

  // The next frame: the viewer has gone, what it saw stays explored.
  fog->ResetDynamicView();
  EXPECT_FALSE(fog->IsVisible({55.0f, 0.0f, 55.0f}));
  EXPECT_TRUE(fog->IsExplored({55.0f, 0.0f, 55.0f}));
  fog->ResetExploredArea();
  // The 50-unit radius widens the query to the surrounding cells, so a single explored cell left
  // among them would fail this.
  EXPECT_FALSE(fog->IsExplored({55.0f, 0.0f, 55.0f}, 50.0f));
  fog->ResetStaticView();
  // Both resets are needed: clearing the static view alone would leave its old copy in the dynamic
  // view.
  fog->ResetDynamicView();
  EXPECT_FALSE(fog->IsVisible({5.0f, 0.0f, 5.0f}));
}

TEST(FOWGridTest, WithBufferingTheShownViewChangesOnlyAtTheFlush) {
  auto fog = MakeFog();
  fog->UseBuffering(true);
  fog->AddToDynamicView({55.0f, 0.0f, 55.0f}, 10.0f);
  EXPECT_FALSE(fog->IsVisible({55.0f, 0.0f, 55.0f}));
  fog->FlushBuffer();
  EXPECT_TRUE(fog->IsVisible({55.0f, 0.0f, 55.0f}));
  fog->ResetDynamicView();  // clears the buffer, not the shown view
  EXPECT_TRUE(fog->IsVisible({55.0f, 0.0f, 55.0f}));
  // The cleared buffer reaches the shown view only here.
  fog->FlushBuffer();
  EXPECT_FALSE(fog->IsVisible({55.0f, 0.0f, 55.0f}));
  fog->UseBuffering(false);
  EXPECT_EQ(fog->GetBuffer(), nullptr);
}

TEST(FOWGridTest, RecordsRoundTripWithAndWithoutExploration) {
  for (bool const tracked : {true, false}) {
    auto fog = MakeFog();
    fog->TrackExploration(tracked);
    fog->UseBuffering(true);
    fog->AddToStaticView({5.0f, 0.0f, 95.0f}, 10.0f);
    fog->AddToDynamicView({55.0f, 0.0f, 55.0f}, 20.0f);
    fog->FlushBuffer();
    auto loaded = simtest::RoundTrip<cl_FOWGrid>(*fog);
    ASSERT_TRUE(loaded) << tracked;
    EXPECT_EQ(loaded->GetExplored() != nullptr, tracked);
    if (tracked) {
      // Compared only when tracked, since an untracked grid has no explored grid to dereference.
      EXPECT_EQ(Picture(*loaded->GetExplored()), Picture(*fog->GetExplored()));
    }
    EXPECT_EQ(Picture(*loaded->GetStaticView()), Picture(*fog->GetStaticView()));
    EXPECT_EQ(Picture(*loaded->GetDynamicView()), Picture(*fog->GetDynamicView()));
    ASSERT_TRUE(loaded->GetBuffer());
    EXPECT_EQ(Picture(*loaded->GetBuffer()), Picture(*fog->GetBuffer()));
    // Maximum z came back: positions map as before.
    EXPECT_EQ(loaded->WorldToGridNoClip({150.0f, 0.0f, 20.0f}), (Cell{15, 2}));
    EXPECT_FLOAT_EQ(loaded->GetGridSizeY(), 10.0f);
    EXPECT_EQ(loaded->GetMaximum(), (cl_FOWGrid::t_Corner{100.0f, 100.0f}));
  }
}

TEST(FOWGridTest, AnOlderRecordLoadsMaximumZFromMinimumAndExtent) {
  cl_SmartPointer<cl_FOWGridVersion1> old = new cl_FOWGridVersion1();
  ASSERT_TRUE(old->Init({-50.0f, 20.0f}, {50.0f, 120.0f}, 10.0f));
  // The same corners and cell size that Init received, set by hand so that the older record's
  // fields agree with the grid.
  old->m_Min = {-50.0f, 20.0f};
  old->m_Max = {50.0f, 120.0f};
  old->m_CellSize = 10.0f;
  old->TrackExploration(true);
  old->AddToDynamicView({5.0f, 0.0f, 75.0f}, 10.0f);
  cl_SmartPointer<cl_FOWGrid> loaded;
  // Saving and loading both happen inside the callback, while version 1 is in force for
  // cl_FOWGrid.
  simtest::WithVersion(cl_FOWGrid::m_cs, 1, [&] { loaded = simtest::RoundTrip<cl_FOWGrid>(*old); });
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->GetExplored());
  EXPECT_TRUE(loaded->IsExplored({5.0f, 0.0f, 75.0f}));
  EXPECT_TRUE(loaded->IsVisible({5.0f, 0.0f, 75.0f}));
  // Offsets count from the minimum corner: (5 + 50) / 10 and (75 - 20) / 10 are both 5.5,
  // truncated to 5.
  EXPECT_EQ(loaded->WorldToGridNoClip({5.0f, 0.0f, 75.0f}), (Cell{5, 5}));
  EXPECT_EQ(loaded->GetMinimum(), (cl_FOWGrid::t_Corner{-50.0f, 20.0f}));
  // Maximum z is the minimum 20 plus an extent of 100.
  EXPECT_EQ(loaded->GetMaximum(), (cl_FOWGrid::t_Corner{50.0f, 120.0f}));
}

}  // namespace
}  // namespace gridtest
