// A world whose path finder has bitmap maps made from rows of characters (legend of Raster),
// pattern 0 weighing them ('.' 1, '2' 2, '~' 150, '#' impassable), and helpers to request,
// run and read sessions as a mover does.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "PathFixture.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/PathTesting.h"

namespace pathtest {

using yarvo::playcore::st_PathFinderTesting;

inline std::vector<std::string> OpenRows(int w, int h) {
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

class FinderWorld : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    for (int patternID : {0, 7}) {
      cl_PathTerrainTypePreferencePattern* pattern = m_pFinder->GetPrefPattern(patternID);
      pattern->SetFactor(1, 1.0f);
      pattern->SetFactor(2, 2.0f);
      pattern->SetFactor(6, 150.0f);
      pattern->SetFactor(12, 0.0f);
    }
  }
  // Map `id` from the rows, read from "m<id>.bmp"; `mesh` says whether it may be cut into
  // navigation-mesh segments.
  cl_PathTerrainTypeInfo* AddMap(int id, std::vector<std::string> const& rows, bool mesh = false) {
    std::string const file = "m" + std::to_string(id) + ".bmp";
    WriteBitmap(file.c_str(), static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                Raster(rows));
    cl_PathTerrainTypeInfo* info = m_pFinder->CreateTerrainTypeInfo(("BITMAP" + file).c_str(), id);
    EXPECT_NE(info, nullptr);
    if (info && info->GetMap()) info->GetMap()->AllowSegmenting(mesh);
    return info;
  }
  cl_Vector3 At(int mapID, Cell const& cell) {
    return m_pFinder->GetMap(mapID)->Convert2DTo3D(cell);
  }
  // A started session; the test holds it as a mover would.
  cl_SmartPointer<cl_PathSession> Path(int fromMap, Cell from, int toMap, Cell to,
                                       int priority = 750) {
    cl_SmartPointer<cl_PathSession> session =
        m_pFinder->CreatePath(1, At(fromMap, from), fromMap, At(toMap, to), toMap, 0);
    if (session) session->StartProcessing(priority);
    return session;
  }
  // Walks the session as a mover does until it arrives, fails or `frames` frames pass; the
  // cells walked per map and the states seen in order (9 counted once per leg).
  struct st_Walk {
    std::vector<std::pair<int, Cell>> cells;
    std::vector<int> states;
    int final = 0;
  };
  st_Walk Walk(cl_PathSession& session, int mapID, int frames = 200) {
    st_Walk walk;
    for (int frame = 0; frame < frames; ++frame) {
      m_pFinder->Update();
      for (;;) {
        en_PathProcessingState state = EN_PATHSTATE_IDLE;
        cl_Vector3 position;
        int const before = mapID;
        int const left = session.GetNextPathElement(state, mapID, position, false);
        if (walk.states.empty() || walk.states.back() != state) walk.states.push_back(state);
        if (state == EN_PATHSTATE_NEXT_ELEMENT) {
          walk.cells.push_back({mapID, m_pFinder->GetMap(mapID)->Convert3DTo2D(position)});
          continue;
        }
        if (state == EN_PATHSTATE_TRANSITION && mapID != before) {
          session.ResumeProcessing(-1);
          break;
        }
        if (state == EN_PATHSTATE_FINISHED && left == 0) {
          walk.final = state;
          return walk;
        }
        if (yarvo::playcore::IsPathError(state)) {
          walk.final = state;
          return walk;
        }
        break;
      }
    }
    return walk;
  }
};

}  // namespace pathtest
