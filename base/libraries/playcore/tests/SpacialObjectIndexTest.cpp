#include <algorithm>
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
    EXPECT_TRUE(capture.Contains(yarvo::services::EN_LOG_LEVEL_WARNING,
                                 "is outside the spatial index and not filed"))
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
  Add("far", {-900, 0, -2500});    // 1600 from the centre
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
  Add("east", {500, 0, -2500});             // cell (20, 19), 1000 away, filed first
  Add("west", {-1500, 0, -2500});           // the centre cell, 1000 away
  Add("close", {-700, 0, -2500});
  Add("distant", {60000, 0, -2500});  // 60500 away: beyond 46340, whose square leaves 32 bits

  struct {
    int range, max;
    char const* names;
  } const cases[] = {
      {4999, 10, "close west "},       // the centre cell only
      {5000, 10, "close west east "},  // and the 8 around it; equal distances by discovery
      {5000, 2, "close west "},
      {5000, 0, "close west east "},  // 0: all of them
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

// The searches as they read every object of the cells, for comparison: the cells in scan order
// and rings, each object's own position, and the nearest by truncated distance, ties by discovery.
std::vector<cl_SimObject*> ReferenceFind(cl_SpacialObjectIndex const& index,
                                         cl_Vector3 const& centre, int range, int typeMask) {
  std::vector<i_Cell> cells;
  index.GetCellsInRange(cells, centre, range);
  std::vector<cl_SimObject*> out;
  for (i_Cell const& cell : cells) {
    for (st_CellEntry const& entry : cell.GetEntryVector()) {
      int64_t const maxSquared = static_cast<int64_t>(range) * range;
      if (cl_SpacialObjectIndex::CheckObject(entry.m_pObject, centre, maxSquared, typeMask,
                                             nullptr) >= 0.0f)
        out.push_back(entry.m_pObject);
    }
  }
  return out;
}

std::vector<cl_SimObject*> ReferenceNearest(cl_SpacialObjectIndex const& index,
                                            cl_Vector3 const& centre, int range, int maxCount,
                                            int typeMask) {
  int minX, minZ, maxX, maxZ;
  index.GetDimensions(minX, minZ, maxX, maxZ);
  int const cellIndex = index.GetCellIndexByPosition(centre);
  if (cellIndex < 0) return {};
  int const cellsX = (maxX - minX) / cl_SpacialObjectIndex::ms_CellSize;
  int const cx = cellIndex % cellsX, cz = cellIndex / cellsX;
  int rings = std::min(range / cl_SpacialObjectIndex::ms_CellSize, 40);
  int64_t const maxSquared = static_cast<int64_t>(range) * range;
  std::vector<std::pair<int64_t, cl_SimObject*>> found;
  auto visit = [&](int x, int z) {
    if (!index.IsLegalCellCoord(x, z)) return;
    for (st_CellEntry const& entry : index.GetCell(x + z * cellsX)->GetEntryVector()) {
      float const d = cl_SpacialObjectIndex::CheckObject(entry.m_pObject, centre, maxSquared,
                                                         typeMask, nullptr);
      if (d >= 0.0f) found.emplace_back(static_cast<int64_t>(d), entry.m_pObject);
    }
  };
  for (int k = 0; k <= rings; ++k) {
    // Each ring from its corner of least x and z: along +x, +z, -x, -z.
    int x = cx - k, z = cz - k;
    if (k == 0) visit(x, z);
    int const steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int side = 0; k > 0 && side < 4; ++side) {
      for (int i = 0; i < 2 * k; ++i, x += steps[side][0], z += steps[side][1]) visit(x, z);
    }
    if (static_cast<int64_t>(found.size()) > maxCount) rings = std::min(rings, k + 1);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](auto const& a, auto const& b) { return a.first < b.first; });
  if (maxCount > 0 && found.size() > static_cast<size_t>(maxCount))
    found.resize(static_cast<size_t>(maxCount));
  std::vector<cl_SimObject*> out;
  for (auto const& f : found) out.push_back(f.second);
  return out;
}

// The index measures from its copies of the positions and skips cells that cannot hold a nearer
// object; it must answer as reading every object does, in the same order, through moves,
// removals and type flags. Objects stand on a coarse lattice so that many distances are equal.
TEST_F(IndexFixture, SearchesAnswerAsReadingEveryObjectDoes) {
  uint32_t seed = 11;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  // A 30000-unit square around the origin, on a lattice of 250: nine cells and their neighbours.
  for (int i = 0; i < 1500; ++i) {
    Add("s", {static_cast<float>(250 * (next(121) - 60)), static_cast<float>(next(3) * 100),
              static_cast<float>(250 * (next(121) - 60))});
    if (next(4) == 0) sims.back()->SetTypeFlags(2);
  }
  for (int i = 0; i < 300; ++i) {  // moves, some across cells, and removals
    cl_RecordingSim* sim = sims[static_cast<size_t>(next(static_cast<int>(sims.size())))];
    if (next(5) == 0) {
      index.Remove(sim);
    } else {
      sim->SetPosition({static_cast<float>(250 * (next(121) - 60)), 0.0f,
                        static_cast<float>(250 * (next(121) - 60))});
      index.UpdatePos(sim);
    }
  }
  for (int q = 0; q < 200; ++q) {
    cl_Vector3 const centre(static_cast<float>(next(30000) - 15000), 0.0f,
                            static_cast<float>(next(30000) - 15000));
    int const range = 1000 + next(9000);
    int const typeMask = next(3) == 0 ? 2 : 0;
    std::vector<cl_SimObject*> found;
    index.Find(found, centre, range, 1 << 30, typeMask, nullptr);
    ASSERT_EQ(found, ReferenceFind(index, centre, range, typeMask)) << q;
    for (int maxCount : {1, 8, 0}) {
      found.clear();
      index.FindNearest(found, centre, range, maxCount, typeMask, nullptr);
      ASSERT_EQ(found, ReferenceNearest(index, centre, range, maxCount, typeMask))
          << q << " " << maxCount;
    }
  }
}

// The scans pass over cells that never held an entry; they must answer as reading every cell of
// the square does where the filed cells are few and lie off the centre, after cells were emptied
// by moves and removals, and once one object is filed far off.
TEST_F(IndexFixture, SearchesBesideTheFiledCellsAnswerAsReadingEveryCellDoes) {
  uint32_t seed = 29;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  auto compare = [&](char const* phase) {
    for (int q = 0; q < 300; ++q) {
      // Round the cluster and well past its edges.
      cl_Vector3 const centre(static_cast<float>(next(50000) - 30000), 0.0f,
                              static_cast<float>(next(40000) - 10000));
      int const range = 100 + next(12000);
      std::vector<cl_SimObject*> found;
      index.Find(found, centre, range, 1 << 30, 0, nullptr);
      ASSERT_EQ(found, ReferenceFind(index, centre, range, 0)) << phase << " " << q;
      std::vector<cl_SimObject*> expected = ReferenceFind(index, centre, range, 1);
      std::vector<cl_SimObject*> const second = ReferenceFind(index, centre, range, 2);
      expected.insert(expected.end(), second.begin(), second.end());
      found.clear();
      index.FindTwoKinds(found, centre, range, 1 << 30, 1, 2);
      ASSERT_EQ(found, expected) << phase << " " << q;
    }
  };
  // A cluster of a few cells, on other rows than columns: x from -12000 to 3000 (cells 17 to
  // 20), z from 5000 to 14000 (21 and 22).
  for (int i = 0; i < 200; ++i) {
    Add("s",
        {static_cast<float>(next(15000) - 12000), 0.0f, static_cast<float>(next(9000) + 5000)});
    sims.back()->SetTypeFlags(1 + next(3));
  }
  compare("cluster");
  // On the box's edges: an object on the first and the last position of its outer cells (as
  // the index makes them), asked for from outside at about the range along the axis.
  auto cellOf = [&](float x, float z) {
    int const cell = index.GetCellIndexByPosition({x, 0.0f, z});
    return std::pair<int, int>(cell % 40, cell / 40);
  };
  auto edge = [&](float from, float toward, auto&& inCell) {
    float at = from;
    while (!inCell(at)) at = std::nextafter(at, toward);
    return at;
  };
  float const low = -HUGE_VALF, high = HUGE_VALF;
  float const xs[] = {edge(-15010.0f, high, [&](float x) { return cellOf(x, 9000).first == 17; }),
                      edge(5010.0f, low, [&](float x) { return cellOf(x, 9000).first == 20; })};
  float const zs[] = {edge(4990.0f, high, [&](float z) { return cellOf(-5000, z).second == 21; }),
                      edge(15010.0f, low, [&](float z) { return cellOf(-5000, z).second == 22; })};
  for (int side = 0; side < 2; ++side) {
    Add("x edge", {xs[side], 0.0f, 9000.0f});
    Add("z edge", {-5000.0f, 0.0f, zs[side]});
  }
  for (int side = 0; side < 2; ++side) {
    float const out = side == 0 ? -1.0f : 1.0f;
    for (int range : {1, 250, 4999, 5000, 5001}) {
      for (int ulps = -2; ulps <= 2; ++ulps) {
        float cx = xs[side] + out * static_cast<float>(range), cz = zs[side] + out * range;
        for (int k = 0; k < std::abs(ulps); ++k) {
          cx = std::nextafter(cx, ulps < 0 ? low : high);
          cz = std::nextafter(cz, ulps < 0 ? low : high);
        }
        for (cl_Vector3 const centre : {cl_Vector3(cx, 0.0f, 9000.0f), cl_Vector3(-5000, 0, cz)}) {
          std::vector<cl_SimObject*> found;
          index.Find(found, centre, range, 1 << 30, 0, nullptr);
          ASSERT_EQ(found, ReferenceFind(index, centre, range, 0))
              << side << " " << range << " " << ulps << " " << centre.x << " " << centre.z;
        }
      }
    }
  }
  // Left of the grid's first column but less than a cell off, a position truncates into it:
  // squares reaching there scan the first column.
  {
    cl_SpacialObjectIndex corner{0, 0, 20000, 20000};
    cl_SmartPointer<cl_RecordingSim> const west = MakeSim("west", {-150.0f, 0.0f, 300.0f});
    cl_SmartPointer<cl_RecordingSim> const north = MakeSim("north", {300.0f, 0.0f, -150.0f});
    corner.UpdatePos(west);
    corner.UpdatePos(north);
    for (int range : {100, 160, 4000}) {
      for (cl_Vector3 const centre : {cl_Vector3(-300, 0, 300), cl_Vector3(300, 0, -300)}) {
        std::vector<cl_SimObject*> found;
        corner.Find(found, centre, range, 1 << 30, 0, nullptr);
        ASSERT_EQ(found, ReferenceFind(corner, centre, range, 0)) << range;
      }
    }
    corner.Remove(west);
    corner.Remove(north);
  }
  // Moves within and out of the cluster, and removals: some cells empty again.
  for (int i = 0; i < 120; ++i) {
    cl_RecordingSim* sim = sims[static_cast<size_t>(next(static_cast<int>(sims.size())))];
    if (next(3) == 0) {
      index.Remove(sim);
    } else {
      sim->SetPosition(
          {static_cast<float>(next(6000) - 12000), 0.0f, static_cast<float>(next(4000) + 6000)});
      index.UpdatePos(sim);
    }
  }
  compare("moved");
  for (cl_RecordingSim* sim : sims) index.Remove(sim);
  compare("emptied");
  sims.front()->SetPosition({16000.0f, 0.0f, 8000.0f});
  index.UpdatePos(sims.front());
  compare("one far off");
}

// One scan for two kinds answers as two searches do: each kind in scan order up to the count, the
// first kind's before the second's, an object of both kinds in both lists, though one kind's list
// fills long before the other's or never does.
TEST_F(IndexFixture, FindTwoKindsAnswersAsTwoFindsDo) {
  uint32_t seed = 5;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  int const flags[] = {0, 1, 1, 1, 4, 5, 2, 1};
  for (int i = 0; i < 600; ++i) {
    Add("s", {static_cast<float>(50 * (next(201) - 100)), 0.0f,
              static_cast<float>(50 * (next(201) - 100))});
    sims.back()->SetTypeFlags(flags[next(8)]);
  }
  struct {
    int first, second;
  } const kinds[] = {{1, 4}, {4, 1}, {1, 1}, {0, 4}, {5, 2}};
  for (int q = 0; q < 60; ++q) {
    cl_Vector3 const centre(static_cast<float>(next(8000) - 4000), 0.0f,
                            static_cast<float>(next(8000) - 4000));
    int const range = 100 + next(3000);
    for (auto const& kind : kinds) {
      for (int maxCount : {1, 3, 8, 40, -1, 0}) {
        std::vector<cl_SimObject*> expected{sims.front()}, found{sims.front()};
        index.Find(expected, centre, range, maxCount, kind.first, nullptr);
        index.Find(expected, centre, range, maxCount, kind.second, nullptr);
        index.FindTwoKinds(found, centre, range, maxCount, kind.first, kind.second);
        ASSERT_EQ(found, expected)
            << q << " " << kind.first << " " << kind.second << " " << maxCount;
      }
    }
  }
}

// A filed object that moves within the world keeps its cell until the world refiles it, but the
// searches of its cell see it where it is at once.
TEST(IndexMoves, AMovedObjectIsFoundWhereItIs) {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  cl_SmartPointer<cl_RecordingSim> sim = MakeSim("moving", {1000, 0, 1000});
  world->AttachObject(*sim);
  cl_SpacialObjectIndex* index = world->GetSpacialObjIndex();
  index->UpdatePos(sim);
  int const cell = sim->GetCellIndex();
  sim->SetPosition({4000, 0, 4000});  // the same cell
  std::vector<cl_SimObject*> found;
  EXPECT_EQ(index->Find(found, {1000, 0, 1000}, 500, 10, 0, nullptr), nullptr);
  EXPECT_EQ(index->FindNearest(found, {4100, 0, 4000}, 500, 10, 0, nullptr), sim.Get());
  // Another cell: filed in the old one until refiled, so neither place finds it.
  sim->SetPosition({6000, 0, 1000});
  EXPECT_EQ(sim->GetCellIndex(), cell);
  found.clear();
  EXPECT_EQ(index->Find(found, {4000, 0, 4000}, 100, 10, 0, nullptr), nullptr);
  EXPECT_EQ(index->Find(found, {6000, 0, 1000}, 100, 10, 0, nullptr), nullptr);
  index->UpdatePos(sim);
  EXPECT_NE(sim->GetCellIndex(), cell);
  EXPECT_EQ(index->Find(found, {6000, 0, 1000}, 100, 10, 0, nullptr), sim.Get());
  index->Remove(sim);
  world->Exit();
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

// The names of the entries of the cell at (1000, 0, 0), in their order.
std::string CellNames(cl_SimWorld& world, char const* separator) {
  cl_SpacialObjectIndex const* index = world.GetSpacialObjIndex();
  std::string text;
  for (st_CellEntry const& entry :
       index->GetCell(index->GetCellIndexByPosition({1000, 0, 0}))->GetEntryVector()) {
    text += std::string(entry.m_pObject->GetName()) + separator;
  }
  return text;
}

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
  auto names = [](cl_SimWorld& in) { return CellNames(in, " "); };
  ASSERT_EQ(names(*world), "d b c ");

  cl_SmartPointer<cl_SimWorld> loaded = RoundTrip<cl_SimWorld>(*world);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names(*loaded), "d b c ");
  // Its searches find them there, in that order.
  std::vector<cl_SimObject*> found;
  loaded->GetSpacialObjIndex()->Find(found, {1100.0f, 0.0f, 0.0f}, 1000, 10, 0, nullptr);
  std::string foundNames;
  for (cl_SimObject* sim : found) foundNames += std::string(sim->GetName()) + " ";
  EXPECT_EQ(foundNames, "d b c ");
  EXPECT_EQ(loaded->GetChildAt(0), loaded->GetSpacialObjIndex());

  cl_SmartPointer<cl_SimWorld> older;
  WithVersion(cl_SpacialObjectIndex::m_cs, 0, [&] { older = RoundTrip<cl_SimWorld>(*world); });
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(names(*older), "a b c d ");
  loaded->Exit();
  older->Exit();
  world->Exit();
}

// An object that files itself as soon as it knows its world, as game objects do.
class cl_SelfFilingSim : public cl_RecordingSim {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SelfFilingSim"; }
  void SetWorld(cl_SimWorld* world) override {
    cl_RecordingSim::SetWorld(world);
    if (world && world->GetSpacialObjIndex()) world->GetSpacialObjIndex()->UpdatePos(this);
  }
};
YARVO_IMPLEMENT_CLASS(cl_SelfFilingSim, cl_RecordingSim, 0)

// A loaded index holds exactly what the saved one held: an object that filed itself while the
// world loaded, though the saved index did not hold it, leaves again, and the saved order stays.
TEST(IndexSavegame, WhatFiledItselfWhileLoadingLeavesUnlessTheSavegameHeldIt) {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  std::vector<cl_SmartPointer<cl_SelfFilingSim>> sims;
  for (char const* name : {"filed", "unfiled", "also filed"}) {
    cl_SmartPointer<cl_SelfFilingSim> sim = new cl_SelfFilingSim();
    sim->SetName(name);
    sim->SetPosition({1000.0f + 100.0f * static_cast<float>(sims.size()), 0, 0});
    world->AttachObject(*sim);
    sims.push_back(sim);
  }
  world->GetSpacialObjIndex()->Remove(sims[1]);
  auto names = [](cl_SimWorld& in) { return CellNames(in, ", "); };
  ASSERT_EQ(names(*world), "filed, also filed, ");

  cl_SmartPointer<cl_SimWorld> loaded = RoundTrip<cl_SimWorld>(*world);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(names(*loaded), "filed, also filed, ");
  auto* unfiled = loaded->GetObjectByID(sims[1]->GetID());
  ASSERT_NE(unfiled, nullptr);
  EXPECT_EQ(unfiled->GetCellIndex(), -1);
  loaded->Exit();
  world->Exit();
}

// An object can only leave the index through its world. A savegame whose index files an object
// the world does not hold (a damaged one can) leaves it out on load: filed, it would stay
// behind when the savegame's last hold on it goes.
TEST(IndexSavegame, AnObjectOutsideTheWorldIsNotFiledOnLoad) {
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  world->SetRenderable(false);
  ASSERT_TRUE(world->Init());
  cl_SmartPointer<cl_RecordingSim> member = MakeSim("member", {1000, 0, 0});
  world->AttachObject(*member);
  world->GetSpacialObjIndex()->UpdatePos(member);
  cl_SmartPointer<cl_RecordingSim> stranger = MakeSim("stranger", {1100, 0, 0});
  world->GetSpacialObjIndex()->UpdatePos(stranger);
  ASSERT_EQ(CellNames(*world, " "), "member stranger ");

  cl_SmartPointer<cl_SimWorld> loaded = RoundTrip<cl_SimWorld>(*world);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(CellNames(*loaded, " "), "member ");
  loaded->Exit();
  world->GetSpacialObjIndex()->Remove(stranger);
  world->Exit();
}

}  // namespace
}  // namespace simtest
