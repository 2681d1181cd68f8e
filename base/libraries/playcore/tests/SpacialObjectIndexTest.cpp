#include <climits>

#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"
#include "SimFixture.h"

namespace simtest {
namespace {

// The world's grid: -100000 .. 100000 on both axes, 40 x 40 cells.
struct IndexFixture : ::testing::Test {
  cl_SpacialObjectIndex index{-100000, -100000, 100000, 100000};
  std::vector<cl_SmartPointer<cl_RecordingSim>> sims;

  cl_RecordingSim* Add(char const* name, cl_Vector3 where) {
    sims.push_back(MakeSim(name, where));
    index.UpdatePos(sims.back());
    return sims.back();
  }
  void TearDown() override {
    for (auto& sim : sims) index.Remove(sim);
  }
  static std::string Names(std::vector<cl_SimObject*> const& found) {
    std::string names;
    for (auto* sim : found) names += std::string(sim->GetName()) + " ";
    return names;
  }
};

TEST_F(IndexFixture, CellsOfPositions) {
  struct {
    float x, z;
    int cell;
  } const cases[] = {
      {0, 0, 779},  // 100000 * 0.0002f is just below 20: column and row 19
      {-100000, 0, 19 * 40},
      {-104000, 0, 19 * 40},  // up to one cell below the minimum still truncates to 0
      {100000, 0, 39 + 19 * 40},
      {100001, 0, -1},  // column 40 is outside
      {0, -100001 - 5000, -1},
      {1e30f, 0, -1},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(index.GetCellIndexByPosition({c.x, 0, c.z}), c.cell) << c.x << " " << c.z;
    auto* sim = Add("s", {c.x, 0, c.z});
    EXPECT_EQ(sim->GetCellIndex(), c.cell) << c.x << " " << c.z;  // outside: not filed
  }
  int filed = 0;
  for (int i = 0; i < index.GetCellCount(); ++i) filed += index.GetCell(i)->GetEntryCount();
  EXPECT_EQ(filed, 4);
}

// An object put outside the grid is never filed; whether it was made out there or left a cell,
// the index says so in one warning.
TEST_F(IndexFixture, AnObjectOutsideTheGridIsReported) {
  struct {
    char const* name;
    bool filedFirst;
  } const cases[] = {{"made outside", false}, {"left its cell", true}};
  for (auto const& c : cases) {
    yarvo::services::cl_LogCapture capture;
    auto sim = MakeSim(c.name, c.filedFirst ? cl_Vector3(0, 0, 0) : cl_Vector3(200000, 0, 0));
    sims.push_back(sim);
    if (c.filedFirst) {
      index.UpdatePos(sim);
      ASSERT_EQ(sim->GetCellIndex(), 779) << c.name;
      sim->SetPosition({200000, 0, 0});
    }
    index.UpdatePos(sim);
    EXPECT_EQ(sim->GetCellIndex(), -1) << c.name;
    EXPECT_EQ(sim->GetCellEntryIndex(), -1) << c.name;
    EXPECT_EQ(capture.Count(yarvo::services::EN_LOG_LEVEL_WARNING), 1) << c.name;
    EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_WARNING, "is outside the spatial index and not filed"))
        << c.name;
  }
}

TEST_F(IndexFixture, SwapRemovalKeepsEntryIndices) {
  auto* a = Add("a", {10, 0, 10});
  auto* b = Add("b", {20, 0, 20});
  auto* c = Add("c", {30, 0, 30});
  EXPECT_EQ(b->GetCellEntryIndex(), 1);
  index.Remove(a);
  i_Cell const* cell = index.GetCell(c->GetCellIndex());
  ASSERT_EQ(cell->GetEntryCount(), 2);
  EXPECT_EQ(cell->GetEntry(0).m_pObject, c);
  EXPECT_EQ(c->GetCellEntryIndex(), 0);
  EXPECT_EQ(a->GetCellIndex(), -1);
  EXPECT_EQ(a->GetCellEntryIndex(), -1);
}

TEST_F(IndexFixture, FindByRange) {
  Add("far", {-900, 0, -2500});  // 1600 from the centre
  Add("edge", {-1500, 0, -2500});  // exactly the range
  Add("near", {-2000, 0, -2500});
  Add("typed", {-2100, 0, -2500});
  sims.back()->SetTypeFlags(6);
  cl_Vector3 const centre(-2500, 0, -2500);

  std::vector<cl_SimObject*> found;
  EXPECT_EQ(index.Find(found, centre, 1000, 10, 0, nullptr), sims[3].Get());
  EXPECT_EQ(Names(found), "edge near typed ");

  found.clear();  // an object at exactly the range is appended but never the nearest
  EXPECT_EQ(index.Find(found, centre, 1000, 10, 2, nullptr), sims[3].Get());
  EXPECT_EQ(Names(found), "typed ");
  found.clear();
  EXPECT_EQ(index.Find(found, {-2500, 0, -3500}, 1000, 10, 0, nullptr), nullptr);

  found.clear();  // maximum 1 stops at the first in scan order
  EXPECT_EQ(index.Find(found, centre, 1001, 1, 0, nullptr), sims[1].Get());
  EXPECT_EQ(Names(found), "edge ");
  found.clear();
  EXPECT_EQ(index.Find(found, centre, 1000, 1, 0, nullptr), nullptr);
  EXPECT_EQ(Names(found), "edge ");
  found.clear();
  EXPECT_EQ(index.Find(found, centre, 1000, 0, 0, nullptr), nullptr);
  EXPECT_TRUE(found.empty());

  found.clear();  // a class filter
  EXPECT_EQ(index.Find(found, centre, 1000, 10, 0, &cl_SpacialObjectIndex::m_cs), nullptr);
}

TEST_F(IndexFixture, FindNearestByRings) {
  cl_Vector3 const centre(-500, 0, -2500);  // cell (19, 19), 500 from its upper x edge
  Add("east", {500, 0, -2500});     // cell (20, 19), 1000 away, filed first
  Add("west", {-1500, 0, -2500});   // the centre cell, 1000 away
  Add("close", {-700, 0, -2500});
  Add("distant", {60000, 0, -2500});  // 60500 away: beyond 46340, whose square leaves 32 bits

  struct {
    int range, max;
    char const* names;
  } const cases[] = {
      {4999, 10, "close west "},           // the centre cell only
      {5000, 10, "close west east "},      // and the 8 around it; equal distances by discovery
      {5000, 2, "close west "},
      {5000, 0, "close west east "},       // 0: all of them
      {61000, 10, "close west east distant "},
      {INT_MAX, 10, "close west east distant "},  // stops at the grid's last ring
  };
  for (auto const& c : cases) {
    std::vector<cl_SimObject*> found;
    cl_SimObject* first = index.FindNearest(found, centre, c.range, c.max, 0, nullptr);
    EXPECT_EQ(Names(found), c.names) << c.range << " " << c.max;
    EXPECT_EQ(first, found.empty() ? nullptr : found.front());
  }
  std::vector<cl_SimObject*> found;
  EXPECT_EQ(index.FindNearest(found, {200000, 0, 0}, 5000, 10, 0, nullptr), nullptr);
  EXPECT_EQ(index.Find(found, centre, 61000, 10, 0, nullptr), sims[2].Get());
  EXPECT_EQ(found.size(), 4u);
}

TEST_F(IndexFixture, ExitCheckUnfilesWhatIsLeft) {
  auto* a = Add("a", {0, 0, 0});
  index.ExitCheck();
  EXPECT_EQ(a->GetCellIndex(), -1);
  EXPECT_EQ(index.GetCell(779)->GetEntryCount(), 0);
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// A loaded world finds its objects where the saved one did, in the same order: the order of a
// cell follows the removals it has seen, which a fresh filing would not repeat. A savegame of
// an older build, whose index holds nothing, gets its objects filed anew.
TEST(IndexSavegame, ALoadedWorldFindsWhatTheSavedOneFound) {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  std::vector<cl_SmartPointer<cl_RecordingSim>> sims;
  for (char const* name : {"a", "b", "c", "d"}) {
    sims.push_back(MakeSim(name, {1000.0f + 100.0f * static_cast<float>(sims.size()), 0, 0}));
    world->AttachObject(*sims.back());
    world->GetSpacialObjIndex()->UpdatePos(sims.back());
  }
  world->GetSpacialObjIndex()->Remove(sims[0]);  // d takes a's place
  // The entries of the one cell, in their order.
  auto names = [](cl_SimWorld& in) {
    cl_SpacialObjectIndex const* index = in.GetSpacialObjIndex();
    std::string text;
    for (st_CellEntry const& entry : index->GetCell(index->GetCellIndexByPosition({1000, 0, 0}))->GetEntryVector()) {
      text += std::string(entry.m_pObject->GetName()) + " ";
    }
    return text;
  };
  ASSERT_EQ(names(*world), "d b c ");

  cl_SmartPointer<cl_SimWorld> loaded = RoundTrip<cl_SimWorld>(*world);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names(*loaded), "d b c ");
  EXPECT_EQ(loaded->GetChildAt(0), loaded->GetSpacialObjIndex());

  cl_SmartPointer<cl_SimWorld> older;
  WithVersion(cl_SpacialObjectIndex::m_cs, 0, [&] { older = RoundTrip<cl_SimWorld>(*world); });
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(names(*older), "a b c d ");
  loaded->Exit();
  older->Exit();
  world->Exit();
}

}  // namespace
}  // namespace simtest
