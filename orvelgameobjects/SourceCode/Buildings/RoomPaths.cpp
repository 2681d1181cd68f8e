// A room's indoor path data: the terrain-type information read from its scene's collision file,
// its locators, and the one transition that joins it to the outside (the main room) or, for the
// other rooms, to the main room. Part of the lockstep simulation: the same on every peer.
#include <string>

#include "kernel/Core.h"
#include "kernel/FileName.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/Position.h"
#include "playcore/SimWorld.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {
services::cl_LogSystem& RoomPathsLog() { return *services::cl_LogSystem::GetInstance(); }

constexpr char kRoomPathsScenesTable[] = "Scenes";

char const* BuildingName(cl_Building const* building) {
  char const* name = building ? BuildingObject(building)->GetName() : nullptr;
  return name ? name : "";
}
}  // namespace

playcore::cl_PathTerrainTypeInfo* cl_Room::GetTerrainTypeInfo() const {
  playcore::i_SimPathFinder* finder = m_pWorld ? m_pWorld->GetPathFinder() : nullptr;
  return finder ? finder->GetTerrainTypeInfo(GetID()) : nullptr;
}

playcore::cl_Position const* cl_Room::GetLocator(char const* name) {
  playcore::cl_PathTerrainTypeInfo* info = GetTerrainTypeInfo();
  return info ? info->GetLocator(name) : nullptr;
}

playcore::cl_Position* cl_Room::GetUniqueLocator(char const* name) {
  playcore::cl_Position const* locator = GetLocator(name);
  if (!locator) return nullptr;
  auto* copy = new playcore::cl_Position(*locator);
  copy->SetName(name);
  copy->SetAssignedAreaID(GetID());
  copy->SetMoveAreaID(GetID());
  return copy;
}

bool cl_Room::SetupPathData() {
  auto* finder =
      m_pWorld ? yarvo::DynamicCast<playcore::cl_PathFinder>(m_pWorld->GetPathFinder()) : nullptr;
  if (!finder) return true;
  char const* building = BuildingName(m_pBuilding);
  services::cl_Database* database = services::cl_Database::GetInstance();
  int const scene = static_cast<int>(m_SceneID);
  char const* path =
      database ? database->GetRecordString(kRoomPathsScenesTable, scene, "relativepath") : nullptr;
  if (!path) {
    RoomPathsLog().LogError(
        "@cmf #E cl_Room::SetupPathData - Scene not found in Database %i building: %s", scene,
        building);
    return false;
  }
  char const* leaf = database->GetRecordString(kRoomPathsScenesTable, scene, "name");
  std::string const collision = std::string("Scenes/") + path + (leaf ? leaf : "") + ".cmf";
  // A name from the data stays under the data root.
  if (!kernel::IsConfinedPath(collision)) {
    RoomPathsLog().LogError(
        "@cmf #E cl_Room::SetupPathData - %s: the collision file %s leaves the data folder",
        building, collision.c_str());
    return false;
  }
  bool const main = m_RoomTypeID == 0;
  char const* nodeName = GetName();
  if (!main && (!nodeName || !*nodeName)) {
    RoomPathsLog().LogError(
        "@cmf #E cl_Room::SetupPathData - %s: Name of (Non-Main)Room with filename %s is NULL!",
        building, collision.c_str());
    return false;
  }
  std::string const roomName = main ? "" : nodeName;

  playcore::cl_PathTerrainTypeInfo* info =
      finder->CreateTerrainTypeInfo(collision.c_str(), GetID());
  if (!info) return true;

  std::string const exitName = "Exit" + roomName + "1";
  std::string outerName;
  playcore::cl_Position const* outer = nullptr;
  int target = -1;
  int const buildingArea = m_pBuilding ? BuildingObject(m_pBuilding)->GetMoveAreaID() : -1;
  if (main) {
    outerName = "Entry1";
    outer = BuildingLocator(m_pBuilding, outerName.c_str());
    target = buildingArea;
    if (!outer)
      RoomPathsLog().LogError(
          "@cmf #E cl_Room::SetupPathData - %s: Could not find an Outdoor Locator with the name %s "
          "in %s!",
          building, outerName.c_str(), collision.c_str());
  } else {
    outerName = roomName + "1";
    cl_Room* mainRoom = BuildingMainRoom(m_pBuilding);
    outer = mainRoom ? mainRoom->GetLocator(outerName.c_str()) : nullptr;
    target = mainRoom ? mainRoom->GetID() : -1;
    if (!outer)
      RoomPathsLog().LogError(
          "@cmf #E cl_Room::SetupPathData - %s: Could not find an interroom Locator with the name "
          "%s in MainRoom!",
          building, outerName.c_str());
  }
  playcore::cl_Position const* inner = info->GetLocator(exitName.c_str());
  if (!inner)
    RoomPathsLog().LogError(
        "@cmf #E cl_Room::SetupPathData - %s: Could not find an InDoor Locator with the name %s in "
        "%s!",
        building, exitName.c_str(), collision.c_str());

  if (inner && outer) {
    info->RemoveAllTransitionsTo(target, true);
    info->AddTransition(inner->GetPosition(), target, outer->GetPosition());
  } else {
    int const area = outer ? target : buildingArea;
    info->RemoveAllTransitionsTo(area, true);
    info->AddTransition(services::cl_Vector3(0, 0, 0), area,
                        outer ? outer->GetPosition() : services::cl_Vector3(0, 0, 0));
  }
  return true;
}

// The room's path data stay at full detail whether or not anyone looks in: walking must not
// depend on a view (nor on one peer's setting), and a detail switched by it would be lost with
// every save and every joiner, who load the rooms at full detail.
void cl_Room::SetPhysicViewed(bool viewed) {
  m_bPhysicViewed = viewed;
  if (!m_bSoundsCreated) {
    InitializeSounds();
    m_bSoundsCreated = true;
  }
}

}  // namespace yarvo::orvelgameobjects
