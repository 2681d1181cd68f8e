// Hooks of the path search for tests and benchmarks: grids made as the path finder makes them,
// legs queued as the navigation mesh will queue them, and an observer of every expansion.
#pragma once

#include <deque>

#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"

namespace yarvo::playcore {

struct st_PathGridTesting {
  static cl_PathGrid* CreateGrid(cl_PathFinder& finder, int mapID, int patternID) {
    return finder.CreateGrid(mapID, patternID);
  }
  static bool RemoveTerrainTypeInfo(cl_PathFinder& finder, int mapID) { return finder.RemoveTerrainTypeInfo(mapID); }
  // The legs to walk in turn, from the cell the search started at: the next step sets up the
  // first of them.
  static void QueueWaypoints(cl_PathGrid& grid, std::deque<services::tc_Vector2<int>> waypoints) {
    grid.m_Waypoints = std::move(waypoints);
    grid.m_bRestart = true;
  }
  static void SetExpansionObserver(cl_PathGrid& grid, void (*observer)(void*, int, int, float), void* context) {
    grid.m_pExpansionObserver = observer;
    grid.m_pObserverContext = context;
  }
  static void SetState(cl_PathGrid& grid, int state) { grid.SetState(state); }
};

}  // namespace yarvo::playcore
