#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <random>

#include "PathFixture.h"
#include "playcore/PathGrid.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/PathTesting.h"
#include "services/Log.h"

namespace pathtest {
namespace {

using yarvo::playcore::st_PathGridTesting;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;
using yarvo::services::EN_LOG_LEVEL_WARNING;

struct st_Expansion {
  int x, y;
  float f;
};

void Record(void* context, int x, int y, float f) {
  static_cast<std::vector<st_Expansion>*>(context)->push_back({x, y, f});
}

// A search from `start` to `end`, along legs queued after FindPath as a mesh would queue them.
struct st_SearchCase {
  Cell start, end;
  std::deque<Cell> waypoints;
};

// Whether two searches closed the same cells in the same order with the same f bit for bit;
// where not, the first expansion that differs.
::testing::AssertionResult SameExpansions(std::vector<st_Expansion> const& a,
                                          std::vector<st_Expansion> const& b) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " expansions against " << b.size();
  for (size_t k = 0; k < a.size(); ++k) {
    uint32_t bitsA = 0, bitsB = 0;
    std::memcpy(&bitsA, &a[k].f, 4);
    std::memcpy(&bitsB, &b[k].f, 4);
    if (a[k].x != b[k].x || a[k].y != b[k].y || bitsA != bitsB)
      return ::testing::AssertionFailure() << "expansion " << k << " differs";
  }
  return ::testing::AssertionSuccess();
}

class Grid : public PathWorld {
 protected:
  // A bitmap map of the rows (legend of Raster), as map 1, and a grid on it for pattern 0:
  // '.' factor 1, '2' factor 2, '~' factor 150, '#' impassable (0).
  std::unique_ptr<cl_PathGrid> Make(std::vector<std::string> const& rows) {
    int const w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    WriteBitmap("grid.bmp", w, h, Raster(rows));
    cl_PathTerrainTypeInfo* info = m_pFinder->CreateTerrainTypeInfo("BITMAPgrid.bmp", 1);
    EXPECT_NE(info, nullptr);
    // These are searches over cells: no navigation mesh guides them.
    if (info) info->GetMap()->AllowSegmenting(false);
    cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(0);
    pattern->SetFactor(1, 1.0f);
    pattern->SetFactor(2, 2.0f);
    pattern->SetFactor(6, 150.0f);
    pattern->SetFactor(12, 0.0f);
    std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
    EXPECT_NE(grid, nullptr);
    if (grid) st_PathGridTesting::SetExpansionObserver(*grid, Record, &m_Expansions);
    return grid;
  }
  // Steps until the search stops; the cells handed out at each 5 or 6, as a mover gets them.
  int Run(cl_PathGrid& grid, std::vector<std::vector<Cell>>* legs = nullptr) {
    for (int i = 0; i < 1000000; ++i) {
      int const result = grid.SingleStepPath();
      if (result == EN_PATHSTATE_PROCESSING) continue;
      if (legs && (result == EN_PATHSTATE_PARTIAL || result == EN_PATHSTATE_FINISHED)) {
        std::vector<Cell>& cells = grid.GetResultPoints();
        legs->emplace_back(cells.begin(), cells.end());
        cells.clear();
      }
      if (result != EN_PATHSTATE_PARTIAL) return result;
    }
    return -1;
  }
  std::vector<st_Expansion> m_Expansions;
};

std::vector<std::string> Open(int w, int h) {
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

TEST(PathCost, DistancesAndCosts) {
  struct st_Case {
    Cell a, b;
    float factor;
    float cost;
  } const cases[] = {{{0, 0}, {1, 1}, 1.0f, 1.41f}, {{0, 0}, {1, 1}, 2.0f, 2.82f},
                     {{0, 0}, {1, 0}, 2.0f, 2.0f},  {{0, 0}, {3, 1}, 1.0f, 3.41f},
                     {{3, 1}, {0, 0}, 0.0f, 3.41f}, {{0, 0}, {0, 5}, 1e-8f, 5.0f}};
  for (auto const& c : cases)
    EXPECT_FLOAT_EQ(cl_PathGrid::Cost(c.a, c.b, c.factor, false), c.cost) << c.factor;
}

TEST_F(Grid, StartEqualToEnd) {
  auto grid = Make(Open(5, 5));
  ASSERT_EQ(grid->FindPath({2, 2}, {2, 2}), EN_PATHSTATE_IDLE);
  std::vector<std::vector<Cell>> legs;
  EXPECT_EQ(Run(*grid, &legs), EN_PATHSTATE_FINISHED);
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(legs[0], std::vector<Cell>{Cell(2, 2)});
  EXPECT_EQ(m_Expansions.size(), 1u);
}

TEST_F(Grid, LegsDropTheirLastTwoCellsAndTheirFirst) {
  struct st_Case {
    Cell end;
    std::vector<Cell> received;
  } const cases[] = {
      {{10, 0}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
      {{3, 0}, {{1, 0}}},  // four cells: (0,0) (1,0) go, then the first is dropped
      {{2, 0}, {{0, 0}}},  // three cells or fewer keep only the first
      {{1, 0}, {{0, 0}}},
  };
  for (auto const& c : cases) {
    auto grid = Make(Open(12, 3));
    ASSERT_EQ(grid->FindPath({0, 0}, c.end), EN_PATHSTATE_IDLE);
    std::vector<std::vector<Cell>> legs;
    EXPECT_EQ(Run(*grid, &legs), EN_PATHSTATE_FINISHED);
    ASSERT_EQ(legs.size(), 1u);
    EXPECT_EQ(legs[0], c.received) << c.end.x;
  }
}

TEST_F(Grid, QueuedLegsRunInTurn) {
  auto grid = Make(Open(24, 3));
  ASSERT_EQ(grid->FindPath({0, 0}, {20, 0}), EN_PATHSTATE_IDLE);
  st_PathGridTesting::QueueWaypoints(*grid, {{0, 0}, {5, 0}, {10, 0}, {20, 0}});
  std::vector<std::vector<Cell>> legs;
  EXPECT_EQ(Run(*grid, &legs), EN_PATHSTATE_FINISHED);
  // Legs (0,0)-(10,0), (10,0)-(20,0) and (20,0) alone, each without its last two cells and first.
  ASSERT_EQ(legs.size(), 3u);
  std::vector<Cell> first, second;
  for (int x = 1; x <= 8; ++x) first.push_back({x, 0});
  for (int x = 11; x <= 18; ++x) second.push_back({x, 0});
  EXPECT_EQ(legs[0], first);
  EXPECT_EQ(legs[1], second);
  EXPECT_EQ(legs[2], std::vector<Cell>{Cell(20, 0)});
}

TEST_F(Grid, ALegAfterALongOneExpandsAsTheSameLegSearchedAlone) {
  // The first leg crosses a wide field, so the cell index grows far past what the short legs
  // back over its cells take: each of them must expand exactly as the same leg in a new grid.
  auto grid = Make(Open(64, 48));
  ASSERT_EQ(grid->FindPath({0, 0}, {62, 44}), EN_PATHSTATE_IDLE);
  st_PathGridTesting::QueueWaypoints(
      *grid, {{0, 0}, {2, 2}, {60, 44}, {40, 30}, {36, 26}, {20, 14}, {22, 12}});
  std::vector<size_t> ends;  // where each leg's expansions end
  int result = EN_PATHSTATE_PROCESSING;
  for (int i = 0;
       i < 1000000 && (result == EN_PATHSTATE_PROCESSING || result == EN_PATHSTATE_PARTIAL); ++i) {
    result = grid->SingleStepPath();
    if (result == EN_PATHSTATE_PARTIAL || result == EN_PATHSTATE_FINISHED)
      ends.push_back(m_Expansions.size());
  }
  EXPECT_EQ(result, EN_PATHSTATE_FINISHED);
  ASSERT_GE(ends.size(), 3u);
  std::vector<st_Expansion> const queued = m_Expansions;
  for (size_t leg = 1; leg < ends.size(); ++leg) {
    size_t const first = ends[leg - 1], last = ends[leg];
    if (last - first < 2) continue;
    m_Expansions.clear();
    auto alone = Make(Open(64, 48));
    Cell const from{queued[first].x, queued[first].y}, to{queued[last - 1].x, queued[last - 1].y};
    ASSERT_EQ(alone->FindPath(from, to), EN_PATHSTATE_IDLE);
    EXPECT_EQ(Run(*alone), EN_PATHSTATE_FINISHED);
    ASSERT_EQ(m_Expansions.size(), last - first) << leg;
    for (size_t i = 0; i < m_Expansions.size(); ++i) {
      st_Expansion const& a = m_Expansions[i];
      st_Expansion const& b = queued[first + i];
      ASSERT_TRUE(a.x == b.x && a.y == b.y && a.f == b.f) << leg << " " << i;
    }
  }
}

TEST_F(Grid, EqualFExpandsInArrivalOrder) {
  // Two gaps at the same distance: the right-hand neighbours arrive first, so the search
  // expands them first and the path takes the right gap.
  auto grid = Make(
      {".......", ".......", ".......", ".......", ".......", "#.###.#", ".......", "......."});
  ASSERT_EQ(grid->FindPath({3, 3}, {3, 7}), EN_PATHSTATE_IDLE);
  std::vector<std::vector<Cell>> legs;
  ASSERT_EQ(Run(*grid, &legs), EN_PATHSTATE_FINISHED);
  auto at = [this](int x, int y) {
    for (size_t i = 0; i < m_Expansions.size(); ++i)
      if (m_Expansions[i].x == x && m_Expansions[i].y == y) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(at(2, 4), 0);
  EXPECT_LT(at(4, 4), at(2, 4));
  EXPECT_EQ(m_Expansions[static_cast<size_t>(at(4, 4))].f,
            m_Expansions[static_cast<size_t>(at(2, 4))].f);
  bool right = false;
  for (Cell const& cell : legs[0]) right = right || (cell.y == 5 && cell.x == 5);
  EXPECT_TRUE(right);
}

TEST_F(Grid, DiagonalStepsCostTheFromCellsFactor) {
  auto grid = Make({"2.", ".."});
  cl_PathGridData* down = grid->FindPathDirect({0, 0}, {1, 1}, 0.0f);
  ASSERT_NE(down, nullptr);
  EXPECT_FLOAT_EQ(down->GetCompletionCost(), 2.82f);
  cl_PathGridData* up = grid->FindPathDirect({1, 1}, {0, 0}, 0.0f);
  ASSERT_NE(up, nullptr);
  EXPECT_FLOAT_EQ(up->GetCompletionCost(), 1.41f);
  // A cost limit below the path's cost stops the search.
  EXPECT_EQ(grid->FindPathDirect({0, 0}, {1, 1}, 1.0f), nullptr);
}

TEST_F(Grid, SearchesSeeFactorsAndCellsChangedAfterTheGridWasMade) {
  // Column 2 is of type 9, which has no factor yet: a search from open ground cannot cross it.
  auto grid = Make({"..9..", "..9..", "..9.."});
  cl_LogCapture log;
  EXPECT_EQ(grid->FindPathDirect({0, 1}, {4, 1}, 0.0f), nullptr);
  m_pFinder->GetPrefPattern(0)->SetFactor(9, 2.0f);
  cl_PathGridData* across = grid->FindPathDirect({0, 1}, {4, 1}, 0.0f);
  ASSERT_NE(across, nullptr);
  EXPECT_FLOAT_EQ(across->GetCompletionCost(), 5.0f);  // the step off column 2 costs 2
  // A wall drawn into the map's cells closes the way again, and a gap opens it.
  cl_PathTerrainTypeMap* map = m_pFinder->GetTerrainTypeInfo(1)->GetMap();
  for (int y = 0; y < 3; ++y) ASSERT_TRUE(map->SetTerrainType(2, y, 12));
  EXPECT_EQ(grid->FindPathDirect({0, 1}, {4, 1}, 0.0f), nullptr);
  ASSERT_TRUE(map->SetTerrainType(2, 2, 1));
  ASSERT_NE(grid->FindPathDirect({0, 1}, {4, 1}, 0.0f), nullptr);
}

TEST_F(Grid, MemoryGrowsWithTheCellsTouchedNotTheMap) {
  auto grid = Make(Open(1024, 1024));
  cl_PathGridData* found = grid->FindPathDirect({0, 0}, {100, 0}, 0.0f);
  ASSERT_NE(found, nullptr);
  EXPECT_LT(found->GetTouchedCount(), 1000u);  // of a million cells
  EXPECT_EQ(found->GetStepTotal(), 99);        // 100 steps from a total of -1
}

TEST_F(Grid, BlockedEndsStartsAndUnreachableTargets) {
  auto grid = Make({".....", ".###.", ".#.#.", ".###.", "....#"});
  cl_LogCapture log;
  EXPECT_EQ(grid->FindPath({0, 0}, {4, 4}), EN_PATHSTATE_ERROR_BLOCKED);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "Cannot Travel End Field"));
  // Enclosed: the open list runs empty.
  ASSERT_EQ(grid->FindPath({0, 0}, {2, 2}), EN_PATHSTATE_IDLE);
  EXPECT_EQ(Run(*grid), EN_PATHSTATE_ERROR_UNREACHABLE);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "A* found no Path in map 1((null))"));
  // A start on a wall relaxes the search and warns.
  EXPECT_EQ(grid->FindPath({1, 1}, {0, 4}), EN_PATHSTATE_IDLE);
  EXPECT_TRUE(grid->IsRelaxed());
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "Cannot Travel Start Field"));
  EXPECT_EQ(Run(*grid), EN_PATHSTATE_FINISHED);
  EXPECT_FLOAT_EQ(grid->EstimateDistance({0, 0}, {8, 2}), (8 + 0.41f * 2) * 0.125f);
}

TEST_F(Grid, UnreachableInsideALargeFieldStopsAtTheClosedNodeLimit) {
  std::vector<std::string> rows = Open(200, 200);
  for (int i = 98; i <= 102; ++i)
    rows[98][static_cast<size_t>(i)] = rows[102][static_cast<size_t>(i)] = '#';
  for (int i = 98; i <= 102; ++i)
    rows[static_cast<size_t>(i)][98] = rows[static_cast<size_t>(i)][102] = '#';
  auto grid = Make(rows);
  cl_LogCapture log;
  ASSERT_EQ(grid->FindPath({10, 10}, {100, 100}), EN_PATHSTATE_IDLE);
  EXPECT_EQ(Run(*grid), EN_PATHSTATE_ERROR_UNREACHABLE);
  int const limit = 8 * 127 + 20000;  // distance 127.3
  EXPECT_EQ(static_cast<int>(m_Expansions.size()), limit);
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR, ("m_iClosedNodes " + std::to_string(limit + 1) +
                                        " exeeds m_iMaxClosedList Size " + std::to_string(limit))
                                           .c_str()));
}

// On a large map a leg between connected cells may need more expansions than its distance
// allows (here a wall sends it round a 300-cell detour): it still finds its path.
TEST_F(Grid, AConnectedLegIsNotCutByTheClosedNodeLimit) {
  std::vector<std::string> rows = Open(200, 300);
  for (int y = 0; y < 298; ++y) rows[static_cast<size_t>(y)][100] = '#';
  auto grid = Make(rows);
  cl_LogCapture log;
  ASSERT_EQ(grid->FindPath({90, 10}, {110, 10}), EN_PATHSTATE_IDLE);
  EXPECT_EQ(Run(*grid), EN_PATHSTATE_FINISHED);
  int const limit = 8 * 20 + 20000;
  EXPECT_GT(m_Expansions.size(), static_cast<size_t>(limit));
  EXPECT_FALSE(log.Contains(EN_LOG_LEVEL_ERROR, "exeeds m_iMaxClosedList"));
}

TEST_F(Grid, EachLegHasItsOwnClosedNodeBudget) {
  // A wall with a gap at its far end makes each leg across it expand many cells: two such
  // legs together exceed one leg's budget.
  std::vector<std::string> rows = Open(120, 170);
  for (int y = 0; y < 168; ++y) rows[static_cast<size_t>(y)][60] = '#';
  auto grid = Make(rows);
  ASSERT_EQ(grid->FindPath({50, 10}, {70, 10}), EN_PATHSTATE_IDLE);
  std::vector<std::vector<Cell>> legs;
  ASSERT_EQ(Run(*grid, &legs), EN_PATHSTATE_FINISHED);
  size_t const oneLeg = m_Expansions.size();
  int const budget = 8 * 20 + 20000;
  ASSERT_GT(oneLeg * 2, static_cast<size_t>(budget));
  ASSERT_LT(oneLeg, static_cast<size_t>(budget));
  m_Expansions.clear();
  ASSERT_EQ(grid->FindPath({50, 10}, {50, 11}), EN_PATHSTATE_IDLE);
  st_PathGridTesting::QueueWaypoints(*grid, {{50, 10}, {69, 10}, {70, 10}, {51, 10}});
  legs.clear();
  EXPECT_EQ(Run(*grid, &legs), EN_PATHSTATE_FINISHED);
  EXPECT_GT(m_Expansions.size(), static_cast<size_t>(budget));
  EXPECT_EQ(legs.size(), 3u);
}

// A field of mixed ground (factors 1, 2 and 150, walls) from a fixed generator: searches over it
// across open ground, round walls, from a wall, into a shut pocket, along queued legs and with a
// cost limit. Each case's digest takes every closed cell and its f bit for bit, every step's
// result, the cells handed out, the step total and the closed count: any change of the order in
// which the search expands, breaks ties or counts shows.
std::vector<std::string> MixedField(int w, int h) {
  std::vector<std::string> rows = Open(w, h);
  uint32_t state = 12345;
  for (auto& row : rows) {
    for (char& cell : row) {
      state = state * 1664525u + 1013904223u;
      uint32_t const pick = (state >> 24) % 16;
      cell = pick < 3 ? '#' : pick < 5 ? '2' : pick < 6 ? '~' : '.';
    }
  }
  // A wall with one gap, and a pocket shut by walls around (40, 50).
  for (int y = 0; y + 1 < h; ++y) rows[static_cast<size_t>(y)][60] = '#';
  for (int i = 37; i <= 43; ++i)
    rows[47][static_cast<size_t>(i)] = rows[53][static_cast<size_t>(i)] = '#';
  for (int i = 47; i <= 53; ++i)
    rows[static_cast<size_t>(i)][37] = rows[static_cast<size_t>(i)][43] = '#';
  for (Cell const& open :
       {Cell(1, 1), Cell(88, 68), Cell(0, 0), Cell(89, 0), Cell(40, 50), Cell(59, 30), Cell(61, 30),
        Cell(2, 65), Cell(45, 10), Cell(70, 60), Cell(30, 30), Cell(10, 50), Cell(80, 5)})
    rows[static_cast<size_t>(open.y)][static_cast<size_t>(open.x)] = '.';
  rows[20][20] = '#';
  return rows;
}

void Mix(uint64_t& hash, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    hash ^= (value >> (8 * i)) & 0xff;
    hash *= 1099511628211ull;
  }
}

TEST_F(Grid, SearchesOverAMixedFieldMatchTheirRecordedDigests) {
  struct st_Case {
    Cell start, end;
    std::deque<Cell> waypoints;  // legs queued after FindPath, as a mesh would
    float costLimit;             // above 0: a direct search with this limit
    int result;
    uint64_t digest;
  } const cases[] = {
      {{1, 1}, {88, 68}, {}, 0.0f, EN_PATHSTATE_FINISHED, 9665689442312878726ull},
      {{88, 68}, {1, 1}, {}, 0.0f, EN_PATHSTATE_FINISHED, 2489501698783566650ull},
      {{0, 0}, {89, 0}, {}, 0.0f, EN_PATHSTATE_FINISHED, 4129301234988246150ull},
      {{59, 30}, {61, 30}, {}, 0.0f, EN_PATHSTATE_FINISHED, 12744506322542014715ull},
      {{20, 20}, {30, 30}, {}, 0.0f, EN_PATHSTATE_FINISHED, 1200621328556030236ull},  // from a wall
      {{2, 65}, {40, 50}, {}, 0.0f, EN_PATHSTATE_ERROR_UNREACHABLE, 11863691281879459370ull},
      {{45, 10},
       {80, 5},
       {{45, 10}, {70, 60}, {10, 50}, {30, 30}, {80, 5}},
       0.0f,
       EN_PATHSTATE_FINISHED,
       6215082146958127825ull},
      {{30, 30}, {45, 10}, {}, 60.0f, EN_PATHSTATE_FINISHED, 7018714468054732749ull},
      {{30, 30}, {80, 5}, {}, 65.0f, EN_PATHSTATE_ERROR_UNREACHABLE, 436857914162015685ull},
  };
  auto grid = Make(MixedField(90, 70));
  cl_LogCapture log;
  for (auto const& c : cases) {
    m_Expansions.clear();
    uint64_t hash = 14695981039346656037ull;
    int result = EN_PATHSTATE_PROCESSING;
    std::vector<Cell> handed;
    if (c.costLimit > 0.0f) {
      cl_PathGridData* found = grid->FindPathDirect(c.start, c.end, c.costLimit);
      result = found ? EN_PATHSTATE_FINISHED : EN_PATHSTATE_ERROR_UNREACHABLE;
      if (found) {
        handed = found->GetLegCells();
        Mix(hash, static_cast<uint32_t>(found->GetStepTotal()));
        Mix(hash, static_cast<uint32_t>(found->GetClosedNodes()));
      }
    } else {
      ASSERT_EQ(grid->FindPath(c.start, c.end), EN_PATHSTATE_IDLE);
      if (!c.waypoints.empty()) st_PathGridTesting::QueueWaypoints(*grid, c.waypoints);
      for (int i = 0; i < 1000000; ++i) {
        result = grid->SingleStepPath();
        Mix(hash, static_cast<uint32_t>(result));
        if (result == EN_PATHSTATE_PARTIAL || result == EN_PATHSTATE_FINISHED) {
          std::vector<Cell>& cells = grid->GetResultPoints();
          handed.insert(handed.end(), cells.begin(), cells.end());
          cells.clear();
        }
        if (result != EN_PATHSTATE_PROCESSING && result != EN_PATHSTATE_PARTIAL) break;
      }
    }
    for (st_Expansion const& e : m_Expansions) {
      uint32_t bits = 0;
      std::memcpy(&bits, &e.f, 4);
      Mix(hash, static_cast<uint32_t>(e.x));
      Mix(hash, static_cast<uint32_t>(e.y));
      Mix(hash, bits);
    }
    for (Cell const& cell : handed) {
      Mix(hash, static_cast<uint32_t>(cell.x));
      Mix(hash, static_cast<uint32_t>(cell.y));
    }
    EXPECT_EQ(result, c.result) << c.start.x << "," << c.start.y << " " << c.end.x << ","
                                << c.end.y;
    EXPECT_EQ(hash, c.digest) << c.start.x << "," << c.start.y << " " << c.end.x << "," << c.end.y
                              << " expansions " << m_Expansions.size();
  }
}

TEST_F(Grid, EqualFQueuedBesideTheHeapExpandAsTheHeapAloneWould) {
  // Open entries of the f just closed queue beside the heap; a pattern with an infinite factor
  // orders every entry by the heap alone. The searches run with the grid's own factors, then
  // again after an infinite factor is given to a type no cell has, and must close the same cells
  // in the same order with the same f bit for bit, with the same results. The mixed field gets
  // an open corner (ties everywhere) crossed by a band of factor 2 with a wall through it.
  std::vector<std::string> rows = MixedField(90, 70);
  for (int y = 0; y < 30; ++y)
    for (int x = 62; x < 90; ++x)
      rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = y == 15                      ? '2'
                                                             : x == 75 && y > 4 && y < 25 ? '#'
                                                                                          : '.';
  st_SearchCase const cases[] = {
      {{62, 0}, {89, 29}, {}},
      {{88, 2}, {63, 28}, {}},
      {{70, 20}, {70, 21}, {}},
      {{74, 10}, {76, 10}, {{74, 10}, {80, 2}, {64, 27}, {76, 10}}},
      {{1, 1}, {88, 68}, {}},
      {{59, 30}, {61, 30}, {}},
      {{20, 20}, {30, 30}, {}},  // from a wall
      {{2, 65}, {40, 50}, {}},   // into the shut pocket
      {{45, 10}, {80, 5}, {{45, 10}, {70, 60}, {10, 50}, {30, 30}, {80, 5}}},
  };
  auto grid = Make(rows);
  cl_LogCapture log;
  std::vector<std::vector<st_Expansion>> expanded[2];
  std::vector<int> results[2];
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) m_pFinder->GetPrefPattern(0)->SetFactor(77, INFINITY);
    for (st_SearchCase const& c : cases) {
      m_Expansions.clear();
      ASSERT_EQ(grid->FindPath(c.start, c.end), EN_PATHSTATE_IDLE);
      if (!c.waypoints.empty()) st_PathGridTesting::QueueWaypoints(*grid, c.waypoints);
      results[pass].push_back(Run(*grid));
      expanded[pass].push_back(m_Expansions);
    }
  }
  EXPECT_EQ(results[0], results[1]);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_TRUE(SameExpansions(expanded[0][i], expanded[1][i])) << i;
}

TEST(PathOpenList, PopsLeaveTheHeapAsTheStandardPopDoes) {
  // The open list pops with a sift of its own and compares without branches. Both must leave
  // the heap entry for entry as the standard pop and push leave it under the plain comparison,
  // whatever the f: ties, infinities, and f that is not a number, which compares with nothing,
  // so that the arrangement itself decides what comes out. Heaps of many sizes, odd and even,
  // are filled, then popped with a push now and then, and compared after every change.
  using Entry = st_PathGridTesting::OpenEntry;
  auto const plain = [](Entry const& a, Entry const& b) {
    return a.f > b.f || (a.f == b.f && a.arrival > b.arrival);
  };
  auto const same = [](std::vector<Entry> const& a, std::vector<Entry> const& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      uint32_t bitsA = 0, bitsB = 0;
      std::memcpy(&bitsA, &a[k].f, 4);
      std::memcpy(&bitsB, &b[k].f, 4);
      if (bitsA != bitsB || a[k].arrival != b[k].arrival || a[k].node != b[k].node) return false;
    }
    return true;
  };
  float const fs[] = {0.0f, 1.0f, 1.0f, 1.41f, 2.5f, 2.5f, 3.0f, 7.0f, INFINITY, NAN};
  std::mt19937 pick(103);
  for (size_t const size : {1, 2, 3, 4, 5, 6, 7, 8, 13, 64, 65, 300}) {
    for (int draw = 0; draw < 12; ++draw) {
      bool const withNan = draw % 3 == 0;
      uint32_t arrival = 0;
      auto const next = [&]() {
        float const f = fs[pick() % (withNan ? std::size(fs) : std::size(fs) - 1)];
        // Some arrivals repeat, as equal f with equal arrival must stay where the pop put it.
        uint32_t const at = pick() % 4 == 0 ? arrival : ++arrival;
        return Entry{f, at, static_cast<int32_t>(pick() % 1000)};
      };
      std::vector<Entry> ours, theirs;
      for (size_t k = 0; k < size; ++k) {
        Entry const entry = next();
        ours.push_back(entry);
        std::push_heap(ours.begin(), ours.end(), st_PathGridTesting::OpenAfter{});
        theirs.push_back(entry);
        std::push_heap(theirs.begin(), theirs.end(), plain);
        ASSERT_TRUE(same(ours, theirs)) << size << " " << draw << " push " << k;
      }
      for (int pop = 0; !theirs.empty(); ++pop) {
        st_PathGridTesting::PopOpenHeap(ours);
        std::pop_heap(theirs.begin(), theirs.end(), plain);
        ASSERT_TRUE(same(ours, theirs)) << size << " " << draw << " pop " << pop;
        ours.pop_back();
        theirs.pop_back();
        if (pick() % 5 == 0) {
          Entry const entry = next();
          ours.push_back(entry);
          std::push_heap(ours.begin(), ours.end(), st_PathGridTesting::OpenAfter{});
          theirs.push_back(entry);
          std::push_heap(theirs.begin(), theirs.end(), plain);
        }
      }
    }
  }
}

TEST_F(Grid, StepsInARowExpandAsSingleStepsWould) {
  // The finder gives a session its budget of steps in one call, which runs them in a row on what
  // the grid, map and pattern were when the row began. Over searches across open ground, into a
  // shut pocket, from a wall and along queued legs (a leg's end sets the next one up), every
  // budget must close the same cells in the same order with the same f bit for bit, hand out
  // the same cells, and stop where single steps first completed a path or leg or failed, after
  // as many steps.
  st_SearchCase const cases[] = {
      {{1, 1}, {88, 68}, {}},
      {{88, 68}, {1, 1}, {}},
      {{59, 30}, {61, 30}, {}},
      {{2, 65}, {40, 50}, {}},  // into the shut pocket
      {{45, 10}, {80, 5}, {{45, 10}, {70, 60}, {10, 50}, {30, 30}, {80, 5}}},
      {{20, 20}, {30, 30}, {}},  // from a wall: the grid is relaxed from here on
      {{30, 30}, {45, 10}, {{30, 30}, {40, 12}, {20, 20}, {45, 10}}},
  };
  struct st_Run {
    std::vector<st_Expansion> expanded;
    std::vector<Cell> handed;
    std::vector<std::pair<int, int>> stops;  // the steps taken so far and the result, per call
  };
  auto ends = [](int result) {
    return result == EN_PATHSTATE_FINISHED || result == EN_PATHSTATE_PARTIAL || IsPathError(result);
  };
  // Budget 0: single steps, whose stops are cut as a budget would cut them afterwards.
  auto run = [&](int budget) {
    auto grid = Make(MixedField(90, 70));
    std::vector<st_Run> runs;
    for (st_SearchCase const& c : cases) {
      st_Run& out = runs.emplace_back();
      m_Expansions.clear();
      EXPECT_EQ(grid->FindPath(c.start, c.end), EN_PATHSTATE_IDLE);
      if (!c.waypoints.empty()) st_PathGridTesting::QueueWaypoints(*grid, c.waypoints);
      int steps = 0, result = EN_PATHSTATE_PROCESSING;
      while (steps < 1000000 && result != EN_PATHSTATE_FINISHED && !IsPathError(result)) {
        int taken = 0;
        result = budget > 0 ? grid->StepPath(budget, taken) : grid->SingleStepPath();
        steps += budget > 0 ? taken : 1;
        if (budget > 0 || ends(result)) out.stops.emplace_back(steps, result);
        std::vector<Cell>& cells = grid->GetResultPoints();
        out.handed.insert(out.handed.end(), cells.begin(), cells.end());
        cells.clear();
      }
      out.expanded = m_Expansions;
    }
    return runs;
  };
  cl_LogCapture log;
  std::vector<st_Run> const single = run(0);
  for (int budget : {1, 2, 7, 50, 100000}) {
    std::vector<st_Run> const rows = run(budget);
    ASSERT_EQ(rows.size(), single.size());
    for (size_t i = 0; i < single.size(); ++i) {
      // Single steps stopped by a budget: each call ends at its budget or at the first step that
      // ends, whichever comes first.
      std::vector<std::pair<int, int>> cut;
      int from = 0;
      for (auto const& [at, result] : single[i].stops) {
        for (; from + budget < at; from += budget) cut.emplace_back(from + budget, 2);
        cut.emplace_back(at, result);
        from = at;
      }
      EXPECT_EQ(rows[i].stops, cut) << "budget " << budget << " case " << i;
      EXPECT_EQ(rows[i].handed, single[i].handed) << "budget " << budget << " case " << i;
      EXPECT_TRUE(SameExpansions(rows[i].expanded, single[i].expanded))
          << "budget " << budget << " case " << i;
    }
  }
}

TEST_F(Grid, InitNeedsAPatternWithFactorsAndARemovedMapEndsTheSearch) {
  WriteBitmap("g.bmp", 4, 4, std::vector<unsigned char>(16, 1));
  ASSERT_NE(m_pFinder->CreateTerrainTypeInfo("BITMAPg.bmp", 1), nullptr);
  cl_LogCapture log;
  EXPECT_EQ(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 5), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "Usage of PrefPattern with no Values!"));
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR, "PathGrid->Init failed for MapID 1 with PatternID 5"));
  EXPECT_EQ(st_PathGridTesting::CreateGrid(*m_pFinder, 9, 0), nullptr);
  EXPECT_EQ(st_PathGridTesting::CreateGrid(*m_pFinder, 1, -1), nullptr);
  m_pFinder->GetPrefPattern(0)->SetFactor(1, 1.0f);
  std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->SingleStepPath(), EN_PATHSTATE_ERROR_NOT_READY);
  ASSERT_EQ(grid->FindPath({0, 0}, {3, 3}), EN_PATHSTATE_IDLE);
  st_PathGridTesting::SetState(*grid, EN_PATHSTATE_ERROR_BLOCKED);
  EXPECT_EQ(grid->SingleStepPath(), EN_PATHSTATE_ERROR_BLOCKED);
  EXPECT_EQ(grid->SingleStepPath(), EN_PATHSTATE_ERROR_NOT_READY);
}

}  // namespace
}  // namespace pathtest

namespace pathtest {
namespace {

// The maze of the data pack (64 x 64, walls 12, water 6), searched corner to corner: every
// peer must expand the same cells with the same costs, bit for bit.
class DataPackMaze : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, m_Root.c_str(), ORVELII_DATA_PACK_DIR));
  }
};

void Digest(void* context, int x, int y, float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  uint64_t& hash = *static_cast<uint64_t*>(context);
  for (uint32_t value : {static_cast<uint32_t>(x), static_cast<uint32_t>(y), bits}) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
}

TEST_F(DataPackMaze, ExpansionsMatchTheRecordedDigest) {
  cl_PathTerrainTypeInfo* info = m_pFinder->CreateTerrainTypeInfo("BITMAPpathfinding/maze.bmp", 1);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetMap()->GetWidth(), 64);
  EXPECT_EQ(info->GetMap()->GetTerrainType(0, 0), 12);
  cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(0);
  pattern->SetFactor(1, 1.0f);
  pattern->SetFactor(6, 3.0f);  // wading through the pond costs
  pattern->SetFactor(12, 0.0f);
  info->GetMap()->AllowSegmenting(false);  // the cell search alone
  std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
  ASSERT_NE(grid, nullptr);
  uint64_t hash = 14695981039346656037ull;
  int expansions = 0;
  struct st_Context {
    uint64_t* hash;
    int* count;
  } context{&hash, &expansions};
  st_PathGridTesting::SetExpansionObserver(
      *grid,
      [](void* c, int x, int y, float f) {
        auto* own = static_cast<st_Context*>(c);
        Digest(own->hash, x, y, f);
        ++*own->count;
      },
      &context);
  ASSERT_EQ(grid->FindPath({1, 1}, {61, 61}), EN_PATHSTATE_IDLE);
  int result = EN_PATHSTATE_PROCESSING;
  while (result == EN_PATHSTATE_PROCESSING) result = grid->SingleStepPath();
  EXPECT_EQ(result, EN_PATHSTATE_FINISHED);
  EXPECT_EQ(expansions, 1013);
  EXPECT_EQ(hash, 18352926832022919677ull);
}

TEST_F(DataPackMaze, TheHouseIsBuiltFromItsSceneExportAndBitmap) {
  cl_PathTerrainTypeMap house;
  ASSERT_TRUE(house.InitByCMF(nullptr, "pathfinding/house.cmf", -1.0f));
  EXPECT_EQ(house.GetOutdoorCollMap().m_Width, 40);
  EXPECT_EQ(house.GetOutdoorCollMap().m_Height, 20);
  EXPECT_EQ(house.GetOutdoorCollMap().m_Data[19 * 40 + 20], 1);  // the door
  EXPECT_EQ(house.GetOutdoorCollMap().m_Data[19 * 40 + 19], 12);
  cl_LocatorCarrier::iterator first;
  EXPECT_EQ(house.GetAllLocators(first), 4);
  ASSERT_NE(house.GetLocator("Door"), nullptr);
  EXPECT_EQ(house.GetLocator("Door")->GetPosition(), cl_Vector3(0, 0, 112.5f));
}

}  // namespace
}  // namespace pathtest
