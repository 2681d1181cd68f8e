/*
 * Carries one path request from start to end, possibly across several maps, and hands the
 * resulting cells to whoever walks them. A session holds the request, the delivered cells and a
 * queue of passages between maps, while the finder owns the running search grid, looked up by
 * session. After Init and StartProcessing, results arrive through TransferResults and are read
 * with GetNextPathElement; at a map border ResumeProcessing calls SetupNextGrid to begin the
 * search on the next map. A session that is paused or has received results keeps its priority
 * parked in m_SavedPriority, where -1 means none is parked. After a savegame is loaded, the search
 * is either replayed step by step or started again, depending on what the record holds.
 */
#include "playcore/PathSession.h"

#include <algorithm>

#include "PathIO.h"
#include "drawcore/SimpleSpline.h"
#include "kernel/SerializeStream.h"
#include "playcore/PathFinder.h"
#include "playcore/PathGrid.h"
#include "playcore/PathTerrainTypeMap.h"

namespace yarvo::playcore {

// Version 3 keeps the steps of the current search; version 2 keeps the end position's height;
// version 1 loads it as 0.
YARVO_IMPLEMENT_CLASS(cl_PathSession, kernel::cl_Serializeable, 3)

using pathio::Log;
using services::cl_Vector3;

namespace {
// Searches on a map entered through a transition, and searches restored from a savegame.
constexpr int kTransitionPriority = 250;
// Paths are drawn this far above the ground.
constexpr float kDrawHeight = 100.0f;
// Each transition point is five 32-bit values on disk, each point and waypoint two.
constexpr int kTransitionBytes = 20, kCellBytes = 8;
}  // namespace

cl_PathSession::~cl_PathSession() {
  // The finder keeps the grid under this session, so it must be dropped before the session goes.
  if (m_bInitialized) CleanUp(false);
}

// Refuses a session already in use; CleanUp(false) has to come first. An m_ElementIndex of -1
// means that no cells have been delivered yet, as opposed to 0, the first cell.
bool cl_PathSession::Init(cl_PathFinder* finder, int ownerID, int patternID, Cell const& startCell,
                          int startMapID, cl_Vector3 const& end, int endMapID) {
  if (m_bInitialized || !finder) return false;
  m_pFinder = finder;
  m_OwnerID = ownerID;
  m_Start = m_CurrentStart = startCell;
  m_StartMapID = m_CurrentMapID = startMapID;
  m_End = end;
  m_EndMapID = endMapID;
  m_PatternID = patternID;
  m_State = EN_PATHSTATE_IDLE;
  m_ElementIndex = -1;
  m_SavedPriority = -1;
  m_bFinalized = false;
  m_bInitialized = true;
  return true;
}

// Only sets state and priority and builds no grid. A low-detail start map forces priority 1,
// whatever the caller asked for.
bool cl_PathSession::StartProcessing(int priority) {
  if (!m_bInitialized) return false;
  cl_PathTerrainTypeInfo* info = m_pFinder ? m_pFinder->GetTerrainTypeInfo(m_StartMapID) : nullptr;
  if (info) m_bLowDetail = info->IsLowLod();
  m_Priority = m_bLowDetail ? 1 : priority;
  m_State = EN_PATHSTATE_PROCESSING;
  return true;
}

// Parks the priority and runs at 0: a search at 5 has 5 saved and 0 active until ResumeProcessing
// puts the 5 back.
bool cl_PathSession::PauseProcessing() {
  if (m_State != EN_PATHSTATE_PROCESSING) return false;
  m_SavedPriority = m_Priority;
  m_Priority = 0;
  m_State = EN_PATHSTATE_PAUSED;
  return true;
}

// PARTIAL and TRANSITION can be resumed as well as PAUSED, because TransferResults parks the
// priority just as a pause does. A return of IDLE means nothing was resumed and the session is
// unchanged. A patternID of -1 keeps the current pattern.
en_PathProcessingState cl_PathSession::ResumeProcessing(int patternID) {
  bool const resumable = m_State == EN_PATHSTATE_PAUSED || m_State == EN_PATHSTATE_PARTIAL ||
                         m_State == EN_PATHSTATE_TRANSITION;
  if (!resumable || m_SavedPriority <= 0) return EN_PATHSTATE_IDLE;
  if (patternID != -1) m_PatternID = patternID;
  if (m_State == EN_PATHSTATE_TRANSITION) {
    // Must run before the saved priority is restored, since it rewrites m_SavedPriority for the
    // new map: a session parked at 5 goes on with 250, or with 1 on a low-detail map.
    m_State = SetupNextGrid();
    if (IsPathError(m_State)) {
      Log().LogError(
          "@Movement #E cl_PathSession::ResumeProcessing - OwnerID %i - SetupNextGrid after "
          "Transition failed with "
          "Errorcode %i",
          m_OwnerID, static_cast<int>(m_State));
      // The error stays in m_State and the priority stays parked, so GetNextPathElement can pass
      // the error on.
      return m_State;
    }
  }
  m_Priority = m_SavedPriority;
  m_SavedPriority = -1;
  m_State = EN_PATHSTATE_PROCESSING;
  return EN_PATHSTATE_PROCESSING;
}

// While a priority is parked the new one replaces the parked value, so changing it does not set a
// halted search running again.
void cl_PathSession::SetPriority(int priority) {
  if (m_State == EN_PATHSTATE_PAUSED || m_SavedPriority != -1) {
    m_SavedPriority = priority;
  } else {
    m_Priority = priority;
  }
}

int cl_PathSession::GetPriority() const {
  return m_SavedPriority != -1 ? m_SavedPriority : m_Priority;
}

// The pointer leads into m_Transitions and is valid only until SetupNextGrid pops the front entry.
cl_PathSession::Transition const* cl_PathSession::GetIntermapTransition() const {
  if (m_State != EN_PATHSTATE_TRANSITION || m_Transitions.empty()) return nullptr;
  return &m_Transitions.front();
}

cl_Vector3 cl_PathSession::GetCurrentStartPos() const {
  cl_PathTerrainTypeMap* map = m_pFinder ? m_pFinder->GetMap(m_CurrentMapID) : nullptr;
  return map ? map->Convert2DTo3D(m_CurrentStart) : cl_Vector3();
}

// Returns the number of cells left once the path is complete or partial, and -1 while more may
// follow or the count is unknown. A 0 alone does not mean the end: three cells of a finished path
// return 2, 1 and 0, each with NEXT_ELEMENT, and the next call returns 0 with FINISHED. With peek
// nothing advances, so the first cell would return 3.
int cl_PathSession::GetNextPathElement(en_PathProcessingState& state, int& mapID,
                                       cl_Vector3& position, bool peek) {
  if (mapID < 0) {
    state = EN_PATHSTATE_ERROR_BLOCKED;
    return 0;
  }
  // Only in these two states is the list the whole result; with a transition ahead the cells cover
  // just the current map.
  bool const arrived = m_State == EN_PATHSTATE_FINISHED || m_State == EN_PATHSTATE_PARTIAL;
  if (m_Points.empty()) {
    if (m_State == EN_PATHSTATE_FINISHED) {
      state = EN_PATHSTATE_FINISHED;
      return 0;
    }
    // States without cells that are neither finished nor an error, such as a pause, are reported
    // as still processing.
    state = IsPathError(m_State) ? m_State : EN_PATHSTATE_PROCESSING;
    return -1;
  }
  if (m_ElementIndex < 0) {
    state = EN_PATHSTATE_PROCESSING;
    return -1;
  }
  int const count = static_cast<int>(m_Points.size());
  if (m_ElementIndex < count) {
    cl_PathTerrainTypeMap* map = m_pFinder ? m_pFinder->GetMap(mapID) : nullptr;
    if (!map) return -1;
    position = map->GroundPointOfCell(m_Points[static_cast<size_t>(m_ElementIndex)]);
    if (!peek) ++m_ElementIndex;
    state = EN_PATHSTATE_NEXT_ELEMENT;
    // The index has already moved on a real read, so the returned cell is not counted; on a peek
    // it is.
    return arrived ? count - m_ElementIndex : -1;
  }
  // The cells of this map are used up and a passage follows. The caller gets the map and position
  // behind it, and the session stays in TRANSITION: this branch returns before the resume below,
  // so ResumeProcessing has to be called separately to go on.
  if (Transition const* next = GetIntermapTransition()) {
    cl_PathTerrainTypeMap* target = m_pFinder ? m_pFinder->GetMap(next->targetMap) : nullptr;
    if (!target) {
      // The map behind the transition is gone: no position to walk to, and no way on.
      state = EN_PATHSTATE_ERROR_NO_MAP;
      return -1;
    }
    mapID = next->targetMap;
    position = target->Convert2DTo3D({next->targetX, next->targetY});
    position.y = target->GetTerrainHeight(position, false, false);
    state = m_State;
    return -1;
  }
  // A peek must not change the session, so only a real read sets a paused or partial search going
  // again.
  if (!peek && ResumeProcessing(-1) == EN_PATHSTATE_PROCESSING) {
    state = EN_PATHSTATE_PROCESSING;
    return -1;
  }
  // A search that failed after delivering cells still tells its mover so once they are walked.
  if (m_State == EN_PATHSTATE_FINISHED || m_State == EN_PATHSTATE_PROCESSING ||
      IsPathError(m_State))
    state = m_State;
  return 0;
}

int cl_PathSession::GetRemainingPathElementCnt() const {
  return static_cast<int>(m_Points.size()) - m_ElementIndex;
}

bool cl_PathSession::ForcePathElementIndex(float fraction) {
  // Written as a negated range test so that NaN is refused too. With 10 cells, 0.25 gives index 3
  // (2.5 + 0.5), and 1 gives 10, just past the last cell, which the next read treats as all cells
  // walked.
  if (!(fraction >= 0.0f && fraction <= 1.0f)) return false;
  // Not negative: truncation is the floor.
  m_ElementIndex = static_cast<int32_t>(static_cast<float>(m_Points.size()) * fraction + 0.5f);
  return true;
}

bool cl_PathSession::GetPoints(std::vector<Cell>& out, bool clear) {
  if (!m_bInitialized) return false;
  out = m_Points;
  // Swapping with an empty vector also releases the memory, which clear() would keep.
  if (clear) std::vector<Cell>().swap(m_Points);
  return true;
}

// Converts the whole list, including cells already walked, unlike GetFuturePoints3D. The cells
// carry no map of their own, so mapID must name the map they were found on.
bool cl_PathSession::GetPointsInWorld(std::vector<cl_Vector3>& out, int mapID, bool heightFlag) {
  cl_PathTerrainTypeMap* map = m_bInitialized && m_pFinder ? m_pFinder->GetMap(mapID) : nullptr;
  if (!map) return false;
  out.clear();
  for (Cell const& cell : m_Points) {
    cl_Vector3 position = map->Convert2DTo3D(cell);
    position.y = map->GetTerrainHeight(position, heightFlag, false) + kDrawHeight;
    out.push_back(position);
  }
  return true;
}

// Replaces the path and starts again at its first cell. Positions are reduced to cells, so reading
// them back gives cell positions rather than the exact input.
bool cl_PathSession::SetFuturePoints3D(int mapID, std::vector<cl_Vector3> const& positions) {
  cl_PathTerrainTypeMap* map = m_pFinder ? m_pFinder->GetMap(mapID) : nullptr;
  if (positions.empty() || !map) return false;
  m_Points.clear();
  for (cl_Vector3 const& position : positions) m_Points.push_back(map->Convert3DTo2D(position));
  m_ElementIndex = 0;
  return true;
}

int cl_PathSession::GetFuturePoints3D(int mapID, std::vector<cl_Vector3>& out) {
  cl_PathTerrainTypeMap* map = m_pFinder ? m_pFinder->GetMap(mapID) : nullptr;
  int const count = static_cast<int>(m_Points.size());
  // Nothing delivered or everything walked: returns 0 and leaves out as it was.
  if (!map || m_ElementIndex < 0 || m_ElementIndex >= count) return 0;
  out.clear();
  for (int i = m_ElementIndex; i < count; ++i) {
    cl_Vector3 position = map->Convert2DTo3D(m_Points[static_cast<size_t>(i)]);
    position.y = map->GetTerrainHeight(position, false, false);
    out.push_back(position);
  }
  return static_cast<int>(out.size());
}

// Resamples the path along a spline to size times factor cells: 10 cells with factor 0.5 become 5,
// taken at 0, 0.2, 0.4, 0.6 and 0.8. With one sample or fewer, only the last cell is kept, so the
// destination survives.
bool cl_PathSession::SmoothPoints(float factor) {
  if (!m_bInitialized || m_Points.empty()) return false;
  // Truncated: below 1 either way, a negative product keeps the last point as its floor would.
  int const samples = static_cast<int>(static_cast<float>(m_Points.size()) * factor);
  if (samples <= 1) {
    Cell const last = m_Points.back();
    m_Points.assign(1, last);
    return true;
  }
  drawcore::SimpleSpline spline;
  for (Cell const& cell : m_Points) {
    // Cells lie flat in the spline: cell y travels as z, and is read back from z below.
    spline.AddPoint(cl_Vector3(static_cast<float>(cell.x), 0.0f, static_cast<float>(cell.y)));
  }
  m_Points.clear();
  for (int i = 0; i < samples; ++i) {
    cl_Vector3 const at = spline.Interpolate(static_cast<float>(i) / static_cast<float>(samples));
    m_Points.push_back({static_cast<int>(at.x), static_cast<int>(at.z)});
  }
  return true;
}

bool cl_PathSession::Finalize() {
  if (!m_bInitialized) return false;
  m_bFinalized = true;
  return true;
}

// With keepResults only the search goes, and the cells can still be read. Without it the session
// is marked uninitialized, so Init accepts it again.
bool cl_PathSession::CleanUp(bool keepResults) {
  if (!keepResults) {
    m_State = EN_PATHSTATE_ERROR_NOT_READY;
    std::vector<Cell>().swap(m_Points);
    m_ElementIndex = -1;
    m_bInitialized = false;
  }
  if (m_pFinder) m_pFinder->DeleteGrid(this);
  m_bLoadedGrid = false;
  m_LoadedWaypoints.clear();
  return true;
}

// Takes over the cells and leaves the caller's vector empty; earlier cells are replaced, not
// extended.
void cl_PathSession::TransferResults(en_PathProcessingState state, std::vector<Cell>& cells) {
  m_Points.clear();
  m_ElementIndex = 0;
  // Parks the priority only when leaving PROCESSING. A second delivery would otherwise save the 0
  // set here, and ResumeProcessing refuses a saved priority of 0.
  if (m_State == EN_PATHSTATE_PROCESSING) {
    m_SavedPriority = m_Priority;
    m_Priority = 0;
  }
  m_Points.assign(cells.begin(), cells.end());
  cells.clear();
  m_State = state;
}

// Moves the session to the next map in the queue. TRANSITION is the success value and FINISHED
// means no passage is left; m_State is not touched here, so the caller acts on the result.
en_PathProcessingState cl_PathSession::SetupNextGrid() {
  cl_PathFinder* finder = m_pFinder;
  if (!finder) return EN_PATHSTATE_ERROR_NOT_READY;
  finder->DeleteGrid(this);
  m_bLoadedGrid = false;
  m_LoadedWaypoints.clear();
  if (m_Transitions.empty()) return EN_PATHSTATE_FINISHED;
  // Copied, because popping destroys the entry.
  Transition const next = m_Transitions.front();
  m_Transitions.pop_front();
  cl_PathTerrainTypeInfo* info = finder->GetTerrainTypeInfo(next.targetMap);
  if (!info) {
    Log().LogError(
        "@Movement #E cl_PathSession::SetupNextGrid - OwnerID %i - could not get MapInfo %i",
        m_OwnerID, next.targetMap);
    return EN_PATHSTATE_ERROR_NO_MAP;
  }
  m_CurrentStart = {next.targetX, next.targetY};
  // The goal on the new map is the entrance of the following passage, or the final end if there is
  // none. With passages to maps 2 and 3 queued, the first call heads for the passage on map 2 and
  // the second for m_End on map 3.
  if (!m_Transitions.empty()) {
    m_CurrentTarget = {m_Transitions.front().x, m_Transitions.front().y};
  } else {
    if (!info->GetMap()) return EN_PATHSTATE_ERROR_NO_MAP;
    m_CurrentTarget = info->GetMap()->Convert3DTo2D(m_End);
  }
  m_CurrentMapID = next.targetMap;
  m_bLowDetail = info->IsLowLod();
  int const priority = m_bLowDetail ? 1 : kTransitionPriority;
  // A parked session gets the new priority in the parked slot, so it does not run before it is
  // resumed.
  if (m_SavedPriority != -1) {
    m_SavedPriority = priority;
  } else {
    m_Priority = priority;
  }
  if (!m_bLowDetail) {
    std::unique_ptr<cl_PathGrid> grid(finder->CreateGrid(m_CurrentMapID, m_PatternID));
    if (!grid) {
      Log().LogError(
          "@Movement #E cl_PathSession::SetupNextGrid - OwnerID %i - PathGrid->Init failed",
          m_OwnerID);
      return EN_PATHSTATE_ERROR_NOT_READY;
    }
    int const result = grid->FindPath(m_CurrentStart, m_CurrentTarget);
    // A grid whose search could not begin is freed here with its unique_ptr; only a started one
    // passes to the finder.
    if (IsPathError(result)) {
      Log().LogError(
          "@Movement #E cl_PathSession::SetupNextGrid - OwnerID %i - PathGrid->FindPath failed "
          "with errorcode %i",
          m_OwnerID, result);
      return static_cast<en_PathProcessingState>(result);
    }
    finder->SetGrid(this, std::move(grid));
  }
  return EN_PATHSTATE_TRANSITION;
}

// PrepareResearch queues a passage into the current map, which SetupNextGrid then takes like any
// other. If no search comes of it, the session is finalized.
void cl_PathSession::ResearchAfterLoad() {
  PrepareResearch();
  if (SetupNextGrid() != EN_PATHSTATE_TRANSITION) {
    Log().LogInfo(
        "@Movement #E cl_PathSession::ResearchAfterLoad - OwnerID %i - Could not restart the Grid "
        "after Loading",
        m_OwnerID);
    m_bFinalized = true;
  }
}

// Brings a saved search back to where it stood by running the same number of steps from the same
// start to the same target, so it relies on the steps being repeatable.
bool cl_PathSession::ReplaySearch() {
  m_bReplay = false;
  m_bLoadedGrid = false;
  m_LoadedWaypoints.clear();
  cl_PathFinder* finder = m_pFinder;
  if (!finder) return false;
  // The grid's own pattern is used, since ResumeProcessing can change m_PatternID without building
  // a new grid.
  int32_t const pattern = m_GridPatternID;
  int32_t const steps = m_GridSteps;
  std::unique_ptr<cl_PathGrid> grid(finder->CreateGrid(m_CurrentMapID, pattern));
  if (!grid || IsPathError(grid->FindPath(m_CurrentStart, m_CurrentTarget))) return false;
  // The cells these steps delivered the session holds already.
  for (int32_t step = 0; step < steps; ++step) {
    int const result = grid->SingleStepPath();
    grid->GetResultPoints().clear();
    if (result == EN_PATHSTATE_FINISHED || IsPathError(result)) break;
  }
  finder->SetGrid(this, std::move(grid));
  // Written back after SetGrid so that the count ends at the saved value.
  m_GridSteps = steps;
  return true;
}

// ---- savegame ----

bool cl_PathSession::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (cl_PathFinder* finder = m_pFinder) finder->CollectObjects(stream);
  return true;
}

// Load reads the fields in exactly this order, so a change here needs the same change there and a
// new class version.
bool cl_PathSession::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_pFinder.Get());
  stream << m_bInitialized;
  stream << static_cast<int32_t>(m_State) << m_Priority << m_SavedPriority;
  stream << m_Start.x << m_Start.y << m_StartMapID;
  // The height comes last because version 1 records end after x and z.
  stream << m_End.x << m_End.z << m_End.y;
  stream << m_EndMapID << m_OwnerID << m_bLowDetail;
  stream << m_CurrentMapID << m_CurrentStart.x << m_CurrentStart.y << m_CurrentTarget.x
         << m_CurrentTarget.y;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Transitions.size()));
  for (Transition const& point : m_Transitions) {
    stream << point.x << point.y << point.targetMap << point.targetX << point.targetY;
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Points.size()));
  for (Cell const& cell : m_Points) stream << cell.x << cell.y;
  stream << m_ElementIndex << m_PatternID;
  cl_PathGrid* grid = m_pFinder ? m_pFinder->GetGridBySession(this) : nullptr;
  // A session loaded and saved again before its search is set up writes what it read, so a
  // savegame saved again at once keeps its bytes.
  bool const hasGrid = grid || m_bLoadedGrid;
  stream << static_cast<unsigned char>(hasGrid ? 1 : 0);
  if (grid) {
    std::deque<Cell> const& waypoints = grid->GetWaypoints();
    stream._LocalMapSaveSize(static_cast<unsigned>(waypoints.size()));
    for (Cell const& cell : waypoints) stream << cell.x << cell.y;
  } else if (hasGrid) {
    stream._LocalMapSaveSize(static_cast<unsigned>(m_LoadedWaypoints.size()));
    for (Cell const& cell : m_LoadedWaypoints) stream << cell.x << cell.y;
  }
  // Written only when the grid flag is set; Load reads the two values under the same condition.
  if (hasGrid) stream << m_GridPatternID << m_GridSteps;
  return true;
}

bool cl_PathSession::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 1) return true;
  // A savegame is outside input: every count is checked against the bytes left before
  // anything is made of it, and a record that does not hold together fails whole.
  auto bad = [](char const* what) {
    Log().LogError("@Movement #E cl_PathSession::Load - damaged record: %s", what);
    return false;
  };
  stream.ReadLinkID();
  int32_t state = 0;
  stream >> m_bInitialized;
  stream >> state >> m_Priority >> m_SavedPriority;
  m_State = static_cast<en_PathProcessingState>(state);
  stream >> m_Start.x >> m_Start.y >> m_StartMapID;
  stream >> m_End.x >> m_End.z;
  m_End.y = 0.0f;
  if (version >= 2) stream >> m_End.y;
  stream >> m_EndMapID >> m_OwnerID >> m_bLowDetail;
  stream >> m_CurrentMapID >> m_CurrentStart.x >> m_CurrentStart.y >> m_CurrentTarget.x >>
      m_CurrentTarget.y;
  unsigned const transitions = stream._LocalMapLoadSize();
  // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
  // 100 bytes left, at most 5 transitions pass.
  if (transitions > static_cast<unsigned>(stream.BytesLeft()) / kTransitionBytes)
    return bad("transition count");
  m_Transitions.clear();
  for (unsigned i = 0; i < transitions; ++i) {
    Transition point;
    stream >> point.x >> point.y >> point.targetMap >> point.targetX >> point.targetY;
    m_Transitions.push_back(point);
  }
  unsigned const points = stream._LocalMapLoadSize();
  if (points > static_cast<unsigned>(stream.BytesLeft()) / kCellBytes) return bad("point count");
  m_Points.assign(points, Cell());
  for (Cell& cell : m_Points) stream >> cell.x >> cell.y;
  stream >> m_ElementIndex >> m_PatternID;
  unsigned char hasGrid = 0;
  stream >> hasGrid;
  m_LoadedWaypoints.clear();
  if (hasGrid) {
    unsigned const waypoints = stream._LocalMapLoadSize();
    if (waypoints > static_cast<unsigned>(stream.BytesLeft()) / kCellBytes)
      return bad("waypoint count");
    // The search is set up again after loading; its waypoints are kept only to be saved again.
    m_LoadedWaypoints.assign(waypoints, Cell());
    for (Cell& cell : m_LoadedWaypoints) stream >> cell.x >> cell.y;
  }
  m_bLoadedGrid = hasGrid != 0;
  m_bReplay = false;
  // Older records have no step count, so m_bReplay stays false and PostLoadObjects chooses a fresh
  // search instead.
  if (hasGrid && version >= 3) {
    stream >> m_GridPatternID >> m_GridSteps;
    if (m_GridSteps < 0) return bad("search steps");
    m_bReplay = true;
  }
  return true;
}

bool cl_PathSession::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  // Resolves the link that Load read with ReadLinkID; until then m_pFinder does not refer to the
  // loaded finder.
  m_pFinder = yarvo::DynamicCast<cl_PathFinder>(stream.LinkSerializeable());
  return true;
}

// Only queues the session with the finder; the search itself is rebuilt later. Sessions that were
// neither processing nor paused need none unless a replay is pending.
bool cl_PathSession::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::PostLoadObjects(stream)) return false;
  cl_PathFinder* finder = m_pFinder;
  if (!finder) return true;
  // The maps are set up again after loading: the search is replayed at the finder's next Update.
  if (m_bReplay) {
    finder->AddResearch(this);
    return true;
  }
  if (m_State != EN_PATHSTATE_PROCESSING && m_State != EN_PATHSTATE_PAUSED) return true;
  // An older savegame kept no steps: the search starts again on the current map from the
  // point the mover was walking to.
  // The passage is put in front when the search is set up, so that a savegame saved again at
  // once keeps its bytes.
  Cell from = m_CurrentStart;
  int const count = static_cast<int>(m_Points.size());
  if (m_ElementIndex >= 0 && count > 0)
    from = m_Points[static_cast<size_t>(std::min(m_ElementIndex, count - 1))];
  // A passage into the map the mover is already on. Its entrance is -1, -1 because SetupNextGrid
  // reads only the target fields of the entry it pops.
  m_Research = {-1, -1, m_CurrentMapID, from.x, from.y};
  m_bResearch = true;
  finder->AddResearch(this);
  return true;
}

// Clearing the flag makes the passage go in once; a further call does nothing.
void cl_PathSession::PrepareResearch() {
  if (!m_bResearch) return;
  m_Transitions.push_front(m_Research);
  m_bResearch = false;
}

}  // namespace yarvo::playcore
