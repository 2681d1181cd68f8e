// Building a new building where the placement check (or a settlement's search) put it: the
// builder pays, the ground is cleared, the building is made and people and carts standing in its
// way are sent off, it joins its plot (and its road) or is marked as standing free, and it is
// handed to the builder's dynasty under construction. Also the world's look-ups of buildings
// near a mover and of the outdoor locators.
#include <algorithm>
#include <cmath>

#include "KindOfName.h"
#include "PlacementShared.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Ascii.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/PresetManager.h"
#include "orvelgameobjects/RoadPainter.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/TerrainDecorator.h"
#include "playcore/Measure.h"
#include "playcore/Position.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

using placement::SampleFootprint;
using placement::Turned;
using services::cl_Vector3;

namespace {

constexpr float kGroundMarkRadius = 800.0f;
constexpr int kGroundMarkKey = 0xFFFF;
// 0.01 in single precision, a little below it: a side of exactly 200 keeps 2 intervals.
constexpr float kClearingStep = 0.01f;
// RemoveNearObjects returns this value, and BuildNewBuilding derives its search radius for people
// and carts from it. It has to stay in keeping with kClearingStep, which lays the sample points
// that far apart.
constexpr float kClearingSpacing = 100.0f;
// The index is asked with 3000, and PresetNeighbours then drops hits whose centre lies 4000 or
// more away. The second bound therefore only matters for hits the index returns from beyond its
// range.
constexpr float kPresetRange = 3000.0f;
constexpr float kPresetReach = 4000.0f;
constexpr float kRunawayDistance = 1500.0f;
constexpr float kRunawayAngle = 160.0f;
// Serves both as the search radius and as the starting best distance in
// GetNearestBuildingInLoadingDistance, so a building whose target point is 2000 or more away is
// not chosen.
constexpr float kLoadingSearch = 2000.0f;
constexpr int kMovers = 1;  // spatial type flags
constexpr int kBuildings = 2;
constexpr int kCarts = 4;
constexpr int kWaterMovers = 8;

// The mover is put at the locator and walks off away from the building.
void SendAway(cl_MovingSimObject& mover, cl_Building& building, playcore::cl_Position* locator) {
  // The beam comes first, so the flight position and the move area ID are both asked of the mover
  // after it was put at the locator.
  mover.BeamMeUp(locator, true);
  cl_Vector3 const flight =
      mover.GetRunawayPosition(&building, kRunawayDistance, kRunawayAngle, true);
  mover.StartMoveToMeasure(mover.GetMoveAreaID(), flight, playcore::EN_MEASURE_DRIVER_STATE, true);
}

// The buildings whose presets a construction at the position touches, in the index's order.
std::vector<cl_Building*> PresetNeighbours(playcore::cl_SpacialObjectIndex& index,
                                           cl_Vector3 const& position) {
  std::vector<playcore::cl_SimObject*> found;
  index.Find(found, position, static_cast<int>(kPresetRange), -1, 0, &cl_Building::m_cs);
  std::vector<cl_Building*> out;
  for (playcore::cl_SimObject* object : found) {
    auto* building = yarvo::DynamicCast<cl_Building>(object);
    if (building && (building->GetPosition() - position).Scalar() < kPresetReach)
      out.push_back(building);
  }
  return out;
}

}  // namespace

// Unpacks the order for the long overload. Neither of the two runs the placement check, so
// position and rotation must already be the checked ones.
cl_Building* cl_OrvelWorld::BuildNewBuilding(t_BuildBuilding const& order, cl_Sim* builder,
                                             bool pay) {
  return BuildNewBuilding(order.proto, order.settlement, order.area, builder, order.position,
                          order.rotation, pay);
}

// Payment comes first, then the clearing, then the creation, since the later steps need the sample
// points and the finished building's locators. Returns null for an unknown prototype, a failed
// payment or a failed creation.
cl_Building* cl_OrvelWorld::BuildNewBuilding(int proto, cl_Settlement* settlement,
                                             cl_AreaBuildings* area, cl_Sim* builder,
                                             cl_Vector3 const& position, cl_Vector3 const& rotation,
                                             bool pay) {
  t_BuildingInfo const* info = GetBuildingInfo(proto);
  if (!info) return nullptr;
  // The same float goes to SpendMoney and to the refund, so exactly the amount taken is given
  // back.
  float const price = static_cast<float>(info->price);
  bool paid = false;
  cl_OrvelObject* payer = SimObject(builder);
  // Without a payer, or with `pay` false, the building costs nothing and `paid` stays false.
  if (payer && pay) {
    t_Argument const none{};
    // A builder who cannot pay leaves here, before the ground has been touched.
    if (!payer->SpendMoney(price, "BuildingBuild", false)) {
      ShowHudQuickMessage(payer, "@LBUILD_BUILDING_FAILED", t_Argument(info->price), none, none,
                          none, none);
      return nullptr;
    }
    paid = true;
    ShowHudQuickMessage(payer, "@LBUILD_BUILDING_SUCCEDED", t_Argument(info->price), none, none,
                        none, none);
  }
  // A building that cannot be made was not bought: the price goes back (the ground stays cleared).
  auto refund = [&]() -> cl_Building* {
    // Without this test a free order whose building cannot be made would hand the builder money
    // never taken.
    if (paid) payer->ChangeMoney(price, "BuildingBuild", false);
    return nullptr;
  };
  std::vector<cl_Vector3> points;
  // Fills `points` with the footprint samples that are searched for movers further down. Without a
  // terrain it returns 0 and adds no points, so nobody is looked for on the footprint.
  float const spacing = RemoveNearObjects(*info, rotation, position, points);
  drawcore::i_Terrain3D* terrain = GetTerrain3D();
  playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex();
  cl_Building* building = nullptr;
  if (info->type == EN_BUILDINGTYPE_BUILDABLERESOURCE) {
    // A buildable resource stands where it was put: no height fix, nobody sent away, no plot,
    // road or construction; only the presets around are renewed.
    building = cl_OrvelResource::Create(position, rotation, this, settlement, proto);
    if (!building) return refund();
    if (builder) building->Buy(builder, BM_STARTUP);
    RefreshPresets(building, position);
    return building;
  }
  cl_Vector3 placed = position;
  if (terrain) {
    // The entry stands 20 above the ground.
    cl_Vector3 const entry = Turned(info->entry, rotation);
    // Only the height changes. With ground 500 under the entry and an entry offset of 30, the
    // building is put at 500 - 30 + 20 = 490, which brings the entry to 520. Without a terrain the
    // ordered height stays.
    placed.y = terrain->GetHeightAt(position.x + entry.x, position.z + entry.z) - entry.y +
               kEntryAboveGround;
  }
  building = cl_Building::Create(placed, rotation, this, settlement, proto);
  if (!building) return refund();
  if (index) {
    // 100 * 1.5 gives 150, more than the distance between neighbouring samples, so the search
    // circles overlap and leave no gap between them.
    int const radius = static_cast<int>(spacing * 1.5f);
    playcore::cl_Position* entry = building->GetLocator("entry1");
    std::vector<playcore::cl_SimObject*> found;
    for (cl_Vector3 const& point : points) {
      // Movers and carts are asked for separately because the exact class test below applies to
      // carts alone. Nobody is remembered as already sent: a mover that a later sample's search
      // returns is sent away again.
      for (int const flags : {kMovers, kCarts}) {
        found.clear();
        index->Find(found, point, radius, -1, flags, nullptr);
        for (playcore::cl_SimObject* object : found) {
          // Carts are moved by exact class only: a class derived from them stays.
          if (flags == kCarts && object->GetCreateStruct() != &cl_Cart::m_cs) continue;
          auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(object);
          if (mover && entry) SendAway(*mover, *building, entry);
        }
      }
    }
    playcore::cl_Position* edge2 = building->GetLocator("wateredge2");
    playcore::cl_Position* edge4 = building->GetLocator("wateredge4");
    // Only a building with both water locators clears the water. The search circle has the line
    // between them as its diameter: locators 600 apart give a radius of 300 around their middle.
    if (edge2 && edge4) {
      cl_Vector3 const a = edge2->GetPosition(), b = edge4->GetPosition();
      cl_Vector3 middle = a + b;
      middle *= 0.5f;
      found.clear();
      index->Find(found, middle, static_cast<int>((b - a).Scalar() * 0.5f), -1, kWaterMovers,
                  nullptr);
      for (playcore::cl_SimObject* object : found) {
        if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(object))
          SendAway(*mover, *building, edge4);
      }
    }
  }
  // With a plot the building is attached and gets a road if its class and type call for one.
  // NoStreet marks only buildings without a plot, not plot buildings that get no road.
  if (area) {
    area->AttachBuilding(building, st_AreaBuildingBaseData());
    if (cl_Building::DoBuildStreet(building->GetClass(), building->GetType())) {
      // A painter lives for one road; what it changes stays with the ground.
      cl_PathPatternPainter painter;
      painter.ConnectObjects(building, settlement);
    }
  } else {
    building->SetValueInt("NoStreet", 1);
  }
  // Set before Buy, so the building is already under construction when it changes hands.
  building->SetState(STATE_BUILDING, true);
  if (builder) building->Buy(builder, BM_STARTUP);
  // Takes the ordered position, not `placed`, because RemoveNearObjects chose its neighbours
  // around the same point. The distance test includes height, so the corrected height could select
  // other neighbours than those whose presets were removed.
  RefreshPresets(building, position);
  return building;
}

// Counterpart of the preset removal in RemoveNearObjects: the neighbours get their presets first,
// the new building last. Without an index only the new building is served.
void cl_OrvelWorld::RefreshPresets(cl_Building* building, cl_Vector3 const& position) {
  auto* presets = yarvo::DynamicCast<cl_PresetManager>(GetPresetManager());
  if (!presets) return;
  if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex()) {
    for (cl_Building* neighbour : PresetNeighbours(*index, position)) {
      // The index may already return the new building itself. It is skipped here because it gets
      // its preset after the loop.
      if (neighbour != building) presets->AddBestFittingPreset(neighbour->GetID(), this);
    }
  }
  presets->AddBestFittingPreset(building->GetID(), this);
}

// Clears marks, neighbours' presets, decoration, wood and grass under the turned footprint. The
// samples are appended to `points` for the caller, and the result is their spacing, or 0 without a
// terrain.
float cl_OrvelWorld::RemoveNearObjects(t_BuildingInfo const& info, cl_Vector3 const& rotation,
                                       cl_Vector3 const& position,
                                       std::vector<cl_Vector3>& points) {
  drawcore::i_Terrain3D* terrain = GetTerrain3D();
  if (!terrain) return 0.0f;
  cl_Vector3 c[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = position + Turned(info.wallEdge[i], rotation);
    c[i].y = terrain->GetHeightAt(c[i].x, c[i].z);
  }
  // `points` may already hold entries of the caller; the loops start here so that only the new
  // samples are cleared.
  size_t const first = points.size();
  SampleFootprint(c, kClearingStep, points);
  // The radius applies around each sample, so marks disappear up to 800 beyond the footprint too.
  for (size_t i = first; i < points.size(); ++i) {
    terrain->RemoveDecorationInstances(points[i].x, points[i].z, kGroundMarkRadius, kGroundMarkKey,
                                       0, 0);
  }
  if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex()) {
    if (auto* presets = yarvo::DynamicCast<cl_PresetManager>(GetPresetManager())) {
      for (cl_Building* neighbour : PresetNeighbours(*index, position))
        presets->RemovePresetObjects(neighbour->GetID(), false);
    }
  }
  if (auto* decorator = yarvo::DynamicCast<cl_TerrainDecorator>(GetDecoratorManager())) {
    float reach = 0.0f;
    // The farthest corner sets the radius, so the circle covers the whole footprint at any yaw. A
    // corner 300 and 400 away along the axes, at equal height, gives 500.
    for (cl_Vector3 const& corner : c) reach = std::max(reach, (corner - position).Scalar());
    decorator->RemoveNearElements(this, position, reach);
  }
  for (size_t i = first; i < points.size(); ++i) {
    terrain->SetWoodAt(terrain->WorldToWoodMapX(points[i].x), terrain->WorldToWoodMapY(points[i].z),
                       0);
  }
  int const woodX = terrain->WorldToWoodMapX(position.x),
            woodY = terrain->WorldToWoodMapY(position.z);
  terrain->UpdateWood(woodX, woodY, woodX, woodY);
  for (size_t i = first; i < points.size(); ++i) {
    terrain->SetGrassAt(terrain->WorldToGrassMapX(points[i].x),
                        terrain->WorldToGrassMapY(points[i].z), 0);
  }
  // The footprint may be turned, so no fixed corner is the lowest or highest; the bounding
  // rectangle has to be gathered from all four.
  float minX = c[0].x, maxX = c[0].x, minZ = c[0].z, maxZ = c[0].z;
  for (cl_Vector3 const& corner : c) {
    minX = std::min(minX, corner.x);
    maxX = std::max(maxX, corner.x);
    minZ = std::min(minZ, corner.z);
    maxZ = std::max(maxZ, corner.z);
  }
  // Cuts towards zero: 812.7 becomes 812 and -812.7 becomes -812.
  auto whole = [](float value) { return static_cast<float>(static_cast<int>(value)); };
  terrain->UpdateGrass(
      terrain->WorldToGrassMapX(whole(minX)), terrain->WorldToGrassMapY(whole(minZ)),
      terrain->WorldToGrassMapX(whole(maxX)), terrain->WorldToGrassMapY(whole(maxZ)));
  return kClearingSpacing;
}

// Inside a room the answer is the building around it, with no test of inventory or distance.
// Elsewhere the nearest suitable building within the search radius is taken, or null if there is
// none.
cl_Building* cl_OrvelWorld::GetNearestBuildingInLoadingDistance(cl_MovingSimObject* mover) {
  if (!mover) return nullptr;
  playcore::cl_SimObject* area = mover->GetMoveArea();
  if (IsKindOfName(area, "cl_Room")) {
    // A room hangs under its building.
    for (kernel::cl_CoreNode* node = area->GetParent(); node; node = node->GetParent()) {
      // The cast relies on the nodes above a room being cl_Root objects.
      if (auto* building = yarvo::DynamicCast<cl_Building>(static_cast<cl_Root*>(node)))
        return building;
    }
    return nullptr;
  }
  playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex();
  if (!index) return nullptr;
  std::vector<playcore::cl_SimObject*> found;
  index->Find(found, mover->GetPosition(), static_cast<int>(kLoadingSearch), -1, kBuildings,
              nullptr);
  cl_Building* nearest = nullptr;
  float best = kLoadingSearch;
  for (playcore::cl_SimObject* object : found) {
    auto* building = yarvo::DynamicCast<cl_Building>(object);
    if (!building) continue;
    // Any building with an inventory qualifies, whoever owns it. One without qualifies only as a
    // residence of the mover's own dynasty.
    if (!building->HasInventory() && (building->GetType() != EN_BUILDINGTYPE_RESIDENCE ||
                                      building->GetDynastyId() != mover->GetDynastyId())) {
      continue;
    }
    if (!building->IsInLoadingDistance(mover)) continue;
    playcore::cl_Position target;
    building->GetMoveToPosition(mover, target);
    // Measured to the point the mover would walk to, not to the centre, so a large building with a
    // near target can beat a small one whose centre is closer.
    float const distance = (target.GetPosition() - mover->GetPosition()).Scalar();
    // Strictly nearer, so of two equally near buildings the first in the index's order stays.
    if (distance < best) {
      nearest = building;
      best = distance;
    }
  }
  return nearest;
}

// Collects every child of the OutdoorLocators node with the given name, in child order. The
// pointers refer to the terrain's own nodes, so the caller must not delete them.
void cl_OrvelWorld::GetOutdoorLocator(char const* name, std::vector<playcore::cl_Position*>* out) {
  playcore::cl_SimObject* terrain = GetTerrain();
  // Without a terrain `out` keeps its old content. Past this point it is emptied, so a missing
  // node or a null name gives an empty list.
  if (!terrain || !out) return;
  out->clear();
  kernel::cl_CoreNode* locators = terrain->FindChild("OutdoorLocators");
  if (!locators || !name) return;
  for (int i = 0; i < locators->GetChildCnt(); ++i) {
    auto* position = yarvo::DynamicCast<playcore::cl_Position>(locators->GetChildAt(i));
    // Upper and lower case count as equal. A locator without a name is passed over before the
    // comparison.
    if (position && position->GetName() && kernel::EqualsNoCase(position->GetName(), name))
      out->push_back(position);
  }
}

}  // namespace yarvo::orvelgameobjects
