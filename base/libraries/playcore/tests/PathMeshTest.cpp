#include <set>

#include "PathFinderFixture.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "services/Log.h"

namespace pathtest {
namespace {

using yarvo::playcore::cl_PathNavmeshNode;
using yarvo::playcore::cl_PathNavMeshSegment;
using yarvo::playcore::cl_PathSegmentCaretaker;
using yarvo::playcore::st_PathGridTesting;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

class Mesh : public FinderWorld {
 protected:
  // A 64 × 64 map with a mesh, `walls` drawn on it as (x, y) cells.
  cl_PathSegmentCaretaker* MakeMesh(std::vector<Cell> const& walls = {}, int patternID = 0) {
    auto rows = OpenRows(64, 64);
    for (Cell const& wall : walls)
      rows[static_cast<size_t>(wall.y)][static_cast<size_t>(wall.x)] = '#';
    AddMap(1, rows, true);
    return m_pFinder->GetCaretaker("BITMAPm1.bmp", patternID, false);
  }
  static std::vector<Cell> Column(int x, int fromY, int toY) {
    std::vector<Cell> cells;
    for (int y = fromY; y <= toY; ++y) cells.push_back({x, y});
    return cells;
  }
};

TEST_F(Mesh, EachCellFindsTheSegmentOfItsBlock) {
  // Wider than high, so that a block table read by the wrong side shows.
  AddMap(1, OpenRows(64, 32), true);
  cl_PathSegmentCaretaker* caretaker = m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false);
  ASSERT_NE(caretaker, nullptr);
  for (Cell const& cell : {Cell(0, 0), Cell(15, 15), Cell(16, 15), Cell(63, 0), Cell(0, 31),
                           Cell(63, 31), Cell(40, 17)}) {
    cl_PathNavMeshSegment* segment = caretaker->GetSegment(cell.x, cell.y);
    ASSERT_NE(segment, nullptr) << cell.x << "," << cell.y;
    EXPECT_EQ(segment->GetPos(), Cell(cell.x / 16 * 16, cell.y / 16 * 16));
  }
  for (Cell const& cell : {Cell(-1, 0), Cell(0, -1), Cell(64, 0), Cell(0, 32), Cell(16, 40)})
    EXPECT_EQ(caretaker->GetSegment(cell.x, cell.y), nullptr) << cell.x << "," << cell.y;
  caretaker->Clear();
  EXPECT_EQ(caretaker->GetSegment(0, 0), nullptr);
}

TEST_F(Mesh, PortalsOfAnOpenSegment) {
  cl_PathSegmentCaretaker* caretaker = MakeMesh();
  ASSERT_NE(caretaker, nullptr);
  EXPECT_EQ(caretaker->GetSegmentCount(), 16);
  cl_PathNavMeshSegment* segment = caretaker->GetSegment(20, 5);
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->GetPos(), Cell(16, 0));
  // One node per side, each ending at the next corner, all opening into region 1.
  struct st_Side {
    Cell start, end;
  } const sides[] = {
      {{16, 0}, {31, 0}}, {{31, 0}, {31, 15}}, {{31, 15}, {16, 15}}, {{16, 15}, {16, 0}}};
  ASSERT_EQ(segment->GetLinkCnt(), 4);
  for (int i = 0; i < 4; ++i) {
    cl_PathNavmeshNode* node = segment->GetLink(i);
    EXPECT_EQ(node->GetDir(), i);
    EXPECT_EQ(node->GetStart(), sides[i].start) << i;
    EXPECT_EQ(node->GetEnd(), sides[i].end) << i;
    EXPECT_EQ(node->GetFillID(), 1);
  }
  // Linked to the three others inside, and the right side to the left side next door.
  cl_PathNavmeshNode* right = segment->GetLink(1);
  for (int i : {0, 2, 3}) EXPECT_TRUE(right->IsLinkedTo(segment->GetLink(i))) << i;
  cl_PathNavmeshNode* facing = caretaker->GetSegment(32, 0)->GetLink(3);
  EXPECT_TRUE(right->IsLinkedTo(facing));
  EXPECT_TRUE(facing->IsLinkedTo(right));
  EXPECT_FALSE(segment->GetLink(0)->IsLinkedTo(facing));

  // Lookups: a border cell gives its node; b outside the segment is always reachable.
  EXPECT_EQ(segment->GetNearestLink(nullptr, {20, 0}, {20, 0}), segment->GetLink(0));
  EXPECT_TRUE(segment->IsReachableWithoutNavMesh({20, 5}, {40, 40}));
  EXPECT_FALSE(segment->IsReachableWithoutNavMesh({40, 40}, {20, 5}));
  EXPECT_TRUE(segment->IsValidPortalTo({31, 4}, {20, 5}));
  EXPECT_FALSE(segment->IsValidPortalTo({20, 5}, {31, 4}));
}

// A run of one cell closed at a corner that is a wall: on the bottom and left sides its midpoint
// would round onto that corner. The only way between the map's halves leads through such a
// portal, so the search enters its segment there and must get a waypoint a mover can stand on.
TEST_F(Mesh, APortalOfOneCellBesideAWalledCornerIsItsOwnWaypoint) {
  struct st_Case {
    char const* what;
    Cell gap, from, to;
  } const cases[] = {
      {"left side, its top cell", {16, 17}, {5, 58}, {25, 20}},
      {"bottom side, its left cell", {17, 31}, {58, 45}, {25, 20}},
  };
  int mapID = 1;
  for (auto const& c : cases) {
    auto rows = OpenRows(64, 64);
    for (int i = 0; i < 64; ++i) {
      Cell const wall = c.gap.x == 16 ? Cell(16, i) : Cell(i, 31);
      if (wall != c.gap) rows[static_cast<size_t>(wall.y)][static_cast<size_t>(wall.x)] = '#';
    }
    AddMap(mapID, rows, true);
    std::string const name = "BITMAPm" + std::to_string(mapID) + ".bmp";
    cl_PathSegmentCaretaker* caretaker = m_pFinder->GetCaretaker(name.c_str(), 0, false);
    ASSERT_NE(caretaker, nullptr) << c.what;
    cl_PathNavmeshNode* portal =
        caretaker->GetSegment(c.gap.x, c.gap.y)->GetNearestLink(nullptr, c.gap, c.gap);
    ASSERT_NE(portal, nullptr) << c.what;
    EXPECT_EQ(portal->GetXYPos(), c.gap) << c.what;
    ASSERT_TRUE(caretaker->PreCalculateSegmentNodeWeight(mapID, 0)) << c.what;
    std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, mapID, 0));
    ASSERT_EQ(grid->FindPath(c.from, c.to), EN_PATHSTATE_FINISHED) << c.what;
    for (Cell const& cell : grid->GetWaypoints())
      EXPECT_TRUE(grid->IsPassable(cell, true)) << c.what;
    grid.reset();
    auto session = Path(mapID, c.from, mapID, c.to, 3000);
    ASSERT_TRUE(session) << c.what;
    EXPECT_EQ(Walk(*session, mapID).final, EN_PATHSTATE_FINISHED) << c.what;
    session->Finalize();
    ++mapID;
  }
}

// A start on a wall (a mover's position rounded onto one) lies in no region: the search sets
// out from the floor beside it, toward the target, not from the region the segment lists first,
// which here is a pocket walled in on every side but that wall.
TEST_F(Mesh, AStartOnAWallSetsOutFromTheFloorBesideIt) {
  std::vector<Cell> walls = Column(8, 0, 16);
  for (int x = 0; x < 8; ++x) walls.push_back({x, 16});
  cl_PathSegmentCaretaker* caretaker = MakeMesh(walls);
  ASSERT_NE(caretaker, nullptr);
  ASSERT_TRUE(caretaker->PreCalculateSegmentNodeWeight(1, 0));
  Cell const start{8, 5}, target{40, 40};
  std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
  ASSERT_FALSE(grid->IsPassable(start, true));
  ASSERT_EQ(grid->FindPath(start, target), EN_PATHSTATE_FINISHED);
  for (Cell const& cell : grid->GetWaypoints())
    EXPECT_FALSE(cell.x < 8 && cell.y < 16) << "a waypoint in the pocket";
}

TEST_F(Mesh, RegionsAndPockets) {
  // Column 8 walls the first segment in two; a ring walls in the cell (4, 10).
  std::vector<Cell> walls = Column(8, 0, 15);
  for (Cell ring : {Cell(3, 9), Cell(4, 9), Cell(5, 9), Cell(3, 10), Cell(5, 10), Cell(3, 11),
                    Cell(4, 11), Cell(5, 11)}) {
    walls.push_back(ring);
  }
  cl_PathSegmentCaretaker* caretaker = MakeMesh(walls);
  ASSERT_NE(caretaker, nullptr);
  cl_PathNavMeshSegment* segment = caretaker->GetSegment(0, 0);
  cl_PathNavmeshNode* left = segment->GetNearestLink(nullptr, {2, 0}, {2, 0});
  cl_PathNavmeshNode* right = segment->GetNearestLink(nullptr, {12, 0}, {12, 0});
  ASSERT_TRUE(left && right);
  EXPECT_NE(left->GetFillID(), right->GetFillID());
  EXPECT_FALSE(left->IsLinkedTo(right));
  EXPECT_FALSE(segment->IsReachableWithoutNavMesh({2, 5}, {12, 5}));
  EXPECT_TRUE(segment->IsReachableWithoutNavMesh({2, 5}, {6, 14}));
  // The walled-in cell belongs to no region with a portal: the segment's first node.
  EXPECT_EQ(segment->GetNearestLink(nullptr, {4, 10}, {4, 10}), segment->GetLink(0));
}

TEST_F(Mesh, ChangesMarkSegmentsDirtyOnce) {
  cl_PathSegmentCaretaker* caretaker = MakeMesh();
  ASSERT_NE(caretaker, nullptr);
  cl_PathTerrainTypeMap* map = m_pFinder->GetMap(1);
  // The same passability for patterns 0 and 7 touches no segment.
  ASSERT_TRUE(map->SetTerrainType(20, 20, 2));
  EXPECT_TRUE(caretaker->GetDirtySegments().empty());
  EXPECT_EQ(caretaker->GetSegment(20, 20)->GetChangeCounter(), 0);
  // Two changes in one segment: on the dirty list once.
  ASSERT_TRUE(map->SetTerrainType(20, 20, 12));
  ASSERT_TRUE(map->SetTerrainType(21, 20, 12));
  EXPECT_EQ(caretaker->GetDirtySegments().size(), 1u);
  EXPECT_EQ(caretaker->GetSegment(20, 20)->GetChangeCounter(), 2);
  cl_PathSegmentCaretaker* ships = m_pFinder->GetCaretaker("BITMAPm1.bmp", 7, true);
  ASSERT_NE(ships, nullptr);
  EXPECT_EQ(ships->GetDirtySegments().size(), 1u);
}

TEST_F(Mesh, SidesNotMultiplesOf16AreRefused) {
  cl_LogCapture log;
  AddMap(2, OpenRows(16, 1000), true);
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPm2.bmp", 0, false), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR,
                           "m_iCompleteHeight 1000 not dividable through s_iSegmentSize 16"));
  AddMap(3, OpenRows(40, 64), true);
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPm3.bmp", 0, false), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR,
                           "m_iCompleteWidth 40 not dividable through s_iSegmentSize 16"));
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPm3.bmp", 0, true), nullptr);
}

// A mesh is built whole when first asked for: a map of more cells than the session allows gets
// none (one line), so a search on it fails at once instead of stalling the frame.
TEST_F(Mesh, MapsOverTheSessionsSizeGetNoMesh) {
  cl_LogCapture log;
  m_spWorld->SetValueInt("Session:GAME/MaxNavMeshCells", 64 * 64 - 1);
  AddMap(1, OpenRows(64, 64), true);
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR,
                           "map BITMAPm1.bmp of 64 x 64 cells is larger than a navigation mesh"));
  EXPECT_EQ(Path(1, {2, 2}, 1, {60, 3}), nullptr);
  m_spWorld->SetValueInt("Session:GAME/MaxNavMeshCells", 64 * 64);
  EXPECT_NE(m_pFinder->GetCaretaker("BITMAPm1.bmp", 0, false), nullptr);

  // With the default: 2 bytes of run-length codes ending the image at once describe an
  // 8192 x 8192 map, whose mesh would be 262,144 segments.
  m_spWorld->RemoveProperty("Session:GAME/MaxNavMeshCells");
  WriteBytes(m_Root / "huge.bmp", EmptyRunLengthBitmap(8192, 8192));
  cl_PathTerrainTypeMap* huge = m_pFinder->GetMap(yarvo::kernel::cl_String("BITMAPhuge.bmp"));
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(huge->GetWidth(), 8192);
  ASSERT_TRUE(huge->AllowsSegmenting());
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPhuge.bmp", 0, false), nullptr);
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR,
                   "8192 x 8192 cells is larger than a navigation mesh may be (4194304 cells"));
}

// Every link of every node carries a weight, the same both ways.
void ExpectWeighed(cl_PathSegmentCaretaker& caretaker) {
  for (int y = 0; y < caretaker.GetHeight(); y += 16) {
    for (int x = 0; x < caretaker.GetWidth(); x += 16) {
      cl_PathNavMeshSegment* segment = caretaker.GetSegment(x, y);
      for (int n = 0; n < segment->GetLinkCnt(); ++n) {
        cl_PathNavmeshNode* node = segment->GetLink(n);
        for (int k = 0; k < node->GetLinkCount(); ++k) {
          auto const* link = node->GetLink(k);
          ASSERT_NE(link->m_pNode, nullptr);
          EXPECT_GT(link->m_fCost, 0.0f) << x << "," << y << " node " << n;
          bool back = false;
          for (int b = 0; b < link->m_pNode->GetLinkCount(); ++b) {
            auto const* other = link->m_pNode->GetLink(b);
            back = back || (other->m_pNode == node && other->m_fCost == link->m_fCost &&
                            other->m_fLength == link->m_fLength);
          }
          EXPECT_TRUE(back) << x << "," << y << " node " << n;
        }
      }
    }
  }
}

TEST_F(Mesh, WeightsAndDirtyUpdates) {
  cl_PathSegmentCaretaker* caretaker = MakeMesh();
  ASSERT_NE(caretaker, nullptr);
  ASSERT_TRUE(caretaker->PreCalculateSegmentNodeWeight(1, 0));
  ExpectWeighed(*caretaker);
  EXPECT_FALSE(caretaker->UpdateAllDirtySegments(1));

  // A wall through the middle of segment (16, 16) splits its top side in two.
  cl_PathTerrainTypeMap* map = m_pFinder->GetMap(1);
  for (Cell const& cell : Column(24, 16, 31)) ASSERT_TRUE(map->SetTerrainType(cell.x, cell.y, 12));
  ASSERT_TRUE(caretaker->UpdateAllDirtySegments(1));
  EXPECT_TRUE(caretaker->GetDirtySegments().empty());
  cl_PathNavMeshSegment* segment = caretaker->GetSegment(16, 16);
  EXPECT_EQ(segment->GetChangeCounter(), 0);
  EXPECT_EQ(segment->GetLinkCnt(), 6);
  cl_PathNavmeshNode* above = caretaker->GetSegment(16, 0)->GetLink(2);
  int linked = 0;
  for (int n = 0; n < segment->GetLinkCnt(); ++n)
    linked += above->IsLinkedTo(segment->GetLink(n)) ? 1 : 0;
  EXPECT_EQ(linked, 2);  // the new top nodes either side of the wall
  ExpectWeighed(*caretaker);
}

TEST_F(Mesh, AWaypointClosedAfterTheSearchIsPassedBesideIt) {
  // The gap of the wall is wide; after the mesh search its first waypoint is walled up (as a
  // building cut in since would). The leg ends on the open cell nearest to it and the path goes on.
  std::vector<Cell> walls = Column(33, 0, 47);
  cl_PathSegmentCaretaker* caretaker = MakeMesh(walls);
  ASSERT_NE(caretaker, nullptr);
  ASSERT_TRUE(caretaker->PreCalculateSegmentNodeWeight(1, 0));
  std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
  ASSERT_EQ(grid->FindPath({2, 2}, {60, 3}), EN_PATHSTATE_FINISHED);
  std::deque<Cell> const waypoints = grid->GetWaypoints();
  ASSERT_GE(waypoints.size(), 4u);
  Cell const closed = waypoints[2];
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(1)->GetMap()->SetTerrainType(closed.x, closed.y, 12));
  cl_LogCapture log;
  int result = 0;
  for (int i = 0; i < 100000; ++i) {
    result = grid->SingleStepPath();
    if (result == EN_PATHSTATE_PROCESSING) continue;
    for (Cell const& cell : grid->GetResultPoints())
      EXPECT_TRUE(grid->IsPassable(cell, true)) << cell.x << "," << cell.y;
    grid->GetResultPoints().clear();
    if (result != EN_PATHSTATE_PARTIAL) break;
  }
  EXPECT_EQ(result, EN_PATHSTATE_FINISHED);
  EXPECT_FALSE(log.Contains(EN_LOG_LEVEL_ERROR, "Cannot Travel End Field"));
}

TEST_F(Mesh, SearchYieldsWaypointsAndLegs) {
  // A wall with one gap between the halves of the map.
  std::vector<Cell> walls = Column(33, 0, 55);
  cl_PathSegmentCaretaker* caretaker = MakeMesh(walls);
  ASSERT_NE(caretaker, nullptr);
  ASSERT_TRUE(caretaker->PreCalculateSegmentNodeWeight(1, 0));
  std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
  ASSERT_EQ(grid->FindPath({2, 2}, {60, 3}), EN_PATHSTATE_FINISHED);
  std::deque<Cell> const waypoints = grid->GetWaypoints();
  ASSERT_GE(waypoints.size(), 4u);
  EXPECT_EQ(waypoints.front(), Cell(2, 2));
  EXPECT_EQ(waypoints.back(), Cell(60, 3));
  bool throughGap = false;
  for (Cell const& cell : waypoints) throughGap = throughGap || cell.y >= 48;
  EXPECT_TRUE(throughGap);
  // Each cell leg but the last is delivered as 6, all cells passable, the last as 5.
  int legs = 0, result = 0;
  std::set<std::pair<int, int>> cells;
  for (int i = 0; i < 100000; ++i) {
    result = grid->SingleStepPath();
    if (result == EN_PATHSTATE_PROCESSING) continue;
    for (Cell const& cell : grid->GetResultPoints()) {
      EXPECT_TRUE(grid->IsPassable(cell, true)) << cell.x << "," << cell.y;
      cells.insert({cell.x, cell.y});
    }
    grid->GetResultPoints().clear();
    if (result != EN_PATHSTATE_PARTIAL) break;
    ++legs;
  }
  EXPECT_EQ(result, EN_PATHSTATE_FINISHED);
  EXPECT_GE(legs, 2);
  bool low = false;
  for (auto const& [x, y] : cells) low = low || y >= 50;
  EXPECT_TRUE(low);

  // The same through a session: legs arrive as 6, the mover walks them to the end.
  auto session = Path(1, {2, 2}, 1, {60, 3}, 3000);
  ASSERT_TRUE(session);
  m_pFinder->Update();
  EXPECT_EQ(session->GetState(), EN_PATHSTATE_PARTIAL);
  auto walk = Walk(*session, 1);
  EXPECT_EQ(walk.final, EN_PATHSTATE_FINISHED);
  EXPECT_GE(walk.cells.size(), 40u);

  // Estimates over the mesh: within one segment the straight distance, else 1.4 per step.
  EXPECT_FLOAT_EQ(m_pFinder->EstimatePathDistance(1, At(1, {2, 2}), 1, At(1, {10, 5}), 1, 0),
                  static_cast<float>(8 + 0.41 * 3));
  float const across = m_pFinder->EstimatePathDistance(1, At(1, {2, 2}), 1, At(1, {60, 3}), 1, 0);
  EXPECT_GT(across, 58.0f);
}

// Paths over the mesh whose cell legs end where they enter their target's segment through a
// portal into its region, or at their target: each path's step results and handed cells, as a
// digest recorded when the leg-end test asked every step for both segments.
TEST_F(Mesh, LegsEndingAtPortalsMatchTheirRecordedDigests) {
  std::vector<Cell> walls = Column(33, 0, 55);
  for (Cell const& cell : Column(20, 10, 63)) walls.push_back(cell);
  for (int x = 40; x < 64; ++x)
    if (x != 50) walls.push_back({x, 30});
  cl_PathSegmentCaretaker* caretaker = MakeMesh(walls);
  ASSERT_NE(caretaker, nullptr);
  ASSERT_TRUE(caretaker->PreCalculateSegmentNodeWeight(1, 0));
  struct st_Case {
    Cell from, to;
    uint64_t digest;
  } const cases[] = {
      {{2, 2}, {60, 3}, 6025706680895789147ull},    {{60, 3}, {2, 2}, 14456715969292148165ull},
      {{2, 60}, {60, 60}, 1313086819147563658ull},  {{60, 60}, {10, 40}, 10533147504154816018ull},
      {{25, 50}, {45, 5}, 13556322642196861241ull}, {{5, 20}, {62, 62}, 2571220277498713083ull},
  };
  std::unique_ptr<cl_PathGrid> grid(st_PathGridTesting::CreateGrid(*m_pFinder, 1, 0));
  auto mix = [](uint64_t& hash, int value) {
    hash ^= static_cast<uint32_t>(value);
    hash *= 1099511628211ull;
  };
  for (auto const& c : cases) {
    ASSERT_EQ(grid->FindPath(c.from, c.to), EN_PATHSTATE_FINISHED);
    uint64_t hash = 14695981039346656037ull;
    int result = 0, legs = 0;
    for (int i = 0; i < 100000; ++i) {
      result = grid->SingleStepPath();
      mix(hash, result);
      if (result == EN_PATHSTATE_PROCESSING) continue;
      for (Cell const& cell : grid->GetResultPoints()) {
        mix(hash, cell.x);
        mix(hash, cell.y);
      }
      grid->GetResultPoints().clear();
      if (result != EN_PATHSTATE_PARTIAL) break;
      ++legs;
    }
    EXPECT_EQ(result, EN_PATHSTATE_FINISHED);
    EXPECT_EQ(hash, c.digest) << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y
                              << " legs " << legs;
  }
}

}  // namespace
}  // namespace pathtest
