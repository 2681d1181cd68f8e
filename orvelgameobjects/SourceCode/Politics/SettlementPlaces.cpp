// Where a town puts a new building: a plot of its building areas, or a free spot in the open at
// the map's outdoor locators for that kind of building or around a reference object. Every
// random offset comes from the world's generator, so every peer finds the same place.
#include <algorithm>
#include <vector>

#include "kernel/String.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/Position.h"

namespace yarvo::orvelgameobjects {

namespace {

constexpr char const* kSettlementPlacesSyncFile = "SourceCode\\SimObjects\\Settlement";
constexpr unsigned kSyncLineLocatorX = 1487;
constexpr unsigned kSyncLineLocatorZ = 1488;
constexpr unsigned kSyncLineAroundX = 1523;
constexpr unsigned kSyncLineAroundZ = 1524;

constexpr char kResourceLocator[] = "Resource";
// Resources are looked for at "Resource" locators within 3000 units (squared) of the centre.
constexpr float kResourceRange = 9000000.0f;
constexpr int kLocatorTries = 10;
constexpr int kAroundTries = 6;
// How far the tries scatter: at locators, and around the centre; less for buildable resources.
constexpr float kLocatorJitter = 1000.0f;
constexpr float kLocatorJitterResource = 350.0f;
constexpr float kAroundJitter = 3500.0f;
constexpr float kAroundJitterResource = 2400.0f;

// Types built at their own locators only, never anywhere else.
bool OnlyAtLocators(int type) {
  switch (type) {
    case EN_BUILDINGTYPE_FARM:
    case EN_BUILDINGTYPE_MINE:
    case EN_BUILDINGTYPE_ROBBER:
    case EN_BUILDINGTYPE_RANGERHUT:
    case EN_BUILDINGTYPE_KONTOR:
    case EN_BUILDINGTYPE_PIRATESNEST:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool cl_Settlement::FindBuildingPosition(cl_Dynasty* dynasty, int proto, kernel::cl_CoreNode* near,
                                         t_BuildBuilding& order) {
  order.proto = proto;
  order.settlement = this;
  if (!near) near = this;
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
  if (!info) return false;
  if (info->buildmode & EN_BUILDMODE_PLOTS) {
    order.area = nullptr;
    int const areas = GetAreaBuildingsCount();
    for (int i = 0; i < areas; ++i) {
      auto* area = yarvo::DynamicCast<cl_AreaBuildings>(GetAreaBuildings(i));
      if (!area) continue;
      services::cl_Vector3 position = GetPosition();
      services::cl_Vector3 rotation;
      if (area->PositionBuilding(proto, position, rotation, 0, nullptr, false)) {
        order.area = area;
        order.position = position;
        order.rotation = rotation;
        return true;
      }
    }
  }
  order.area = nullptr;
  return (info->buildmode & EN_BUILDMODE_OPEN) &&
         GetBuildingPositionOutside(dynasty, proto, near, order.position, order.rotation);
}

bool cl_Settlement::GetBuildingPositionOutside(cl_Dynasty* dynasty, int proto,
                                               kernel::cl_CoreNode* near,
                                               services::cl_Vector3& position,
                                               services::cl_Vector3& rotation) {
  cl_OrvelWorld* world = GetOrvelWorld();
  if (!world) return false;
  services::cl_Vector3 centre = GetPosition();
  if (near) world->GetPosition(near, centre);
  t_BuildingInfo const* info = cl_OrvelWorld::GetBuildingInfo(proto);
  if (!info) return false;
  t_BuildingTypeInfo const* typeInfo =
      cl_OrvelWorld::GetBuildingTypeInfo(en_BuildingType(info->type));
  if (!typeInfo) return false;

  bool const resource = info->class_ == EN_BUILDINGCLASS_RESOURCE;
  kernel::cl_String const name = resource ? kernel::cl_String(kResourceLocator) : typeInfo->name;
  bool const buildable = info->type == EN_BUILDINGTYPE_BUILDABLERESOURCE;

  struct st_Locator {
    float distance;
    services::cl_Vector3 position;
  };
  std::vector<playcore::cl_Position*> found;
  world->GetOutdoorLocator(name.GetBuffer() ? name.GetBuffer() : "", &found);
  std::vector<st_Locator> locators;
  for (playcore::cl_Position* locator : found) {
    if (!locator) continue;
    services::cl_Vector3 const at = locator->GetPosition();
    locators.push_back({(at - centre).ScalarSquared(), at});
  }
  // Equally far locators keep their order on the map.
  std::stable_sort(locators.begin(), locators.end(), [](st_Locator const& a, st_Locator const& b) {
    return a.distance < b.distance;
  });

  kernel::cl_String reason;
  // One try: the building faces the centre; the place test may turn it.
  auto fits = [&](services::cl_Vector3 const& spot) {
    position = spot;
    rotation = services::cl_Vector3(0.0f, (centre - spot).GetEulerAngleY(), 0.0f);
    bool align = true;
    return world->IsBuildingPlaceValid(dynasty, proto, position, rotation, reason, align);
  };
  auto scatter = [&](services::cl_Vector3& spot, float jitter, unsigned lineX, unsigned lineZ) {
    int const range = static_cast<int>(jitter);
    spot.x += static_cast<float>(world->WorldRand(range, kSettlementPlacesSyncFile, lineX)) -
              jitter * 0.5f;
    spot.z += static_cast<float>(world->WorldRand(range, kSettlementPlacesSyncFile, lineZ)) -
              jitter * 0.5f;
  };

  float const jitter = buildable ? kLocatorJitterResource : kLocatorJitter;
  for (st_Locator const& locator : locators) {
    // Sorted by distance: once one is out of range, so are the rest.
    if (resource && locator.distance > kResourceRange) break;
    for (int t = 0; t < kLocatorTries; ++t) {
      services::cl_Vector3 spot = locator.position;
      if (t >= 1) scatter(spot, jitter, kSyncLineLocatorX, kSyncLineLocatorZ);
      if (fits(spot)) return true;
    }
  }
  if (OnlyAtLocators(info->type) || !near) return false;

  float const around = buildable ? kAroundJitterResource : kAroundJitter;
  for (int t = 0; t < kAroundTries; ++t) {
    services::cl_Vector3 spot = centre;
    if (t >= 1) scatter(spot, around, kSyncLineAroundX, kSyncLineAroundZ);
    if (fits(spot)) return true;
  }
  return false;
}

}  // namespace yarvo::orvelgameobjects
