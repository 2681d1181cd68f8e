// Hooks of the path search for tests and benchmarks: grids made as the path finder makes them,
// legs queued as the navigation mesh queues them, an observer of every expansion, and the
// finder's session steps and route slicing.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"
#include "playcore/PathSession.h"

namespace yarvo::playcore {

struct st_PathGridTesting {
  static cl_PathGrid* CreateGrid(cl_PathFinder& finder, int mapID, int patternID) {
    return finder.CreateGrid(mapID, patternID);
  }
  static bool RemoveTerrainTypeInfo(cl_PathFinder& finder, int mapID) {
    return finder.RemoveTerrainTypeInfo(mapID);
  }
  // The legs to walk in turn, from the cell the search started at: the next step sets up the
  // first of them.
  static void QueueWaypoints(cl_PathGrid& grid, std::deque<services::tc_Vector2<int>> waypoints) {
    grid.m_Waypoints = std::move(waypoints);
    grid.m_bRestart = true;
  }
  static void SetExpansionObserver(cl_PathGrid& grid, void (*observer)(void*, int, int, float),
                                   void* context) {
    grid.m_pExpansionObserver = observer;
    grid.m_pObserverContext = context;
  }
  static void SetState(cl_PathGrid& grid, int state) { grid.SetState(state); }
  // The open list's heap: its entries, their order, and its own pop.
  using OpenEntry = cl_PathGridData::st_OpenEntry;
  using OpenAfter = cl_PathGridData::st_After;
  static void PopOpenHeap(std::vector<OpenEntry>& heap) { cl_PathGridData::PopHeap(heap); }
  // The expansions of the navigation-mesh search FindPath ran (0 for a search over cells).
  static int MeshSearchSteps(cl_PathGrid const& grid) {
    return grid.m_pMeshSearch ? grid.m_pMeshSearch->GetClosedNodes() : 0;
  }
};

struct st_PathFinderTesting {
  using Cell = services::tc_Vector2<int>;
  // Called with the session before each search step the finder gives it.
  static void SetStepObserver(cl_PathFinder& finder, void (*observer)(void*, cl_PathSession*),
                              void* context) {
    finder.m_pStepObserver = observer;
    finder.m_pStepContext = context;
  }
  // The finder's sessions by creation number.
  static cl_PathFinder::SessionList const& Sessions(cl_PathFinder& finder) {
    return finder.m_Sessions;
  }
  // Files a session under a number as a savegame's link does.
  static void SetSession(cl_PathFinder& finder, int32_t number, cl_PathSession* session) {
    finder.SetSession(number, session);
  }
  static int StepsLastUpdate(cl_PathSession const& session) { return session.m_StepsLastUpdate; }
  // The grid the finder's step takes for the session (the session's own pointer).
  static cl_PathGrid* SteppedGrid(cl_PathSession const& session) { return session.m_pGrid; }
  static void TransferResults(cl_PathSession& session, en_PathProcessingState state,
                              std::vector<Cell> cells) {
    session.TransferResults(state, cells);
  }
  static void SetState(cl_PathSession& session, en_PathProcessingState state) {
    session.m_State = state;
  }
  static services::cl_Vector3 End(cl_PathSession const& session) { return session.m_End; }
  static void SetTransitions(cl_PathSession& session,
                             std::deque<cl_PathSession::Transition> transitions) {
    session.m_Transitions = std::move(transitions);
  }
  static bool Slice(cl_PathFinder& finder, Cell const& start, int startMap, int endMap,
                    cl_PathFinder::Route& route) {
    int counter = 0;
    return finder.SliceToTransitions(start, startMap, endMap, route, counter);
  }
  static bool Recurse(cl_PathFinder& finder, int startMap, int endMap, cl_PathFinder::Route& route,
                      int limit, int& counter) {
    cl_PathTerrainTypeInfo* start = finder.GetTerrainTypeInfo(startMap);
    return finder.RecurseTransitionNodes(start, start, finder.GetTerrainTypeInfo(endMap), route,
                                         counter, limit);
  }
};

}  // namespace yarvo::playcore
