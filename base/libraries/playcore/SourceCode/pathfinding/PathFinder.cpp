/*
 * Turns movement requests into path sessions and advances their searches a bounded number of steps
 * per Update. CreatePath works out the route across maps, prepares a grid for the first leg and
 * files the session under a rising number; Update then restarts queued sessions and steps those
 * still processing, and the results go back into the session. Terrain infos, maps, patterns and
 * caretakers live in tables keyed by ID or name. The grid table owns the grids while a session
 * holds a bare pointer to its own, so both have to change together. InformAboutTerrain supplies
 * the terrain and world that maps and grids are built from, so it belongs before the first
 * request.
 */
#include "playcore/PathFinder.h"

#include <algorithm>

#include "PathIO.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "kernel/GraphProperty.h"
#include "kernel/MemberProperty.h"
#include "kernel/SerializeStream.h"
#include "playcore/PathGrid.h"
#include "playcore/PathNavMeshSegment.h"
#include "playcore/PathSegmentCaretaker.h"
#include "playcore/PathSession.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "playcore/SimObject.h"
#include "services/PerfLog.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_PathFinder, i_SimPathFinder, 2)

using pathio::Log;
using pathio::Str;

namespace {
// GetMap picks the way a map is built from its name: exactly this name means the world terrain, a
// name starting with the bitmap prefix means a bitmap file, and anything else is read as a
// collision map.
constexpr char kTerrainName[] = "TERRAIN";
constexpr char kBitmapPrefix[] = "BITMAP";
// Closes the caretaker list in a savegame. GetCaretaker builds its keys with a pattern number at
// the end, so none of them can be mistaken for this marker.
constexpr char kCaretakersEnd[] = "_END_";
// Squared cell distances at or above this never choose an exit.
constexpr float kExitDistanceBound = 10000000.0f;
// Bounds for the search over transition nodes: a tight one first, so that a route through few maps
// is preferred, and a wider one when that finds nothing.
constexpr int kFirstRouteLimit = 2, kSecondRouteLimit = 5;
}  // namespace

cl_PathFinder::cl_PathFinder() = default;

cl_PathFinder::~cl_PathFinder() {
  if (m_bInitialized) CleanUp();
  // After CleanUp the table is empty and this does nothing. For a finder that is not initialized
  // it empties the sessions' grid pointers before the table, a member, frees the grids.
  ForgetGrids();
  // The sessions are child nodes, released by the node base after this body: by then this is no
  // finder any more, so their links to it must read empty already.
  ClearAllWeakRefs();
}

// A second call returns false and changes nothing until CleanUp has run. Without a running core
// the finder still initializes, but is not registered.
bool cl_PathFinder::Init() {
  if (m_bInitialized) return false;
  CreateProgressionGraph();
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance())
    core->RegisterNode(*this, "\\PathFinder");
  m_bInitialized = true;
  return true;
}

bool cl_PathFinder::CleanUp() {
  if (!m_bInitialized) return false;
  // Infos first: their clean-up removes transitions through the finder's table.
  while (!m_Infos.empty()) {
    // One info at a time is moved out of the table and erased before it is destroyed, so its
    // clean-up can use the table without meeting its own entry. Taking the last element anew on
    // each turn also stays valid if that clean-up changes the table.
    auto last = std::prev(m_Infos.end());
    std::unique_ptr<cl_PathTerrainTypeInfo> info = std::move(last->second);
    m_Infos.erase(last);
    ForgetKeptInfo();
    info.reset();
    // Forgotten a second time because lookups made while the info was being destroyed may have
    // filled the one-entry memory again.
    ForgetKeptInfo();
  }
  m_Maps.clear();
  m_Patterns.clear();
  // The remembered pattern was freed with the table. Without this reset, GetPrefPattern would hand
  // out the dangling pointer when asked for the same ID again.
  m_KeptPatternID = kNoKeptID;
  CleanUpCaretakers();
  m_Research.clear();
  // Sessions held elsewhere live on without their grids.
  SessionList sessions;
  // The local list keeps the filed sessions alive while ForgetGrids writes through the grid
  // table's bare session pointers. Releasing them last, from a list that is no longer the member,
  // also means a session that calls back while dying finds the finder's own list already empty.
  sessions.swap(m_Sessions);
  ForgetGrids();
  m_Grids.clear();
  sessions.clear();
  m_pEstimateGrid.reset();
  m_bInitialized = false;
  return true;
}

drawcore::i_Scene3D* cl_PathFinder::GetTerrainScene() const { return m_wpScene.Get(); }

void cl_PathFinder::InformAboutTerrain(drawcore::i_Scene3D* scene, cl_SimWorld* world) {
  m_wpScene = scene;
  if (!scene) {
    Log().LogError("@Movement #E cl_PathFinder::InformAboutTerrain - Terrain scene pointer is NIL");
    return;
  }
  m_pTerrain = scene->GetTerrain();
  if (!m_pTerrain) {
    Log().LogError(
        "@Movement #E cl_PathFinder::InformAboutTerrain - Terrain interface pointer is NIL");
    return;
  }
  // A null world is stored and logged but not refused; OwnerName then answers UNKNOWN.
  m_pWorld = world;
  if (!world)
    Log().LogError("@Movement #E cl_PathFinder::InformAboutTerrain - World pointer is NIL");
}

cl_PathTerrainTypeInfo* cl_PathFinder::CreateTerrainTypeInfo(kernel::cl_String const& file,
                                                             int mapID) {
  if (file.IsEmpty()) return nullptr;
  // An info already filed under this ID goes first, together with the searches on it. If Init
  // fails afterwards, the ID stays empty and the earlier info does not come back.
  RemoveTerrainTypeInfo(mapID);
  auto info = std::make_unique<cl_PathTerrainTypeInfo>();
  if (!info->Init(this, file)) {
    Log().LogError(
        "@Movement #E cl_PathFinder::CreateTerrainTypeInfo - TerrainTypeInfo->Init with Filename "
        "%s Failed",
        Str(file).c_str());
    return nullptr;
  }
  info->SetID(mapID);
  // The table owns the info; the caller gets a bare pointer that is valid until the ID is removed
  // or replaced, or the finder cleans up.
  cl_PathTerrainTypeInfo* made = info.get();
  m_Infos[mapID] = std::move(info);
  // GetTerrainTypeInfo remembers misses too. If this ID was asked for before it existed, the
  // remembered null would go on hiding the new info.
  ForgetKeptInfo();
  return made;
}

bool cl_PathFinder::RemoveTerrainTypeInfo(int mapID) {
  auto found = m_Infos.find(mapID);
  if (found == m_Infos.end()) return false;
  // The sessions searching on the map fail with 105 at their next step.
  for (auto const& [number, session] : m_Sessions) {
    // Sessions on low-detail maps have no entry here, and an entry may hold a null grid, so both
    // cases are skipped.
    auto grid = m_Grids.find(session.Get());
    if (grid == m_Grids.end() || !grid->second || grid->second->GetMapID() != mapID) continue;
    grid->second->SetState(EN_PATHSTATE_ERROR_BLOCKED);
    Log().LogInfo("@Movement cl_PathFinder::RemoveTerrainTypeInfo - Removed Map %i", mapID);
  }
  // The estimate grid outlives the call that made it and was built on this info, so it has to go
  // before the info does.
  if (m_pEstimateGrid && m_pEstimateGrid->GetMapID() == mapID) m_pEstimateGrid.reset();
  // Held locally so that the info is destroyed on return, when the table no longer lists it.
  std::unique_ptr<cl_PathTerrainTypeInfo> info = std::move(found->second);
  m_Infos.erase(found);
  ForgetKeptInfo();
  return true;
}

// Remembers the last ID asked for together with its answer, null included, so repeated lookups of
// one map skip the table. Whoever changes m_Infos must therefore call ForgetKeptInfo.
cl_PathTerrainTypeInfo* cl_PathFinder::GetTerrainTypeInfo(int mapID) {
  if (mapID == m_KeptInfoID) return m_pKeptInfo;
  auto found = m_Infos.find(mapID);
  m_pKeptInfo = found == m_Infos.end() ? nullptr : found->second.get();
  m_KeptInfoID = mapID;
  return m_pKeptInfo;
}

cl_PathTerrainTypeMap* cl_PathFinder::GetMap(int mapID) {
  cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo(mapID);
  return info ? info->GetMap() : nullptr;
}

// Maps are shared by name: the first request builds the map and later ones get the same object. A
// map whose initialization fails is not filed, so the next request tries again.
cl_PathTerrainTypeMap* cl_PathFinder::GetMap(kernel::cl_String const& name) {
  std::string const key = Str(name);
  if (key.empty()) return nullptr;
  auto found = m_Maps.find(key);
  if (found != m_Maps.end()) return found->second.get();
  auto map = std::make_unique<cl_PathTerrainTypeMap>();
  if (key == kTerrainName) {
    // The terrain is whatever InformAboutTerrain last stored, so that call has to come first for
    // there to be a terrain to hand over.
    if (!map->InitByTerrain(this, m_pTerrain)) {
      Log().LogError(
          "@Movement #E cl_PathFinder::GetMap - PathTerrainTypeMap->InitByTerrain (World Map) "
          "failed");
      return nullptr;
    }
  } else if (key.compare(0, sizeof(kBitmapPrefix) - 1, kBitmapPrefix) == 0) {
    // sizeof counts the closing zero, hence the minus one: the prefix is 6 characters long, and
    // "BITMAPhills.bmp" gives the file "hills.bmp".
    std::string const file = key.substr(sizeof(kBitmapPrefix) - 1);
    if (!map->InitByBitmap(this, kernel::cl_String(file.c_str()))) {
      Log().LogError(
          "@Movement #E cl_PathFinder::GetMap - PathTerrainTypeMap->InitByBitmap for %s  failed",
          key.c_str());
      return nullptr;
    }
  } else if (!map->InitByCMF(this, name, -1.0f)) {
    Log().LogError(
        "@Movement #E cl_PathFinder::GetMap - PathTerrainTypeMap->InitByCollisionMap for %s  "
        "failed",
        key.c_str());
    return nullptr;
  }
  map->SetFinderName(name);
  cl_PathTerrainTypeMap* made = map.get();
  m_Maps[key] = std::move(map);
  return made;
}

// An unknown ID gets a fresh pattern instead of null, so asking is enough to create one. The last
// answer is remembered, as in GetTerrainTypeInfo.
cl_PathTerrainTypePreferencePattern* cl_PathFinder::GetPrefPattern(int patternID) {
  if (patternID == m_KeptPatternID) return m_pKeptPattern;
  // A pattern, once made, stays until the finder cleans up.
  auto found = m_Patterns.find(patternID);
  cl_PathTerrainTypePreferencePattern* pattern = nullptr;
  if (found != m_Patterns.end()) {
    pattern = found->second.get();
  } else {
    auto made = std::make_unique<cl_PathTerrainTypePreferencePattern>();
    made->SetID(patternID);
    pattern = made.get();
    m_Patterns[patternID] = std::move(made);
    Log().LogInfo("@Movement  cl_PathFinder::GetPrefPattern - Created PrefPattern with ID %i",
                  patternID);
  }
  m_KeptPatternID = patternID;
  m_pKeptPattern = pattern;
  return pattern;
}

cl_PathSegmentCaretaker* cl_PathFinder::GetCaretaker(kernel::cl_String const& mapName,
                                                     int patternID, bool lookupOnly) {
  // Each pair of map and pattern has its own caretaker. The key is the name with the number
  // appended, so "TERRAIN" with pattern 0 becomes "TERRAIN0"; the same string goes into the
  // savegame.
  std::string const key = Str(mapName) + std::to_string(patternID);
  auto found = m_Caretakers.find(key);
  if (found != m_Caretakers.end()) return found->second;
  // With lookupOnly a missing caretaker is reported as null without the cost of building one.
  if (lookupOnly) return nullptr;
  cl_SmartPointer<cl_PathSegmentCaretaker> caretaker = new cl_PathSegmentCaretaker();
  if (!caretaker->Init(this, mapName, patternID)) {
    Log().LogError(
        "@Movement #E cl_PathFinder::GetCaretaker - Could not create SegmentCaretaker on Map %s "
        "for Pattern ID: %i",
        Str(mapName).c_str(), patternID);
    return nullptr;
  }
  Log().LogInfo(
      "@Movement cl_PathFinder::GetCaretaker - Created SegmentCaretaker on Map %s for Pattern ID: "
      "%i",
      Str(mapName).c_str(), patternID);
  // This reference keeps the caretaker alive once the local one goes. It is filed after Init has
  // succeeded, so a failed one is released and can be tried again.
  m_Caretakers[key] = caretaker;
  return caretaker;
}

void cl_PathFinder::CleanUpCaretakers() {
  std::map<std::string, cl_SmartPointer<cl_PathSegmentCaretaker>> caretakers;
  // Swapped out first, so that a lookup made during Clear finds an empty table and cannot disturb
  // the loop. Clear is called explicitly because a caretaker referenced elsewhere outlives its
  // entry.
  caretakers.swap(m_Caretakers);
  for (auto& [key, caretaker] : caretakers) {
    if (caretaker) caretaker->Clear();
  }
}

cl_PathGrid* cl_PathFinder::CreateGrid(int mapID, int patternID) {
  cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo(mapID);
  // Negative pattern IDs are refused, which leaves -1 free for SetGrid to mark a session without a
  // grid.
  if (patternID < 0 || !info) return nullptr;
  auto grid = std::make_unique<cl_PathGrid>();
  if (!grid->Init(info, patternID, this, m_pWorld)) {
    Log().LogError(
        "@Movement #E cl_PathFinder::CreateGrid - PathGrid->Init failed for MapID %i with "
        "PatternID %i",
        mapID, patternID);
    return nullptr;
  }
  // Ownership passes to the caller, who must put the pointer into a unique_ptr at once, as
  // CreatePath and EstimatePathDistance do.
  return grid.release();
}

cl_PathGrid* cl_PathFinder::GetGridBySession(cl_PathSession* session) {
  auto found = m_Grids.find(session);
  return found == m_Grids.end() ? nullptr : found->second.get();
}

// Sets the session's fields and the table entry together: StepSession reads m_pGrid directly and
// does no lookup. The fields come first because the move empties the argument, and because a grid
// being replaced is destroyed by the last line, when the session no longer points to it.
void cl_PathFinder::SetGrid(cl_PathSession* session, std::unique_ptr<cl_PathGrid> grid) {
  session->m_GridPatternID = grid ? grid->GetPatternID() : -1;
  session->m_GridSteps = 0;
  session->m_pGrid = grid.get();
  m_Grids[session] = std::move(grid);
}

// Writes through the table's bare session pointers, so the sessions listed must still be alive.
void cl_PathFinder::ForgetGrids() {
  // Only fields are cleared: the table's order changes nothing.
  for (auto const& [session, grid] : m_Grids) session->m_pGrid = nullptr;
}

// Queues a session whose search has to be set up again; the next Update takes the queue from its
// end, so the last one added is served first.
void cl_PathFinder::AddResearch(cl_PathSession* session) { m_Research.push_back(session); }

void cl_PathFinder::DeleteGrid(cl_PathSession* session) {
  auto found = m_Grids.find(session);
  if (found == m_Grids.end()) return;
  session->m_pGrid = nullptr;
  // Taken out of the table before it goes, so its clean-up never sees itself listed.
  std::unique_ptr<cl_PathGrid> grid = std::move(found->second);
  m_Grids.erase(found);
}

char const* cl_PathFinder::OwnerName(int ownerID) {
  cl_SimObject* owner = m_pWorld ? m_pWorld->GetObjectByID(ownerID) : nullptr;
  char const* name = owner ? owner->GetName() : nullptr;
  return name ? name : "UNKNOWN";
}

// ---- requests ----

cl_PathSession* cl_PathFinder::CreatePath(int ownerID, services::cl_Vector3 const& start,
                                          int startMapID, services::cl_Vector3 const& end,
                                          int endMapID, int patternID) {
  // Failures after the session is made need no release of their own: the smart pointer holding it
  // goes out of scope with the return.
  auto fail = [ownerID](char const* format, auto... values) -> cl_PathSession* {
    std::string const line =
        std::string("@Movement #E cl_PathFinder::CreatePath - OwnerID %i - ") + format;
    Log().LogError(line.c_str(), ownerID, values...);
    return nullptr;
  };
  if (!m_bInitialized) return fail("Given Function Parameters invalid");
  cl_PathTerrainTypeInfo* startInfo = GetTerrainTypeInfo(startMapID);
  if (!startInfo) return fail("Could not get pStartMapInfo with ID %i", startMapID);
  cl_PathTerrainTypeInfo* endInfo = GetTerrainTypeInfo(endMapID);
  if (!endInfo) return fail("Could not get pEndMapInfo with ID %i", endMapID);
  cl_PathTerrainTypeMap* startMap = startInfo->GetMap();
  if (!startMap) return fail("Could not get Map from pStartMapInfo");
  Cell startCell = startMap->Convert3DTo2D(start);
  cl_SmartPointer<cl_PathSession> session = new cl_PathSession();
  services::cl_Vector3 target;
  // On one map the first leg ends at the real target. Otherwise it ends at the exit cell of the
  // first transition, and the end position waits for the last leg.
  if (startMapID == endMapID) {
    cl_PathTerrainTypeMap* endMap = endInfo->GetMap();
    if (!endMap) return fail("Could not get Map from pEndMapInfo");
    session->m_CurrentTarget = endMap->Convert3DTo2D(end);
    target = end;
  } else {
    // The route is written straight into the session because StepSession later reads it:
    // transitions still listed at arrival mean a map change, an empty list means the path is
    // finished.
    if (!SliceToTransitions(startCell, startMapID, endMapID, session->m_Transitions,
                            session->m_SliceCounter) ||
        session->m_Transitions.empty()) {
      return fail("SliceToTransitions Failed with StartID %i and EndID %i", startMapID, endMapID);
    }
    Transition const& first = session->m_Transitions.front();
    session->m_CurrentTarget = {first.x, first.y};
    target = startMap->Convert2DTo3D(session->m_CurrentTarget);
  }
  Cell const ownCell = startCell;
  // The exit was chosen from the mover's own cell; the search starts from the cell moved toward
  // the target. The order matters, since the target is not known until the route is.
  startCell = startMap->Convert3DTo2DDirected(start, target);
  if (!session->Init(this, ownerID, patternID, startCell, startMapID, end, endMapID)) {
    return fail("Session->Init failed");
  }
  // A low-detail start map gets no grid and no table entry, and StepSession answers such a session
  // without a search.
  if (!startInfo->IsLowLod()) {
    std::unique_ptr<cl_PathGrid> grid(CreateGrid(startMapID, patternID));
    if (!grid)
      return fail("cl_PathFinder::CreateGrid failed with MapID %i and PatternID %i", startMapID,
                  patternID);
    // The start is moved a fixed distance toward the target, which on a map of small cells is
    // several cells: it may land in an obstacle or pocket that no step leaves, where the mover's
    // own cell is free. Only such a start, whose search could only fail, is given up.
    if (grid->IsShutIn(startCell, session->m_CurrentTarget, ownCell)) {
      startCell = ownCell;
      // Init has already stored the moved cell, so both start fields are put back to match the
      // cell the grid will search from.
      session->m_Start = session->m_CurrentStart = ownCell;
    }
    // Here the search is only set up. Any result other than an error code is accepted, and the
    // steps themselves run in Update.
    if (IsPathError(grid->FindPath(startCell, session->m_CurrentTarget))) {
      session->CleanUp(false);
      return fail("CurrentGrid->FindPath Failed from MapID %i to MapID %i", startMapID, endMapID);
    }
    SetGrid(session, std::move(grid));
  }
  // Filed last, so a failed request uses up no number. The list takes its own reference, and
  // Update drops a session that nothing but the list holds: the caller must keep a reference to
  // the result before the next Update, or the path is lost.
  SetSession(static_cast<int32_t>(m_SessionCounter++), session.Get());
  return session;
}

// Binary search for the first entry whose number is not below the wanted one, which needs the list
// sorted by number. With 3, 5 and 9 filed, 5 gives its own place, 6 gives the place of 9, and 10
// gives the end.
cl_PathFinder::SessionList::iterator cl_PathFinder::SessionPlace(int32_t number) {
  return std::lower_bound(m_Sessions.begin(), m_Sessions.end(), number,
                          [](auto const& entry, int32_t wanted) { return entry.first < wanted; });
}

void cl_PathFinder::SetSession(int32_t number, cl_PathSession* session) {
  // Numbers are handed out rising, so a new session goes at the end; a savegame's numbers and a
  // counter it set back are filed in order all the same.
  auto const at = m_Sessions.empty() || m_Sessions.back().first < number ? m_Sessions.end()
                                                                         : SessionPlace(number);
  // A number already filed has its session replaced, so numbers stay unique. With 4 and 7 listed,
  // 9 is appended, 5 goes in before 7, and 7 takes over the existing entry.
  if (at != m_Sessions.end() && at->first == number)
    at->second = session;
  else
    m_Sessions.emplace(at, number, session);
}

bool cl_PathFinder::Update() {
  PERFORMACELOGGER("PathFinder_Update");
  // The queue is emptied before the walk, so a session restarted here can already take steps in
  // this Update.
  while (!m_Research.empty()) {
    cl_SmartPointer<cl_PathSession> session = m_Research.back();
    m_Research.pop_back();
    // A session marked for replay sets up its saved search again; others are prepared and start a
    // new grid for their current leg.
    if (session && session->m_bReplay) {
      if (!session->ReplaySearch()) {
        Log().LogInfo(
            "@Movement #E cl_PathSession::ReplaySearch - OwnerID %i - Could not set the saved "
            "search up again",
            session->m_OwnerID);
        // Marking it is enough: the walk below releases finalized sessions in the same call.
        session->m_bFinalized = true;
      }
      continue;
    }
    if (session) session->PrepareResearch();
    if (session && session->SetupNextGrid() != EN_PATHSTATE_TRANSITION) {
      Log().LogInfo(
          "@Movement #E cl_PathSession::ResearchAfterLoad - OwnerID %i - Could not restart the "
          "Grid after Loading",
          session->m_OwnerID);
      session->m_bFinalized = true;
    }
  }
  // Every session is visited and most have nothing to search: the walk reads the first line of
  // each (its count, state, flag and steps, which the session keeps there), asked into the cache
  // a few sessions ahead. A released session is let go where the walk meets it, and its entry
  // leaves the list after the walk.
  constexpr size_t kAskAhead = 4;
  bool released = false;
  for (size_t at = 0; at < m_Sessions.size(); ++at) {
    if (at + kAskAhead < m_Sessions.size())
      __builtin_prefetch(m_Sessions[at + kAskAhead].second.Get(), 1);
    cl_PathSession* session = m_Sessions[at].second.Get();
    // A count of one means that only this list still holds the session, so nobody is waiting for
    // its result. The entry is emptied and not erased, which keeps the positions of the others
    // steady during the walk.
    if (!session || session->m_bFinalized || session->GetRefCnt() <= 1) {
      m_Sessions[at].second = nullptr;
      released = true;
      continue;
    }
    session->m_StepsLastUpdate = 0;
    if (session->m_State != EN_PATHSTATE_PROCESSING) continue;
    size_t const count = m_Sessions.size();
    int32_t const number = m_Sessions[at].first;
    // The session is passed as the object itself, not as a list entry, because filing another
    // session during the step may move the list's storage.
    StepSession(*session);
    // A session filed during the step (a test's observer files them) is walked in this pass
    // when its number comes after this one's: the walk goes on from this one's place.
    if (m_Sessions.size() != count)
      at = static_cast<size_t>(SessionPlace(number) - m_Sessions.begin());
  }
  if (released) std::erase_if(m_Sessions, [](auto const& entry) { return !entry.second; });
  return false;
}

void cl_PathFinder::StepSession(cl_PathSession& session) {
  // The priority is the number of grid steps a session may take per Update. With zero or less, a
  // session that has a grid does not advance.
  int const budget = session.GetPriority();
  auto const arrival = [&session]() {
    return session.m_Transitions.empty() ? EN_PATHSTATE_FINISHED : EN_PATHSTATE_TRANSITION;
  };
  cl_PathGrid* grid = session.m_pGrid;
  if (!grid) {
    // Low-detail maps have no grid: the mover walks straight to its target.
    if (budget == 1) {
      std::vector<Cell> target{session.m_CurrentTarget};
      session.TransferResults(arrival(), target);
    }
    return;
  }
  // The steps run in a row in the grid; a test's observer sees each of them before it runs.
  for (int step = 0; step < budget;) {
    if (m_pStepObserver) m_pStepObserver(m_pStepContext, &session);
    int taken = 0;
    // Without an observer the grid gets the whole remaining budget: with 8 allowed and 5 taken
    // without an end, the next call asks for 3. With an observer it gets one step at a time. The
    // loop moves on by the steps reported, so a grid that neither ends nor fails must report at
    // least one.
    int const result = grid->StepPath(m_pStepObserver ? 1 : budget - step, taken);
    step += taken;
    session.m_StepsLastUpdate += taken;
    session.m_GridSteps += taken;
    if (result == EN_PATHSTATE_FINISHED) {
      // The points are read out of the grid before the session cleans up, and the grid is not
      // touched after that.
      session.TransferResults(arrival(), grid->GetResultPoints());
      session.CleanUp(true);
      return;
    }
    if (result == EN_PATHSTATE_PARTIAL) {
      // A partial result is handed over without cleaning up, so the session keeps its grid.
      session.TransferResults(EN_PATHSTATE_PARTIAL, grid->GetResultPoints());
      return;
    }
    if (IsPathError(result)) {
      // Every error reaches the mover: the session takes the code and stops searching.
      Log().LogInfo("@Movement --->Errorcode %i occured on Object '%s' with ID %i", result,
                    OwnerName(session.m_OwnerID), session.m_OwnerID);
      session.TransferResults(static_cast<en_PathProcessingState>(result), grid->GetResultPoints());
      return;
    }
  }
}

// ---- routes across maps ----

bool cl_PathFinder::SliceToTransitions(Cell const& startCell, int startMapID, int endMapID,
                                       Route& route, int& counter) {
  cl_PathTerrainTypeInfo* startInfo = GetTerrainTypeInfo(startMapID);
  cl_PathTerrainTypeInfo* endInfo = GetTerrainTypeInfo(endMapID);
  if (!startInfo || !endInfo) return false;
  cl_PathTerrainTypeInfo::iterator first;
  // The exits to one map lie side by side: the call gives their number and the first of them, and
  // the loop below relies on stepping from there.
  int const exits = startInfo->GetExitPointsTo(endMapID, first);
  // No direct exit, so the way leads through other maps. The tight limit is tried before the wide
  // one.
  if (exits == 0) {
    if (RecurseTransitionNodes(startInfo, startInfo, endInfo, route, counter, kFirstRouteLimit))
      return true;
    return RecurseTransitionNodes(startInfo, startInfo, endInfo, route, counter, kSecondRouteLimit);
  }
  if (exits == 1) {
    route.push_back(first->second);
    return true;
  }
  // The exit whose entry lies nearest the start; the first of equals, and the first exit when
  // none lies within the bound.
  auto chosen = first;
  float best = kExitDistanceBound;
  auto it = first;
  for (int k = 0; k < exits; ++k, ++it) {
    float const dx = static_cast<float>(it->second.targetX - startCell.x);
    float const dy = static_cast<float>(it->second.targetY - startCell.y);
    // Squared distances order the exits just as real ones would, without a root. From cell
    // (10,10), entries at (13,14) and (10,16) give 25 and 36, so the first is taken.
    float const distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      chosen = it;
    }
  }
  route.push_back(chosen->second);
  return true;
}

bool cl_PathFinder::RecurseTransitionNodes(cl_PathTerrainTypeInfo* current,
                                           cl_PathTerrainTypeInfo* from,
                                           cl_PathTerrainTypeInfo* target, Route& route,
                                           int& counter, int limit) {
  // Each attempt starts with an empty chain, so the wider search may enter maps that the tighter
  // one had already tried.
  std::vector<cl_PathTerrainTypeInfo*> chain;
  return Recurse(current, from, target, route, counter, limit, chain);
}

// Depth first along the transition nodes' links. A map already on the chain is not entered
// again: a route never leaves a map and comes back to it.
bool cl_PathFinder::Recurse(cl_PathTerrainTypeInfo* current, cl_PathTerrainTypeInfo* from,
                            cl_PathTerrainTypeInfo* target, Route& route, int& counter, int limit,
                            std::vector<cl_PathTerrainTypeInfo*>& chain) {
  if (!current || !from || !target) return false;
  cl_PathTransitionNode* node = current->GetTransitionNode();
  if (!node || !from->GetTransitionNode() || !target->GetTransitionNode()) return false;
  // The chain holds the maps from the start down to this one. Each return below has to take this
  // entry off again, or the map would stay closed to other branches.
  chain.push_back(current);
  for (int i = 0; i < node->GetLinkCount(); ++i) {
    stPathNodeLink const* link = node->GetLink(i);
    auto* linked = link ? dynamic_cast<cl_PathTransitionNode*>(link->m_pNode) : nullptr;
    if (!linked || linked == from->GetTransitionNode()) continue;
    cl_PathTerrainTypeInfo* next = linked->GetInfo();
    // The target is tested before the chain and the limit, so the last hop costs nothing. With a
    // counter of 0 and a limit of 2, start to A counts 1 and A to B counts 2; from B the target
    // can still be reached, but no further map is entered.
    bool match = linked == target->GetTransitionNode();
    if (!match) {
      if (std::find(chain.begin(), chain.end(), next) != chain.end()) continue;
      // A limit of -1 lifts the bound; the chain alone then keeps the search from going in
      // circles.
      if (limit != -1 && counter >= limit) continue;
      ++counter;
      match = Recurse(next, from, target, route, counter, limit, chain);
    }
    if (!match) continue;
    cl_PathTerrainTypeInfo::iterator first;
    // A link between nodes is not enough: the map must also have a real exit to the next one,
    // otherwise the other links are tried.
    if (next && current->GetExitPointsTo(next->GetID(), first) > 0) {
      // Transitions are added while the calls return, deepest first, hence at the front: for A to
      // B to C, the exit from B goes in first and the exit from A ends up before it.
      route.push_front(first->second);
      counter = 0;
      chain.pop_back();
      return true;
    }
  }
  chain.pop_back();
  --counter;
  return false;
}

float cl_PathFinder::EstimatePathDistance(int, services::cl_Vector3 const& start, int startMapID,
                                          services::cl_Vector3 const& end, int endMapID,
                                          int patternID) {
  // A length cannot be negative, so -1 marks failure, and a negative leg from the grid is treated
  // the same way.
  constexpr float kFailed = -1.0f;
  cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo(startMapID);
  if (!m_bInitialized || !info || !info->GetMap()) return kFailed;
  Cell current = info->GetMap()->Convert3DTo2D(start);
  Cell target;
  Route route;
  if (startMapID == endMapID) {
    target = info->GetMap()->Convert3DTo2D(end);
  } else {
    int counter = 0;
    if (!SliceToTransitions(current, startMapID, endMapID, route, counter) || route.empty())
      return kFailed;
    target = {route.front().x, route.front().y};
  }
  // Every leg must be estimated: a sum that leaves one out is no length of the path.
  float total = 0.0f;
  int mapID = startMapID;
  // One turn per leg. Two transitions make three legs: start to first exit, first entry to second
  // exit, second entry to end. The change of map itself adds no distance.
  for (;;) {
    m_pEstimateGrid.reset(CreateGrid(mapID, patternID));
    if (!m_pEstimateGrid) return kFailed;
    float const leg = m_pEstimateGrid->EstimateDistance(current, target);
    if (leg < 0.0f) return kFailed;
    total += leg;
    if (route.empty()) return total;
    // Copied, not referenced, because pop_front destroys the element while its target map and
    // entry cell are still needed.
    Transition const next = route.front();
    route.pop_front();
    mapID = next.targetMap;
    cl_PathTerrainTypeInfo* nextInfo = GetTerrainTypeInfo(mapID);
    if (!nextInfo) return kFailed;
    current = {next.targetX, next.targetY};
    if (!route.empty()) {
      target = {route.front().x, route.front().y};
    } else {
      if (!nextInfo->GetMap()) return kFailed;
      // With no transition left this is the last leg, and the end position is converted with the
      // map it lies on, not with the start map.
      target = nextInfo->GetMap()->Convert3DTo2D(end);
    }
  }
}

// ---- navigation-mesh helpers ----

bool cl_PathFinder::SetPortal(cl_SimObject* a, cl_SimObject* b) {
  if (!a || !b) return false;
  // Portals are laid in the mesh of the world terrain for pattern 0, and the caretaker is built if
  // it does not exist yet.
  cl_PathSegmentCaretaker* caretaker = GetCaretaker(kTerrainName, 0, false);
  cl_PathTerrainTypeMap* map = caretaker ? caretaker->GetMap() : nullptr;
  if (!map) return false;
  Cell cellA, cellB;
  // This form of the conversion reports failure, so a position it cannot place ends the call
  // before a segment is looked up.
  if (!map->Convert3DTo2D(a->GetPosition(), cellA) || !map->Convert3DTo2D(b->GetPosition(), cellB))
    return false;
  cl_PathNavMeshSegment* segmentA = caretaker->GetSegment(cellA.x, cellA.y);
  cl_PathNavMeshSegment* segmentB = caretaker->GetSegment(cellB.x, cellB.y);
  if (!segmentA || !segmentB) return false;
  return segmentA->CreateLinkTo(segmentB);
}

bool cl_PathFinder::DrawDebugInfo(bool on, int patternID) {
  // Not a mere lookup: a pattern without a caretaker gets one here, so that there is a mesh to
  // draw.
  if (cl_PathSegmentCaretaker* caretaker = GetCaretaker(kTerrainName, patternID, false)) {
    caretaker->ToggleDrawNavMesh(on);
  }
  return false;
}

// ---- progression graph ----

bool cl_PathFinder::CreateProgressionGraph() {
  auto* choice = dynamic_cast<kernel::cl_FunctionMemberProperty*>(GetProperty("CalcGraph"));
  // An existing property is reused only if it is bound to this very finder. One bound to another
  // object is replaced by a new one that keeps the user's selection. This makes repeated calls, as
  // from Init and Load, possible.
  if (!choice || choice->GetValue().m_pObject != this) {
    kernel::cl_FunctionMemberProperty::st_Value value(this, &cl_PathFinder::CreateProgressionGraph);
    value.m_nSelection = choice ? choice->GetSelection() : 0;
    auto* made = new kernel::cl_FunctionMemberProperty("CalcGraph", value);
    for (char const* text :
         {"Ticks per second", "Sessions per second", "Ticks per session", "max open sessions"}) {
      made->AddString(text);
    }
    AddProperty(*made);
    choice = made;
  }
  // Entries without sessions, or beyond the end of the shorter series, stay 0, which avoids a
  // division by zero. 600 ticks and 20 sessions give 30 ticks per session.
  std::vector<float> ratio(m_TicksPerSecond.size(), 0.0f);
  for (size_t i = 0; i < ratio.size() && i < m_SessionsPerSecond.size(); ++i) {
    if (m_SessionsPerSecond[i] > 0.0f) ratio[i] = m_TicksPerSecond[i] / m_SessionsPerSecond[i];
  }
  // The selection is used as an index here, so the order must match the strings added to the
  // property above, and the range check below must match their number.
  struct st_Choice {
    char const* title;
    std::vector<float> const* values;
  } const choices[] = {{"Ticks per second", &m_TicksPerSecond},
                       {"Sessions per second", &m_SessionsPerSecond},
                       {"Ticks per session", &ratio},
                       {"Max open sessions", &m_MaxSessionsPerSecond}};
  int const selected = choice->GetSelection();
  if (selected < 0 || selected > 3) return true;
  auto* graph = new kernel::cl_GraphProperty("Graph", choices[selected].title);
  graph->AddGraphY(choices[selected].title, *choices[selected].values);
  graph->SetUpdateProperty(choice);
  AddProperty(*graph);
  return true;
}

// ---- savegame: sessions and caretakers by link, then the session counter ----

bool cl_PathFinder::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  for (auto& [number, session] : m_Sessions) {
    // Passes over the same sessions as Save does; the two conditions must stay alike, so that a
    // link written there belongs to an object collected here.
    if (session && !session->IsFinalized()) session->CollectObjects(stream);
  }
  for (auto& [key, caretaker] : m_Caretakers) {
    if (caretaker) caretaker->CollectObjects(stream);
  }
  return true;
}

bool cl_PathFinder::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // A finalized session leaves the list at the next Update, before any step: it is not saved,
  // since the flag itself is not.
  for (auto& [number, session] : m_Sessions) {
    if (!session || session->IsFinalized()) continue;
    stream << number;
    stream.WriteLinkID(session);
  }
  // Ends the list of number and link pairs, so a session must not be filed under -1.
  stream << int32_t{-1};
  for (auto& [key, caretaker] : m_Caretakers) {
    if (!caretaker) continue;
    stream << kernel::cl_String(key.c_str());
    stream.WriteLinkID(caretaker);
  }
  stream << kernel::cl_String(kCaretakersEnd);
  // The counter comes after both lists, and Load reads in this same order; a change on one side
  // needs the same change on the other.
  stream << m_SessionCounter;
  return true;
}

bool cl_PathFinder::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // A loaded finder counts as initialized without Init, so requests are accepted and CleanUp will
  // do its work.
  m_bInitialized = true;
  m_LoadedSessionNumbers.clear();
  m_LoadedCaretakerKeys.clear();
  // Version 0 kept nothing of its own.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  // A read that fails leaves the stream where it is and gives zeros: each entry must move the
  // stream on, or a damaged stream would keep both loops turning for ever.
  for (;;) {
    auto const before = stream.BytesLeft();
    int32_t number = -1;
    stream >> number;
    // Besides the end marker, a rest too short to hold anything more stops the loop.
    if (number == -1 || stream.BytesLeft() < 4) break;
    stream.ReadLinkID();
    if (stream.BytesLeft() >= before) return false;
    // The sessions themselves are not available yet. The numbers are kept in reading order, and
    // LinkObjects pairs them with the objects later.
    m_LoadedSessionNumbers.push_back(number);
  }
  for (;;) {
    auto const before = stream.BytesLeft();
    kernel::cl_String key;
    stream >> key;
    // An empty key is what a failed read leaves behind, so it ends the list just as the marker
    // does.
    if (key.IsEmpty() || Str(key) == kCaretakersEnd || stream.BytesLeft() < 4) break;
    stream.ReadLinkID();
    if (stream.BytesLeft() >= before) return false;
    m_LoadedCaretakerKeys.push_back(Str(key));
  }
  stream >> m_SessionCounter;
  CreateProgressionGraph();
  return true;
}

bool cl_PathFinder::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  m_Sessions.clear();
  m_Caretakers.clear();
  for (int32_t number : m_LoadedSessionNumbers) {
    // One object is fetched for each number read, even if it turns out to be missing or of another
    // type and is dropped; skipping a fetch would shift the pairs that follow. Sessions come
    // before caretakers, as in the stream.
    auto* session = yarvo::DynamicCast<cl_PathSession>(stream.LinkSerializeable());
    // Filed through SetSession, which keeps the list sorted whatever order the numbers were saved
    // in.
    if (session) SetSession(number, session);
  }
  for (std::string const& key : m_LoadedCaretakerKeys) {
    auto* caretaker = yarvo::DynamicCast<cl_PathSegmentCaretaker>(stream.LinkSerializeable());
    if (caretaker) m_Caretakers[key] = caretaker;
  }
  m_LoadedSessionNumbers.clear();
  m_LoadedCaretakerKeys.clear();
  return true;
}

}  // namespace yarvo::playcore
