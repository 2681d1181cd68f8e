#include <algorithm>
#include <functional>
#include <map>

#include "PathBenchMap.h"
#include "PathFinderFixture.h"
#include "playcore/PathSegmentCaretaker.h"
#include "services/Log.h"

namespace pathtest {
namespace {

using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

class Finder : public FinderWorld {};

void Count(void* context, cl_PathSession* session) {
  (*static_cast<std::vector<cl_PathSession*>*>(context)).push_back(session);
}

TEST_F(Finder, EdgeCases) {
  cl_LogCapture log;
  AddMap(1, OpenRows(20, 20));
  AddMap(2, OpenRows(32, 32));

  // Before Init: no session.
  cl_SmartPointer<cl_PathFinder> fresh = new cl_PathFinder();
  EXPECT_EQ(fresh->CreatePath(1, cl_Vector3(), 1, cl_Vector3(), 1, 0), nullptr);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_ERROR, "OwnerID 1 - Given Function Parameters invalid"));

  // Between two maps without any route.
  EXPECT_EQ(Path(1, {1, 1}, 2, {5, 5}), nullptr);
  EXPECT_TRUE(
      log.Contains(EN_LOG_LEVEL_ERROR, "SliceToTransitions Failed with StartID 1 and EndID 2"));

  // A session held by nobody but the finder is dropped without a step.
  std::vector<cl_PathSession*> steps;
  st_PathFinderTesting::SetStepObserver(*m_pFinder, Count, &steps);
  m_pFinder->CreatePath(1, At(1, {1, 1}), 1, At(1, {15, 15}), 1, 0)->StartProcessing(750);
  EXPECT_EQ(m_pFinder->GetSessionCount(), 1);
  m_pFinder->Update();
  EXPECT_EQ(m_pFinder->GetSessionCount(), 0);
  EXPECT_TRUE(steps.empty());

  // Low detail: priority 1, and the target cell as the whole path in the first Update.
  m_pFinder->GetTerrainTypeInfo(2)->SetLowLod(true);
  auto low = Path(2, {1, 1}, 2, {12, 7}, 3000);
  ASSERT_TRUE(low);
  EXPECT_EQ(low->GetPriority(), 1);
  EXPECT_EQ(m_pFinder->GetGridBySession(low), nullptr);
  m_pFinder->Update();
  EXPECT_EQ(low->GetState(), EN_PATHSTATE_FINISHED);
  std::vector<Cell> points;
  low->GetPoints(points, false);
  EXPECT_EQ(points, std::vector<Cell>{Cell(12, 7)});

  // A removed map ends its sessions with 105.
  auto lost = Path(1, {0, 0}, 1, {19, 19}, 2);
  m_pFinder->Update();
  ASSERT_EQ(lost->GetState(), EN_PATHSTATE_PROCESSING);
  ASSERT_TRUE(yarvo::playcore::st_PathGridTesting::RemoveTerrainTypeInfo(*m_pFinder, 1));
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_INFO, "Removed Map 1"));
  m_pFinder->Update();
  EXPECT_EQ(lost->GetState(), EN_PATHSTATE_ERROR_BLOCKED);

  // A lookup never makes a caretaker.
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPm2.bmp", 0, true), nullptr);
  EXPECT_EQ(m_pFinder->GetCaretaker("BITMAPm2.bmp", 0, true), nullptr);
  EXPECT_NE(m_pFinder->GetCaretaker("BITMAPm2.bmp", 0, false), nullptr);
  EXPECT_NE(m_pFinder->GetCaretaker("BITMAPm2.bmp", 0, true), nullptr);
}

TEST_F(Finder, BudgetsLegsAndOrder) {
  AddMap(1, OpenRows(40, 40));
  std::vector<cl_PathSession*> steps;
  st_PathFinderTesting::SetStepObserver(*m_pFinder, Count, &steps);
  auto slow = Path(1, {0, 0}, 1, {39, 39}, 5);
  auto fast = Path(1, {0, 39}, 1, {39, 0}, 7);
  auto third = Path(1, {20, 0}, 1, {20, 39}, 3);
  m_pFinder->Update();
  // At most the priority's steps, sessions served in creation order.
  EXPECT_EQ(st_PathFinderTesting::StepsLastUpdate(*slow), 5);
  EXPECT_EQ(st_PathFinderTesting::StepsLastUpdate(*fast), 7);
  std::vector<cl_PathSession*> order(steps.begin(), steps.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  EXPECT_EQ(order, (std::vector<cl_PathSession*>{slow, fast, third}));
  EXPECT_EQ(steps.size(), 15u);

  // A session that delivered its path does nothing until its mover resumes it.
  auto done = Path(1, {0, 0}, 1, {6, 0}, 1000);
  m_pFinder->Update();
  ASSERT_EQ(done->GetState(), EN_PATHSTATE_FINISHED);
  steps.clear();
  slow->Finalize();
  fast->Finalize();
  third->Finalize();
  m_pFinder->Update();
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(m_pFinder->GetSessionCount(), 1);
}

// The sessions' list against an ordered map by number kept beside it: filed in any order (a
// savegame's numbers, one filed again in another's place), walked in number order, a released
// one let go at the walk that meets it, and one filed during a step walked in the same pass only
// when its number comes later, as an ordered map's walk would.
TEST_F(Finder, SessionsAreFiledAndWalkedAsAnOrderedMapByNumber) {
  AddMap(1, OpenRows(40, 40));
  std::vector<cl_SmartPointer<cl_PathSession>> made;
  for (int row = 0; row < 6; ++row) made.push_back(Path(1, {0, row}, 1, {39, 39 - row}, 1));
  std::map<int32_t, cl_SmartPointer<cl_PathSession>> expected;
  for (auto const& [number, session] : st_PathFinderTesting::Sessions(*m_pFinder))
    expected[number] = session;
  ASSERT_EQ(expected.size(), made.size());
  auto same = [&](char const* when) {
    std::vector<std::pair<int32_t, cl_PathSession*>> listed, wanted;
    for (auto const& [number, session] : st_PathFinderTesting::Sessions(*m_pFinder))
      listed.emplace_back(number, session.Get());
    for (auto const& [number, session] : expected) wanted.emplace_back(number, session.Get());
    EXPECT_EQ(listed, wanted) << when;
  };
  auto walkOrder = [&] {
    std::vector<cl_PathSession*> order;
    for (auto const& [number, session] : expected) order.push_back(session.Get());
    return order;
  };
  // Number and the session filed under it; made[2] ends up filed nowhere.
  struct st_Filing {
    int32_t number;
    size_t session;
  } const filings[] = {{7, 0}, {2, 1}, {11, 2}, {2, 3}, {5, 4}, {0, 5}, {11, 0}, {9, 2}};
  for (st_Filing const& filing : filings) {
    st_PathFinderTesting::SetSession(*m_pFinder, filing.number, made[filing.session].Get());
    expected[filing.number] = made[filing.session];
    same("filing");
  }

  // A finalized session, filed twice, leaves at the next walk; the rest are stepped in order.
  std::vector<cl_PathSession*> steps;
  std::function<void(cl_PathSession*)> onStep = [&](cl_PathSession* session) {
    steps.push_back(session);
  };
  st_PathFinderTesting::SetStepObserver(
      *m_pFinder,
      [](void* context, cl_PathSession* session) {
        (*static_cast<std::function<void(cl_PathSession*)>*>(context))(session);
      },
      &onStep);
  made[0]->Finalize();
  std::erase_if(expected, [&](auto const& entry) { return entry.second == made[0]; });
  m_pFinder->Update();
  same("after a walk with a finalized session");
  EXPECT_EQ(steps, walkOrder());

  // Released by its last holder (filed under 0 only): let go at the walk. The session made at
  // the last one's step gets a lower number than that one and waits for the next walk.
  yarvo::cl_WeakPointer<cl_PathSession> released = made[5].Get();
  expected.erase(0);
  made[5] = nullptr;
  steps.clear();
  std::vector<cl_PathSession*> const before = walkOrder();
  cl_SmartPointer<cl_PathSession> late;
  onStep = [&](cl_PathSession* session) {
    steps.push_back(session);
    if (session == made[2].Get() && !late) late = Path(1, {0, 20}, 1, {39, 20}, 1);
  };
  m_pFinder->Update();
  EXPECT_EQ(released.Get(), nullptr);
  EXPECT_EQ(steps, before);
  ASSERT_TRUE(late);
  int32_t lateNumber = -1;
  for (auto const& [number, session] : st_PathFinderTesting::Sessions(*m_pFinder))
    if (session == late) lateNumber = number;
  EXPECT_LT(lateNumber, 9);
  expected[lateNumber] = late;
  same("after a walk that filed a session");
  steps.clear();
  m_pFinder->Update();
  EXPECT_EQ(steps, walkOrder());
}

TEST_F(Finder, EveryErrorReachesTheMover) {
  // Errors the finder once only logged (the session stayed processing and failed again every
  // frame) end the session like the others.
  AddMap(1, OpenRows(30, 30));
  for (int code : {100, 101, 103, 104, 105, 106}) {
    auto session = Path(1, {0, 0}, 1, {29, 29}, 2);
    yarvo::playcore::st_PathGridTesting::SetState(*m_pFinder->GetGridBySession(session), code);
    m_pFinder->Update();
    EXPECT_EQ(session->GetState(), code);
    en_PathProcessingState state = EN_PATHSTATE_IDLE;
    int map = 1;
    cl_Vector3 position;
    EXPECT_EQ(session->GetNextPathElement(state, map, position, false), -1);
    EXPECT_EQ(state, code);
    session->Finalize();
  }
}

// ---- sessions ----

class Session : public FinderWorld {
 protected:
  // A session of `count` delivered points (0,0), (1,0), … in state `state`.
  cl_SmartPointer<cl_PathSession> WithPoints(int count,
                                             en_PathProcessingState state = EN_PATHSTATE_PARTIAL) {
    auto session = Path(1, {0, 0}, 1, {5, 5}, 100);
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i) cells.push_back({i, 0});
    st_PathFinderTesting::TransferResults(*session, state, cells);
    return session;
  }
};

TEST_F(Session, NextPathElementProtocol) {
  AddMap(1, OpenRows(20, 20));
  AddMap(2, OpenRows(20, 20));
  struct st_Case {
    char const* what;
    int points;
    en_PathProcessingState sessionState;
    int mapID;
    bool peek;
    int result;
    en_PathProcessingState state;
    int index;  // the element index afterwards
  } const cases[] = {
      {"negative map", 3, EN_PATHSTATE_PARTIAL, -1, false, 0, EN_PATHSTATE_ERROR_BLOCKED, 0},
      {"peek", 3, EN_PATHSTATE_PARTIAL, 1, true, 3, EN_PATHSTATE_NEXT_ELEMENT, 0},
      {"next of a leg", 3, EN_PATHSTATE_PARTIAL, 1, false, 2, EN_PATHSTATE_NEXT_ELEMENT, 1},
      {"next while searching", 3, EN_PATHSTATE_PROCESSING, 1, false, -1, EN_PATHSTATE_NEXT_ELEMENT,
       1},
      {"finished, none left", 0, EN_PATHSTATE_FINISHED, 1, false, 0, EN_PATHSTATE_FINISHED, 0},
      {"searching, none yet", 0, EN_PATHSTATE_PROCESSING, 1, false, -1, EN_PATHSTATE_PROCESSING, 0},
      {"failed", 0, EN_PATHSTATE_ERROR_UNREACHABLE, 1, false, -1, EN_PATHSTATE_ERROR_UNREACHABLE,
       0},
  };
  for (auto const& c : cases) {
    auto session = WithPoints(c.points, c.sessionState);
    st_PathFinderTesting::SetState(*session, c.sessionState);
    en_PathProcessingState state = EN_PATHSTATE_IDLE;
    int map = c.mapID;
    cl_Vector3 position;
    EXPECT_EQ(session->GetNextPathElement(state, map, position, c.peek), c.result) << c.what;
    EXPECT_EQ(state, c.state) << c.what;
    EXPECT_EQ(session->GetElementIndex(), c.index) << c.what;
    if (c.state == EN_PATHSTATE_NEXT_ELEMENT) {
      EXPECT_EQ(position, At(1, {0, 0})) << c.what;
    }
    session->Finalize();
  }

  // All points walked: a delivered leg resumes the search (peek does not); at a transition
  // the mover gets the next map and its entry; there a map that is gone gives 106.
  auto leg = WithPoints(1);
  en_PathProcessingState state = EN_PATHSTATE_IDLE;
  int map = 1;
  cl_Vector3 position;
  leg->GetNextPathElement(state, map, position, false);
  EXPECT_EQ(leg->GetNextPathElement(state, map, position, true), 0);
  EXPECT_EQ(leg->GetState(), EN_PATHSTATE_PARTIAL);
  EXPECT_EQ(leg->GetNextPathElement(state, map, position, false), -1);
  EXPECT_EQ(state, EN_PATHSTATE_PROCESSING);
  EXPECT_EQ(leg->GetState(), EN_PATHSTATE_PROCESSING);

  auto door = WithPoints(1, EN_PATHSTATE_TRANSITION);
  st_PathFinderTesting::SetTransitions(*door, {{0, 0, 2, 7, 8}});
  door->GetNextPathElement(state, map, position, false);
  EXPECT_EQ(door->GetNextPathElement(state, map, position, false), -1);
  EXPECT_EQ(state, EN_PATHSTATE_TRANSITION);
  EXPECT_EQ(map, 2);
  EXPECT_EQ(position, At(2, {7, 8}));
  ASSERT_TRUE(yarvo::playcore::st_PathGridTesting::RemoveTerrainTypeInfo(*m_pFinder, 2));
  map = 1;
  EXPECT_EQ(door->GetNextPathElement(state, map, position, false), -1);
  EXPECT_EQ(state, EN_PATHSTATE_ERROR_NO_MAP);
  EXPECT_EQ(map, 1);
  EXPECT_EQ(door->ResumeProcessing(-1), EN_PATHSTATE_ERROR_NO_MAP);
}

TEST_F(Session, IndexSmoothingAndPriorities) {
  AddMap(1, OpenRows(20, 20));
  auto seven = WithPoints(7);
  EXPECT_TRUE(seven->ForcePathElementIndex(0.5f));
  EXPECT_EQ(seven->GetElementIndex(), 4);
  for (float refused : {-0.1f, 1.01f})
    EXPECT_FALSE(seven->ForcePathElementIndex(refused)) << refused;
  EXPECT_EQ(seven->GetElementIndex(), 4);

  std::vector<Cell> points;
  ASSERT_TRUE(seven->SmoothPoints(0.25f));
  seven->GetPoints(points, false);
  EXPECT_EQ(points, std::vector<Cell>{Cell(6, 0)});
  auto eight = WithPoints(8);
  ASSERT_TRUE(eight->SmoothPoints(0.25f));
  eight->GetPoints(points, false);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], Cell(0, 0));

  // A delivered leg paused the session: it reports the priority it keeps.
  EXPECT_EQ(eight->GetPriority(), 100);
  eight->SetPriority(40);
  EXPECT_EQ(eight->GetPriority(), 40);
  EXPECT_EQ(eight->ResumeProcessing(-1), EN_PATHSTATE_PROCESSING);
  EXPECT_EQ(eight->GetPriority(), 40);

  // In 2 or 5 resuming changes nothing.
  for (en_PathProcessingState state : {EN_PATHSTATE_PROCESSING, EN_PATHSTATE_FINISHED}) {
    auto session = WithPoints(3, state);
    st_PathFinderTesting::SetState(*session, state);
    EXPECT_EQ(session->ResumeProcessing(-1), EN_PATHSTATE_IDLE);
    EXPECT_EQ(session->GetState(), state);
  }
  // Pause and resume keep the priority.
  auto paused = Path(1, {0, 0}, 1, {19, 19}, 60);
  EXPECT_TRUE(paused->PauseProcessing());
  EXPECT_EQ(paused->GetState(), EN_PATHSTATE_PAUSED);
  EXPECT_EQ(paused->GetPriority(), 60);
  EXPECT_FALSE(paused->PauseProcessing());
  EXPECT_EQ(paused->ResumeProcessing(-1), EN_PATHSTATE_PROCESSING);
  EXPECT_EQ(paused->GetPriority(), 60);
}

TEST_F(Session, MoverWalksAPathToItsEnd) {
  AddMap(1, {"..........", "..........", "..######..", "..........", ".........."});
  // Upward: a start is moved a step toward a target below or right of it first.
  auto session = Path(1, {4, 4}, 1, {4, 0}, 750);
  auto walk = Walk(*session, 1);
  EXPECT_EQ(walk.final, EN_PATHSTATE_FINISHED);
  ASSERT_FALSE(walk.cells.empty());
  for (auto const& [map, cell] : walk.cells) {
    EXPECT_EQ(map, 1);
    EXPECT_NE(m_pFinder->GetMap(1)->GetTerrainType(cell.x, cell.y), 12) << cell.x << "," << cell.y;
  }
}

// On a bitmap map a start is moved 12.5 cells toward its target before its search begins. Where
// that lands in an obstacle or pocket no step leaves, and the target is not in it, the search
// starts from the mover's own cell; any other moved start stays as it was (one on a pocket's wall
// sets out to the side that leads on).
TEST_F(Session, AStartMovedWhereNoStepLeavesFallsBackToTheMoversCell) {
  std::vector<std::string> rows = OpenRows(40, 20);
  for (int y = 9; y <= 11; ++y) rows[static_cast<size_t>(y)].replace(16, 3, "###");  // a block
  rows[3].replace(15, 5, "#####");                                                   // a pocket
  rows[4].replace(15, 5, "#...#");
  rows[5].replace(15, 5, "#####");
  AddMap(1, rows);
  struct st_Case {
    char const* what;
    Cell from, to, searchStart;
  } const cases[] = {
      {"into the middle of a block", {5, 10}, {30, 10}, {5, 10}},
      {"onto the edge of a block", {5, 9}, {30, 9}, {17, 9}},
      {"into a closed pocket", {5, 4}, {30, 4}, {5, 4}},
      {"into the pocket of the target", {5, 4}, {18, 4}, {17, 4}},
      // The wall's floor nearest the target is the pocket's inside: the wall is left outward.
      {"onto the wall of a closed pocket", {5, 5}, {30, 5}, {17, 5}},
      {"onto free ground", {5, 15}, {30, 15}, {17, 15}},
  };
  for (auto const& c : cases) {
    auto session = Path(1, c.from, 1, c.to, 3000);
    ASSERT_TRUE(session) << c.what;
    EXPECT_EQ(m_pFinder->GetMap(1)->Convert3DTo2D(session->GetCurrentStartPos()), c.searchStart)
        << c.what;
    EXPECT_EQ(Walk(*session, 1).final, EN_PATHSTATE_FINISHED) << c.what;
    session->Finalize();
  }
}

// Every request of the finder's load benchmark that once failed, on its own obstacle map: each
// start was moved into the middle of a block while the mover's own cell connects.
TEST_F(Session, StrandedRequestsOfTheObstacleMapsArrive) {
  struct st_Request {
    Cell from, to;
  };
  std::map<int, std::vector<st_Request>> const requests = {
      {256,
       {{{167, 64}, {158, 170}},
        {{157, 142}, {184, 216}},
        {{150, 212}, {181, 48}},
        {{179, 240}, {181, 58}},
        {{136, 0}, {141, 9}}}},
      {512,
       {{{105, 56}, {184, 132}},
        {{270, 136}, {455, 353}},
        {{449, 370}, {427, 462}},
        {{0, 13}, {57, 352}},
        {{224, 215}, {172, 484}},
        {{309, 346}, {354, 22}},
        {{241, 72}, {93, 195}}}},
      {1024,
       {{{360, 588}, {302, 848}},
        {{341, 435}, {292, 802}},
        {{431, 29}, {881, 930}},
        {{809, 258}, {470, 621}},
        {{368, 201}, {532, 902}},
        {{208, 797}, {464, 620}},
        {{623, 86}, {951, 160}},
        {{206, 694}, {769, 868}}}},
  };
  cl_LogCapture quiet;
  int mapID = 1;
  for (auto const& [n, list] : requests) {
    std::string const file = "bench" + std::to_string(n) + ".bmp";
    WriteBitmap(file.c_str(), n, n, yarvo::bench::MakeMap(n));
    ASSERT_TRUE(m_pFinder->CreateTerrainTypeInfo(("BITMAP" + file).c_str(), mapID));
    m_pFinder->GetMap(mapID)->AllowSegmenting(false);
    for (auto const& request : list) {
      auto session = Path(mapID, request.from, mapID, request.to, 25000);
      ASSERT_TRUE(session);
      EXPECT_EQ(Walk(*session, mapID).final, EN_PATHSTATE_FINISHED)
          << n << ": " << request.from.x << "," << request.from.y << " to " << request.to.x << ","
          << request.to.y;
      session->Finalize();
    }
    ++mapID;
  }
}

// ---- routes and estimates ----

class Routes : public FinderWorld {};

TEST_F(Routes, SlicingAndSessionsAcrossMaps) {
  for (int id : {1, 2, 3, 4}) AddMap(id, OpenRows(30, 30));
  cl_PathTerrainTypeInfo* one = m_pFinder->GetTerrainTypeInfo(1);
  using Point = cl_PathTerrainTypeInfo::st_TransitionPoint;
  // One passage from 1 to 2.
  ASSERT_TRUE(one->AddTransitionPoint({29, 10, 2, 0, 10}, true));
  cl_PathFinder::Route route;
  ASSERT_TRUE(st_PathFinderTesting::Slice(*m_pFinder, {0, 0}, 1, 2, route));
  EXPECT_EQ(route, (cl_PathFinder::Route{Point{29, 10, 2, 0, 10}}));

  // Three exits from 1 into 3: the entry nearest the start cell wins.
  for (Point const& p : {Point{0, 29, 3, 25, 25}, Point{1, 29, 3, 4, 3}, Point{2, 29, 3, 3, 4}}) {
    ASSERT_TRUE(one->AddTransitionPoint(p, true));
  }
  route.clear();
  ASSERT_TRUE(st_PathFinderTesting::Slice(*m_pFinder, {0, 0}, 1, 3, route));
  EXPECT_EQ(route, (cl_PathFinder::Route{Point{1, 29, 3, 4, 3}}));
  // None within the distance bound: the first exit.
  route.clear();
  ASSERT_TRUE(st_PathFinderTesting::Slice(*m_pFinder, {100000, 100000}, 1, 3, route));
  EXPECT_EQ(route, (cl_PathFinder::Route{Point{0, 29, 3, 25, 25}}));

  // 4 is reached only through 2: found at limit 2, the route of two points.
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(2)->AddTransitionPoint({15, 29, 4, 15, 0}, true));
  route.clear();
  int counter = 0;
  ASSERT_TRUE(st_PathFinderTesting::Recurse(*m_pFinder, 1, 4, route, 2, counter));
  EXPECT_EQ(route, (cl_PathFinder::Route{Point{29, 10, 2, 0, 10}, Point{15, 29, 4, 15, 0}}));

  // A session across maps delivers 7 at the transition and goes on there with priority 250.
  auto session = Path(1, {5, 10}, 4, {15, 20}, 3000);
  ASSERT_TRUE(session);
  m_pFinder->Update();
  EXPECT_EQ(session->GetState(), EN_PATHSTATE_TRANSITION);
  auto walk = Walk(*session, 1);
  EXPECT_EQ(walk.final, EN_PATHSTATE_FINISHED);
  EXPECT_EQ(session->GetCurrentMapID(), 4);
  std::vector<int> maps;
  for (auto const& [map, cell] : walk.cells) {
    if (maps.empty() || maps.back() != map) maps.push_back(map);
  }
  EXPECT_EQ(maps, (std::vector<int>{1, 2, 4}));
  auto onward = Path(1, {5, 10}, 2, {10, 10}, 3000);
  m_pFinder->Update();
  ASSERT_EQ(onward->GetState(), EN_PATHSTATE_TRANSITION);
  ASSERT_TRUE(onward->ForcePathElementIndex(1.0f));
  en_PathProcessingState state = EN_PATHSTATE_IDLE;
  int map = 1;
  cl_Vector3 position;
  onward->GetNextPathElement(state, map, position, false);
  ASSERT_EQ(map, 2);
  EXPECT_EQ(onward->ResumeProcessing(-1), EN_PATHSTATE_PROCESSING);
  EXPECT_EQ(onward->GetPriority(), 250);
}

TEST_F(Routes, TheGridASessionIsSteppedOnIsTheOneTheFinderHoldsForIt) {
  // The finder's step takes a session's grid from the session itself: through a search on one
  // map, one across two maps (its grid replaced at the passage), their ends (the grids let
  // go), and the finder's clean-up with a session still held elsewhere, it must be the grid the
  // finder's table holds for the session, or none where it holds none.
  for (int id : {1, 2}) AddMap(id, OpenRows(30, 30));
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(1)->AddTransitionPoint({29, 10, 2, 0, 10}, true));
  auto within = Path(1, {0, 0}, 1, {29, 29}, 5);
  auto across = Path(1, {5, 10}, 2, {15, 20}, 5);
  ASSERT_TRUE(within && across);
  auto same = [&](char const* when) {
    for (cl_PathSession* session : {within.Get(), across.Get()})
      EXPECT_EQ(st_PathFinderTesting::SteppedGrid(*session), m_pFinder->GetGridBySession(session))
          << when;
  };
  same("made");
  EXPECT_NE(st_PathFinderTesting::SteppedGrid(*across), nullptr);
  bool onSecondMap = false;
  for (int frame = 0; frame < 300; ++frame) {
    Walk(*across, across->GetCurrentMapID(), 1);
    same("walking");
    cl_PathGrid* grid = st_PathFinderTesting::SteppedGrid(*across);
    onSecondMap = onSecondMap || (grid && grid->GetMapID() == 2);
  }
  EXPECT_TRUE(onSecondMap);
  EXPECT_EQ(across->GetCurrentMapID(), 2);
  EXPECT_EQ(st_PathFinderTesting::SteppedGrid(*within), nullptr);
  EXPECT_EQ(st_PathFinderTesting::SteppedGrid(*across), nullptr);

  auto held = Path(1, {0, 29}, 1, {29, 0}, 1);
  ASSERT_TRUE(held);
  EXPECT_NE(st_PathFinderTesting::SteppedGrid(*held), nullptr);
  m_pFinder->CleanUp();
  EXPECT_EQ(st_PathFinderTesting::SteppedGrid(*held), nullptr);
}

TEST_F(Routes, SearchSkipsMapsOnItsChain) {
  // 2 leads to 3 before it leads to 4: the search must not go from 3 back into 2 and so
  // walk in and out of 3 on the way.
  for (int id : {1, 2, 3, 4}) AddMap(id, OpenRows(20, 20));
  using Point = cl_PathTerrainTypeInfo::st_TransitionPoint;
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(1)->AddTransitionPoint({19, 5, 2, 0, 5}, true));
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(2)->AddTransitionPoint({19, 5, 3, 0, 5}, true));
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(2)->AddTransitionPoint({10, 19, 4, 10, 0}, true));
  cl_PathFinder::Route route;
  int counter = 0;
  ASSERT_TRUE(st_PathFinderTesting::Recurse(*m_pFinder, 1, 4, route, 5, counter));
  EXPECT_EQ(route, (cl_PathFinder::Route{Point{19, 5, 2, 0, 5}, Point{10, 19, 4, 10, 0}}));
  // Unconnected maps: nothing, however deep the search may go.
  AddMap(5, OpenRows(20, 20));
  route.clear();
  counter = 0;
  EXPECT_FALSE(st_PathFinderTesting::Recurse(*m_pFinder, 1, 5, route, -1, counter));
  EXPECT_TRUE(route.empty());
}

TEST_F(Routes, Estimates) {
  AddMap(1, OpenRows(40, 40));
  AddMap(2, OpenRows(40, 40));
  AddMap(3, OpenRows(40, 40));
  // One map without mesh: the straight estimate scaled down, from 0.
  float const h = static_cast<float>(30 + 0.41 * 10);
  EXPECT_FLOAT_EQ(m_pFinder->EstimatePathDistance(1, At(1, {0, 0}), 1, At(1, {30, 10}), 1, 0),
                  h * 0.125f);
  // Two legs add up; a leg that cannot be estimated fails the whole estimate.
  ASSERT_TRUE(m_pFinder->GetTerrainTypeInfo(1)->AddTransitionPoint({30, 10, 2, 0, 0}, true));
  EXPECT_FLOAT_EQ(m_pFinder->EstimatePathDistance(1, At(1, {0, 0}), 1, At(2, {10, 0}), 2, 0),
                  h * 0.125f + 10 * 0.125f);
  EXPECT_EQ(m_pFinder->EstimatePathDistance(1, At(1, {0, 0}), 1, At(2, {10, 0}), 2, 99), -1.0f);
  EXPECT_EQ(m_pFinder->EstimatePathDistance(1, At(1, {0, 0}), 1, At(3, {10, 0}), 3, 0), -1.0f);
  EXPECT_EQ(m_pFinder->EstimatePathDistance(1, At(1, {0, 0}), 9, At(3, {10, 0}), 3, 0), -1.0f);
}

}  // namespace
}  // namespace pathtest
