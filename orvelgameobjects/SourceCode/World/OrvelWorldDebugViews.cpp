// The world's developer views: markers on the locators of the selected building or of the room
// the camera looks into, a marker grid over the spatial index, and the rooms' debug map switches.
#include <cstdint>
#include <cstring>
#include <vector>

#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Decoration.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "playcore/Illustrator.h"
#include "playcore/LocatorCarrier.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/Position.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {
// The log channel under which both the refused multiplayer call and the missing nodes are
// reported.
constexpr char const* kLog = "debugview";
// Markers stand this far above their locators and use this row of "Models".
constexpr float kMarkerLift = 50.0f;
constexpr int kOrvelWorldDebugViewsMarkerModel = 461;
// The locator view tells its two cases apart by this scene name: in this scene the selected
// building counts, in another one the room the camera names.
constexpr char const* kOutdoorScene = "Terrain";
// The cell grid: a spot every kGridStep, drawn kGridSpotSize and scaled to kGridScale.
constexpr int kGridStep = 5000;
constexpr float kGridSpotSize = 10.0f;
constexpr float kGridScale = 500.0f;

services::cl_LogSystem& OrvelWorldDebugViewsLog() { return *services::cl_LogSystem::GetInstance(); }

// A node a headless or partial start may lack: null with one log line naming it.
template <class T>
T* OptionalNode(char const* path) {
  // A missing core, a missing node and a node of another type all end as null here, so callers
  // have a single pointer to test.
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* node = core ? yarvo::DynamicCast<T>(core->FindNode(path, false)) : nullptr;
  if (!node)
    OrvelWorldDebugViewsLog().LogMessage(kLog, services::EN_LOG_MESSAGE_WARNING,
                                         "no %s: the debug view shows nothing", path);
  return node;
}
}  // namespace

// The two indoor map flags exclude each other: switching this one on clears the height flag, while
// switching it off leaves the height flag as it is.
void cl_OrvelWorld::ShowIndoorMaterialMap() {
  s_bShowIndoorMaterialMap = !s_bShowIndoorMaterialMap;
  if (s_bShowIndoorMaterialMap) s_bShowIndoorHeightMap = false;
}

void cl_OrvelWorld::ShowIndoorHeightMap() {
  s_bShowIndoorHeightMap = !s_bShowIndoorHeightMap;
  if (s_bShowIndoorHeightMap) s_bShowIndoorMaterialMap = false;
}

// Undoes DebugToggleShowLocators, last marker first. The list holds IDs instead of pointers, so a
// marker that has gone in the meantime is found as null and only its entries are dropped. Without
// a core the lists are emptied all the same.
void cl_OrvelWorld::RemoveLocatorMarkers() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  while (!m_LocatorMarkers.empty()) {
    int const id = m_LocatorMarkers.back();
    kernel::cl_CoreNode* node = core ? core->GetNodeByID(id) : nullptr;
    if (cl_SmartPointer<cl_SimDecorator> marker = yarvo::DynamicCast<cl_SimDecorator>(node)) {
      DetachObject(*marker);
      marker->Remove();
      RemoveOverheadSymbolsByObject(marker);
    }
    // The two lists run in step, one symbol entry for each marker entry, so both must be popped
    // even when the marker was not found.
    m_LocatorMarkers.pop_back();
    m_LocatorMarkerSymbols.pop_back();
  }
  m_bLocatorsShown = false;
}

void cl_OrvelWorld::DebugToggleShowLocators() {
  // The markers are game objects made from this player's camera and selection; other peers
  // would not make them.
  if (!IsSinglePlayer()) {
    OrvelWorldDebugViewsLog().LogMessage(kLog, services::EN_LOG_MESSAGE_WARNING,
                                         "the locator markers are not shown in a multiplayer game");
    return;
  }
  // The camera's scene is needed for switching off too: without a named scene the call ends here
  // and the markers stay as they are.
  auto* camera = OptionalNode<drawcore::i_Camera3D>("\\Renderer\\MainCam");
  drawcore::i_Scene3D* scene = camera ? camera->GetScene() : nullptr;
  char const* sceneName = scene ? scene->GetName() : nullptr;
  if (!sceneName || !*sceneName) return;
  if (m_bLocatorsShown) {
    RemoveLocatorMarkers();
    return;
  }

  playcore::cl_LocatorCarrier const* locators = nullptr;
  playcore::cl_SimObject* area = nullptr;
  if (std::strcmp(sceneName, kOutdoorScene) == 0) {
    kernel::cl_CoreNode* selection = GetSelectionNode();
    // Exactly one object must be selected; an empty or a multiple selection shows nothing.
    cl_Building* building =
        selection && selection->GetLinkCnt() == 1 ? AsBuilding(selection->GetLinkAt(0)) : nullptr;
    if (!building) return;
    locators = BuildingLocatorCarrier(building);
    area = BuildingObject(building)->GetMoveArea();
  } else {
    // The camera names its room by object ID in "GameObj". From there the path finder's terrain
    // info for the room leads to the map that carries the locators, and a gap at any step leaves
    // the pointer null.
    int objectID = -1;
    auto* room = camera->GetValueInt("GameObj", objectID)
                     ? yarvo::DynamicCast<cl_Room>(static_cast<cl_Root*>(GetObjectByID(objectID)))
                     : nullptr;
    playcore::i_SimPathFinder* finder = room ? GetPathFinder() : nullptr;
    playcore::cl_PathTerrainTypeInfo* info =
        finder ? finder->GetTerrainTypeInfo(room->GetID()) : nullptr;
    locators = info ? info->GetMap() : nullptr;
    area = room;
  }
  // Leaving before the flag is set means that the next call tries to show markers again instead of
  // removing some.
  if (!locators) return;

  for (auto const& [name, position] : locators->GetLocators()) {
    if (!position) continue;
    kernel::cl_PropertyHolder properties;
    services::cl_Vector3 at = position->GetPosition();
    at.y += kMarkerLift;
    drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", at);
    drawcore::cl_VectorProperty::SetValueVector(properties, "Rot", position->GetRotation());
    properties.SetValueInt("Model", kOrvelWorldDebugViewsMarkerModel);
    auto* marker = yarvo::DynamicCast<cl_SimDecorator>(
        static_cast<cl_Root*>(CreateNewObject("cl_SimDecorator", &properties)));
    if (!marker) continue;
    marker->SetWorld(this);
    marker->InitRenderData();
    // The marker gets the building's move area outdoors and the room itself indoors.
    marker->SetMoveArea(area, false);
    if (drawcore::i_Object3D* model = marker->GetDecoratorObject()) {
      model->SetValueInt("ZTest", 1);
      model->SetValueInt("Hidden", 0);
      // Adds the model only if it is not yet in the scene the camera shows.
      if (model->GetScene() != scene) scene->AddObject(model);
    }
    t_Arguments none;
    int const symbol =
        ShowOverheadSymbol(nullptr, marker, 0, name.c_str(), false, false, true, none);
    // Only markers that were really made reach the lists, and marker and symbol are pushed
    // together so that equal indices belong together.
    m_LocatorMarkers.push_back(marker->GetUniqueID());
    m_LocatorMarkerSymbols.push_back(symbol);
  }
  m_bLocatorsShown = true;
}

// Marks the ground at regular steps over the area the spatial index covers. The upper bounds are
// exclusive: a width from 0 to 12000 gives spots at 0, 5000 and 10000.
void cl_OrvelWorld::ShowCellGrid() {
  playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex();
  auto* illustrator = OptionalNode<playcore::cl_Illustrator>("\\Application\\Game\\Illustrator");
  if (!index || !illustrator) return;
  int firstX = 0, firstZ = 0, lastX = 0, lastZ = 0;
  index->GetDimensions(firstX, firstZ, lastX, lastZ);
  drawcore::i_Terrain3D* ground = GetTerrain3D();
  services::cl_RGBA const yellow(1.0f, 1.0f, 0.0f, 1.0f);
  // The counters are 64 bits wide because a bound near the top of int would overflow on the last
  // step, as 2147480000 + 5000 does.
  for (int64_t x = firstX; x < lastX; x += kGridStep) {
    for (int64_t z = firstZ; z < lastZ; z += kGridStep) {
      float const fx = static_cast<float>(x), fz = static_cast<float>(z);
      // Without a terrain the spots lie at height 0.
      services::cl_Vector3 const spot(fx, ground ? ground->GetHeightAt(fx, fz) : 0.0f, fz);
      int const marker = illustrator->MarkSpot(spot, yellow, kGridSpotSize);
      illustrator->ChangeScale(marker, kGridScale);
    }
  }
}

}  // namespace yarvo::orvelgameobjects
