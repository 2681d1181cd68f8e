// The path-finding service of the simulated world. The world makes it by class name, and it
// owns every path map of the world (terrain-type infos and maps), the movement preference
// patterns and the search grids it makes. Path results depend only on the maps, the requests
// and the order of calls within the simulation frames: all peers compute the same paths.
// Movers request paths as sessions (CreatePath); Update, once per simulation frame before the
// router delivers its messages, advances each running session by its priority in counted
// search steps, never by clock time. Routes across maps are sliced into one leg per map.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/WeakPointer.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/SimWorld.h"

namespace yarvo::drawcore {
class i_Scene3D;
class i_Terrain3D;
}  // namespace yarvo::drawcore

namespace yarvo::playcore {

class cl_PathGrid;
class cl_PathSegmentCaretaker;
class cl_PathSession;
class cl_PathTerrainTypeMap;
class cl_PathTerrainTypePreferencePattern;
class cl_SimObject;
struct st_PathGridTesting;
struct st_PathFinderTesting;

class cl_PathFinder : public i_SimPathFinder {
  YARVO_DECLARE_CLASS()

 public:
  cl_PathFinder();
  ~cl_PathFinder() override;
  char const* NameOfClass() const override { return "cl_PathFinder"; }
  char const* NameOfBaseClass() const override { return "i_SimPathFinder"; }

  using Cell = services::tc_Vector2<int>;
  using Transition = cl_PathTerrainTypeInfo::st_TransitionPoint;
  using Route = std::deque<Transition>;

  bool Init() override;
  bool CleanUp() override;
  // Once per simulation frame: re-searches restored sessions, drops finished and orphaned
  // ones, and advances each processing session by its priority in search steps, in creation
  // order. Always false.
  bool Update() override;
  bool IsInitialized() const { return m_bInitialized; }

  // Stores the scene, its terrain and the world; each missing one is logged and stops there.
  void InformAboutTerrain(drawcore::i_Scene3D* scene, cl_SimWorld* world);
  drawcore::i_Scene3D* GetTerrainScene() const;
  drawcore::i_Terrain3D* GetTerrain() const { return m_pTerrain; }
  cl_SimWorld* GetWorld() const { return m_pWorld; }

  // Replaces any info of that identifier; null (and a line) when the map cannot be made.
  cl_PathTerrainTypeInfo* CreateTerrainTypeInfo(kernel::cl_String const& file, int mapID);
  cl_PathTerrainTypeInfo* GetTerrainTypeInfo(int mapID) override;
  cl_PathTerrainTypeMap* GetMap(int mapID);
  // Made on first request: "TERRAIN", "BITMAP<file>" or a collision-map file.
  cl_PathTerrainTypeMap* GetMap(kernel::cl_String const& name);
  // Made empty on first request.
  cl_PathTerrainTypePreferencePattern* GetPrefPattern(int patternID);
  // The caretaker of the map for the pattern; made when missing unless lookupOnly.
  cl_PathSegmentCaretaker* GetCaretaker(kernel::cl_String const& mapName, int patternID,
                                        bool lookupOnly);
  void CleanUpCaretakers();
  cl_PathGrid* GetGridBySession(cl_PathSession* session);

  // A session not yet processing (the caller starts it), or null with a line.
  cl_PathSession* CreatePath(int ownerID, services::cl_Vector3 const& start, int startMapID,
                             services::cl_Vector3 const& end, int endMapID, int patternID);
  // The length of a path summed over its legs without searching it; -1.0 when a leg cannot
  // be estimated.
  float EstimatePathDistance(int ownerID, services::cl_Vector3 const& start, int startMapID,
                             services::cl_Vector3 const& end, int endMapID, int patternID);
  // Links the terrain's mesh segments under two objects (pattern 0).
  bool SetPortal(cl_SimObject* a, cl_SimObject* b);
  // Shows or hides the terrain mesh of the pattern. Always false.
  bool DrawDebugInfo(bool on, int patternID);
  // The "CalcGraph" choice property and the "Graph" it selects. Always true.
  bool CreateProgressionGraph();
  int GetSessionCount() const { return static_cast<int>(m_Sessions.size()); }
  // The sessions by creation number, rising: every frame's walk reads them from one array.
  using SessionList = std::vector<std::pair<int32_t, cl_SmartPointer<cl_PathSession>>>;
  // Called for every cell a search opens; a hook for debug views.
  void DebugSetPixel(int x, int y, unsigned int colour) { (void)x, (void)y, (void)colour; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  friend struct st_PathGridTesting;
  friend struct st_PathFinderTesting;
  friend class cl_PathSession;
  friend class cl_PathSegmentCaretaker;
  bool RemoveTerrainTypeInfo(int mapID);
  // The caller owns the result.
  cl_PathGrid* CreateGrid(int mapID, int patternID);
  // The chain of transitions from the start map to the end map, one per map left.
  bool SliceToTransitions(Cell const& startCell, int startMapID, int endMapID, Route& route,
                          int& counter);
  bool RecurseTransitionNodes(cl_PathTerrainTypeInfo* current, cl_PathTerrainTypeInfo* from,
                              cl_PathTerrainTypeInfo* target, Route& route, int& counter,
                              int limit);
  void SetGrid(cl_PathSession* session, std::unique_ptr<cl_PathGrid> grid);
  void DeleteGrid(cl_PathSession* session);
  // Clears the sessions' own pointers to the grids of the table, before the table lets them go.
  void ForgetGrids();
  void AddResearch(cl_PathSession* session);

 private:
  bool Recurse(cl_PathTerrainTypeInfo* current, cl_PathTerrainTypeInfo* from,
               cl_PathTerrainTypeInfo* target, Route& route, int& counter, int limit,
               std::vector<cl_PathTerrainTypeInfo*>& chain);
  void StepSession(cl_PathSession& session);
  char const* OwnerName(int ownerID);

  bool m_bInitialized = false;
  std::map<int, std::unique_ptr<cl_PathTerrainTypeInfo>> m_Infos;
  std::map<std::string, std::unique_ptr<cl_PathTerrainTypeMap>> m_Maps;
  std::map<int, std::unique_ptr<cl_PathTerrainTypePreferencePattern>> m_Patterns;
  // Every mover's step asks for its area's info and pattern several times: the last answer of
  // each is kept (a missing info too) until the infos change or the patterns are cleared.
  void ForgetKeptInfo() { m_KeptInfoID = kNoKeptID; }
  static constexpr int64_t kNoKeptID = INT64_MIN;
  int64_t m_KeptInfoID = kNoKeptID;
  cl_PathTerrainTypeInfo* m_pKeptInfo = nullptr;
  int64_t m_KeptPatternID = kNoKeptID;
  cl_PathTerrainTypePreferencePattern* m_pKeptPattern = nullptr;
  std::map<std::string, cl_SmartPointer<cl_PathSegmentCaretaker>> m_Caretakers;
  // Files a session under its number, or puts it in the place of the one filed there.
  void SetSession(int32_t number, cl_PathSession* session);
  // The first entry whose number is not below `number`.
  SessionList::iterator SessionPlace(int32_t number);
  SessionList m_Sessions;
  // Looked up by session, never walked: walks go through m_Sessions in creation order.
  std::map<cl_PathSession*, std::unique_ptr<cl_PathGrid>> m_Grids;
  std::unique_ptr<cl_PathGrid> m_pEstimateGrid;
  std::vector<cl_SmartPointer<cl_PathSession>> m_Research;
  // What Load read, bound by LinkObjects in the same order.
  std::vector<int32_t> m_LoadedSessionNumbers;
  std::vector<std::string> m_LoadedCaretakerKeys;
  std::vector<float> m_TicksPerSecond, m_SessionsPerSecond, m_MaxSessionsPerSecond;
  uint32_t m_SessionCounter = 0;
  // Called with each session before each of its search steps (tests count budgets and order).
  void (*m_pStepObserver)(void* context, cl_PathSession* session) = nullptr;
  void* m_pStepContext = nullptr;
  // Watched, not held: a world may take its scene down before its finder.
  cl_WeakPointer<drawcore::i_Scene3D> m_wpScene;
  drawcore::i_Terrain3D* m_pTerrain = nullptr;
  cl_SimWorld* m_pWorld = nullptr;
};

}  // namespace yarvo::playcore
