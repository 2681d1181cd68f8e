// One path request of one mover and its result. The path finder makes it (CreatePath), the
// mover starts it with a priority (search steps per simulation frame), the finder's Update
// advances its search and hands it the cells of each completed leg, and the mover reads the
// path element by element. A path across maps is a chain of legs: the session keeps the
// transitions still to come and sets up the next map's search when its mover stands at one.
// The mover holds the session by reference; the finder drops it once nobody else does.
#pragma once

#include <deque>
#include <vector>

#include "kernel/LineMemory.h"
#include "kernel/Serializeable.h"
#include "kernel/WeakPointer.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTypes.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_PathFinder;
class cl_PathGrid;
struct st_PathFinderTesting;

class cl_PathSession : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()
  // The finder's walk visits every session every frame: its objects start on a cache line.
  YARVO_LINE_MEMORY()

 public:
  using Cell = services::tc_Vector2<int>;
  using Transition = cl_PathTerrainTypeInfo::st_TransitionPoint;

  cl_PathSession() = default;
  ~cl_PathSession() override;
  cl_PathSession(cl_PathSession const&) = delete;
  cl_PathSession& operator=(cl_PathSession const&) = delete;

  char const* NameOfClass() const override { return "cl_PathSession"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // False when not initialised. A session on a low-detail map gets priority 1.
  bool StartProcessing(int priority);
  // Only while processing: the priority is kept aside and the session stops.
  bool PauseProcessing();
  // From 3, 6 or 7 with a kept priority above 0: back to 2 (in 7 the next map's search is set
  // up first; an error there is returned). Otherwise 1 and nothing changes.
  en_PathProcessingState ResumeProcessing(int patternID);
  void SetPriority(int priority);
  // The kept priority while paused.
  int GetPriority() const;
  en_PathProcessingState GetState() const { return m_State; }
  bool IsCurrentlyLodded() const { return m_bLowDetail; }
  bool IsFinalized() const { return m_bFinalized; }
  int GetOwnerID() const { return m_OwnerID; }
  int GetCurrentMapID() const { return m_CurrentMapID; }
  int GetPatternID() const { return m_PatternID; }
  int GetElementIndex() const { return m_ElementIndex; }
  Cell GetCurrentTarget() const { return m_CurrentTarget; }
  std::deque<Transition> const& GetTransitions() const { return m_Transitions; }
  // The next transition while the session stands at one (state 7), else null.
  Transition const* GetIntermapTransition() const;
  services::cl_Vector3 GetCurrentStartPos() const;

  // The protocol of a mover: 9 with a position to walk to, 2 to wait, 7 at a transition (the
  // map ID changes), 5 with 0 when arrived, a code above 100 when the search failed.
  int GetNextPathElement(en_PathProcessingState& state, int& mapID, services::cl_Vector3& position,
                         bool peek);
  int GetRemainingPathElementCnt() const;
  // Moves the next element to that fraction of the points; false outside 0…1.
  bool ForcePathElementIndex(float fraction);
  bool GetPoints(std::vector<Cell>& out, bool clear);
  // The points as world positions on that map, 100 above the ground.
  bool GetPointsInWorld(std::vector<services::cl_Vector3>& out, int mapID, bool heightFlag);
  bool SetFuturePoints3D(int mapID, std::vector<services::cl_Vector3> const& positions);
  int GetFuturePoints3D(int mapID, std::vector<services::cl_Vector3>& out);
  // Replaces the points by ⌊count × factor⌋ samples of a spline through them (the last point
  // alone when that is 1 or less).
  bool SmoothPoints(float factor);
  // The mover is done: the finder drops the session at its next Update.
  bool Finalize();
  // Without keepResults the session returns to its made state; the grid always goes.
  virtual bool CleanUp(bool keepResults);

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  friend class cl_PathFinder;
  friend struct st_PathFinderTesting;
  bool Init(cl_PathFinder* finder, int ownerID, int patternID, Cell const& startCell,
            int startMapID, services::cl_Vector3 const& end, int endMapID);
  void TransferResults(en_PathProcessingState state, std::vector<Cell>& cells);
  // Takes the next transition and sets up the search on its map: 7 when ready, 5 without
  // transitions, or an error.
  en_PathProcessingState SetupNextGrid();
  void ResearchAfterLoad();
  // Puts the passage into the current map that a restored search starts from in front.
  void PrepareResearch();
  // Sets the search a savegame held up again and runs the steps it had taken, so that it
  // stands where it stood when saved; false when its map or pattern is missing.
  bool ReplaySearch();

 private:
  void SetFinder(cl_PathFinder* finder) { m_pFinder = finder; }

  // First the fields of the finder's walk and of a mover's reading of its next point: from the
  // object's start on a line they share its first line, which the walk has just brought in.
  bool m_bInitialized = false;
  bool m_bFinalized = false;
  bool m_bLowDetail = false;
  en_PathProcessingState m_State = EN_PATHSTATE_ERROR_NOT_READY;
  int m_StepsLastUpdate = 0;  // search steps of the last Update (tests)
  int32_t m_ElementIndex = -1;
  std::vector<Cell> m_Points;
  cl_WeakPointer<cl_PathFinder> m_pFinder;
  int32_t m_Priority = 0;
  int32_t m_SavedPriority = -1;
  int32_t m_OwnerID = 0;
  Cell m_Start;
  int32_t m_StartMapID = -1;
  services::cl_Vector3 m_End;
  int32_t m_EndMapID = -1;
  int32_t m_CurrentMapID = -1;
  Cell m_CurrentStart, m_CurrentTarget;
  std::deque<Transition> m_Transitions;
  int32_t m_SliceCounter = 0;
  int32_t m_PatternID = -1;
  // The search a savegame held, written back unchanged until the search is set up again.
  bool m_bLoadedGrid = false;
  bool m_bResearch = false;
  bool m_bReplay = false;  // loaded with both: the finder's next Update replays the search
  Transition m_Research;
  std::vector<Cell> m_LoadedWaypoints;
  // The current search's pattern and the steps it has taken since it was set up: what a
  // savegame needs to set the same search up again and bring it where it stood.
  int32_t m_GridPatternID = -1;
  int32_t m_GridSteps = 0;
  // The grid the finder keeps for the search (its table owns it), null for none: the finder's
  // step reads it here, beside the step count it adds to, where a look-up by session walked a
  // tree. In the flags' padding moved up, so the session keeps its size.
  cl_PathGrid* m_pGrid = nullptr;
};

}  // namespace yarvo::playcore
