// Where a building prototype may stand: the placement check of a build order. On a settlement's
// building area the building snaps onto a plot; on free ground the slope, water, passability,
// roads, nearby building areas and buildings and the prototype's own script decide, and a
// water-side prototype searches its yaw. The check runs inside lockstep commands on every peer:
// it draws no random numbers and walks fixed orders.
#include <cmath>

#include "KindOfName.h"
#include "PlacementShared.h"
#include "drawcore/Terrain3D.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AreaBuildings.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypeInfo.h"
#include "playcore/PathTerrainTypeMap.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SpacialObjectIndex.h"
#include "services/Log.h"
#include "services/MathsDeterministic.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

using placement::SampleFootprint;
using placement::Turned;
using services::cl_Vector3;

namespace {

char const* const kTooSteep = "@LBUILDING_TOO_STEEP@TZu steil zum Bauen";
char const* const kStillWater = "@LBUILDING_OVER_STILL_WATER@TKann nicht im Wasser bauen";
char const* const kUnpassable = "@LBUILDING_OVER_UNPASSABLE@TBaugrund ist nicht erreichbar";
char const* const kStreets = "@LBUILDING_OVER_STREETS@TKann nicht auf Wegen bauen";
char const* const kCornerInArea =
    "@LBUILDING_NEAR_AREA@TKann nicht in der Nähe von Baugebieten oder Resourcen bauen";
char const* const kNearArea = "@LBUILDING_NEAR_AREA@TKann nicht in der Nähe von Baugebieten bauen";
char const* const kNearBuilding =
    "@LBUILDING_NEAR_BUILDING@TKann nicht in der Nähe von anderen Gebäuden bauen";
char const* const kOnlyAtWaterside = "@LBUILDING_ONLY_AT_WATERSIDE@TMuss am Wasserrand stehen";

constexpr double kRadToDegree = 57.2957763671875;
constexpr float kMargin = 200.0f;
constexpr float kWideMargin = 300.0f;  // a neighbour being built, levelled up or repaired
constexpr float kWaterSearchRadius = 2000.0f;
constexpr float kWaterClearance = 100.0f;
constexpr float kBackWaterRadius = 150.0f;
constexpr float kWaterFactor = 1001.0f;  // above it a water-side building may stand
constexpr int kPosTypeWater = 2;         // EN_POSTYPE_WATER
constexpr int kTypeFence = 30;
constexpr int kLowestBuildableTerrain = 3;  // 0 to 2 are roads
constexpr int kForbiddenTerrain = 17;

// Movement-cost factors a person may build on: plain ground up to 100, and the band around 187.
bool PassableFactor(float factor) {
  return factor <= 100.0f || (factor >= 186.9f && factor <= 188.1f);
}

// The neighbours whose footprint is always pushed out by 300.
bool WideProto(int proto) { return proto == 618 || proto == 635 || proto == 636 || proto == 637; }

// The highest and lowest of the corners (the first wins ties): their height difference over
// their straight-line distance; 0.0 for a level footprint.
double SlopeRatio(cl_Vector3 const (&corners)[4], double extra) {
  int high = 0, low = 0;
  for (int i = 1; i < 4; ++i) {
    if (corners[i].y > corners[high].y) high = i;
    if (corners[i].y < corners[low].y) low = i;
  }
  if (high == low) return 0.0;
  double const h = static_cast<double>(corners[high].y) - static_cast<double>(corners[low].y);
  double const d = static_cast<double>((corners[high] - corners[low]).Scalar());
  return h / (d + extra);
}

// The ground under a point.
float Ground(drawcore::i_Terrain3D& terrain, cl_Vector3 const& point) {
  return terrain.GetHeightAt(point.x, point.z);
}

// What the outdoor terrain-type description answers for a place.
struct st_Outdoor {
  playcore::cl_PathFinder* finder = nullptr;
  playcore::cl_PathTerrainTypeInfo* info = nullptr;  // null: the map has no description
  int pattern = 0;
  // The factor of the people's pattern; a point without description passes.
  bool Passable(cl_Vector3 const& point, bool waterSide) const {
    if (!info) return true;
    float const factor = info->GetFactor(point, pattern);
    return PassableFactor(factor) || (waterSide && factor > kWaterFactor);
  }
  // Roads and forbidden ground; a missing description, map or cell counts as a road.
  bool OnRoad(cl_Vector3 const& point) const {
    playcore::cl_PathTerrainTypeMap* map = info ? info->GetMap() : nullptr;
    services::tc_Vector2<int> cell;
    if (!map || !map->Convert3DTo2D(point, cell)) return true;
    int const type = map->GetTerrainType(cell.x, cell.y);
    return type < kLowestBuildableTerrain || type == kForbiddenTerrain;
  }
};

// A position object at the point in the move area.
cl_SmartPointer<playcore::cl_Position> PositionAt(cl_Vector3 const& point, int moveAreaID) {
  cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
  position->SetPosition(point);
  position->SetMoveAreaID(moveAreaID);
  return position;
}

shellkit::cl_LuaScriptMgr* Scripts() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr"))
              : nullptr;
}

// How a prototype's "CheckPosition" answered.
enum class en_ScriptAnswer { NONE, STRING, OTHER };

}  // namespace

// ---- the whole check ----

bool cl_OrvelWorld::CheckPosition(cl_Dynasty* dynasty, cl_Vector3 const& position,
                                  cl_Vector3 const& rotation, int proto, t_CheckPosition& check) {
  t_BuildingInfo const* info = GetBuildingInfo(proto);
  if (!info) return false;
  check.dynasty = dynasty;
  check.area = nullptr;
  check.settlement = nullptr;
  check.position = position;
  check.rotation = rotation;
  check.proto = proto;
  check.alignToTerrain = true;
  check.isWaterSide = info->buildmode == EN_BUILDMODE_WATERSIDE;
  check.placedPosition = position;
  check.placedRotation = rotation;
  bool const valid = _CheckPosition(check);
  _CheckPositionRotate(info, check);
  return valid;
}

bool cl_OrvelWorld::_CheckPosition(t_CheckPosition& check) {
  // The last settlement whose building area holds the point wins; trading posts have no plots.
  for (int i = 0; i < GetSettlementCount(); ++i) {
    cl_Settlement* settlement = GetSettlement(i);
    if (!settlement || settlement->IsKontor()) continue;
    for (int a = 0; a < settlement->GetAreaBuildingsCount(); ++a) {
      auto* area = yarvo::DynamicCast<cl_AreaBuildings>(settlement->GetAreaBuildings(a));
      if (area && area->PointInArea(check.position)) {
        check.area = area;
        check.settlement = settlement;
        break;
      }
    }
  }
  if (!check.area) {
    kernel::cl_String reason;
    if (IsBuildingPlaceValid(check.dynasty, check.proto, check.placedPosition, check.placedRotation,
                             reason, check.alignToTerrain)) {
      check.settlement = GetNearestSettlement(check.placedPosition);
      return true;
    }
    // Every peer runs the check; only the building dynasty's own player is told why.
    if (check.dynasty && DynastyObject(check.dynasty)->GetID() == GetLocalPlayerDynastyId()) {
      t_Argument const none{};
      ShowHudSystemMessage(nullptr, reason.GetBuffer() ? reason.GetBuffer() : "", none, none, none,
                           none, none);
    }
    return false;
  }
  if (!check.area->PositionBuilding(check.proto, check.placedPosition, check.placedRotation, 0,
                                    nullptr, false)) {
    return false;
  }
  return (check.placedPosition - check.position).ScalarSquared() <= kPlotReach * kPlotReach;
}

void cl_OrvelWorld::_CheckPositionRotate(t_BuildingInfo const* info, t_CheckPosition& check) {
  drawcore::i_Terrain3D* terrain = GetTerrain3D();
  if (!terrain || !info) return;
  cl_Vector3(&c)[4] = check.corners;
  for (int i = 0; i < 4; ++i) {
    c[i] = check.placedPosition + Turned(info->wallEdge[i], check.placedRotation);
    c[i].y = Ground(*terrain, c[i]);
  }
  if (check.alignToTerrain) {
    cl_Vector3 n1 = (c[1] - c[0]).Cross(c[3] - c[0]);
    cl_Vector3 n2 = (c[3] - c[2]).Cross(c[1] - c[2]);
    for (cl_Vector3* n : {&n1, &n2}) {
      n->Normalize(1.0f);
      if (n->y < 0.0f) *n = -*n;
    }
    cl_Vector3 n = n1 + n2;
    n *= 0.5f;
    float sx = n.x / n.y, sz = n.z / n.y;
    if (std::fabs(sx) < 1.0f) sx = -sx;
    if (std::fabs(sz) < 1.0f) sz = -sz;
    services::cl_Matrix3x4 tilt;
    tilt.SetVectors(cl_Vector3(1.0f, 0.0f, 0.0f), cl_Vector3(sx, 1.0f, sz),
                    cl_Vector3(0.0f, 0.0f, 1.0f));
    services::cl_Matrix3x4 yaw;
    yaw.RotateY(-check.placedRotation.y);
    tilt *= yaw;
    check.tiltMatrix = tilt;
  } else if (check.isWaterSide) {
    cl_Vector3 const entry = check.placedPosition + Turned(info->entry, check.placedRotation);
    float const ground = Ground(*terrain, entry);
    check.placedPosition.y = check.placedPosition.y - (entry.y - ground) + kEntryAboveGround;
  }
}

// ---- footprint sample points and the areas' reach ----

bool cl_OrvelWorld::CheckPoints(cl_Vector3 const& a, cl_Vector3 const& b, cl_AreaBuildings* area) {
  if (!area) return false;
  cl_Vector3 beyond = b - a;
  beyond.Normalize(kAreaExtension);
  return area->PointInArea(beyond + b);
}

void cl_OrvelWorld::CalcDistributedPoints(cl_Vector3 const& position, cl_Vector3 const& rotation,
                                          int proto, float spacing, std::vector<cl_Vector3>& out) {
  out.clear();
  t_BuildingInfo const* info = GetBuildingInfo(proto);
  if (!info || !(spacing > 0.0f)) return;
  drawcore::i_Terrain3D* terrain = GetTerrain3D();
  cl_Vector3 c[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = position + Turned(info->wallEdge[i], rotation);
    if (terrain) c[i].y = Ground(*terrain, c[i]);
  }
  // 1 / spacing in single precision, as the sample grid has always been laid.
  float const step = 1.0f / spacing;
  SampleFootprint(c, step, out);
}

// ---- the free place ----

bool cl_OrvelWorld::IsBuildingPlaceValid(cl_Dynasty* dynasty, int proto, cl_Vector3 const& position,
                                         cl_Vector3& rotation, kernel::cl_String& reason,
                                         bool& alignToTerrain) {
  t_BuildingInfo const* info = GetBuildingInfo(proto);
  bool const waterSide = info && info->buildmode == EN_BUILDMODE_WATERSIDE;
  alignToTerrain = !waterSide;
  drawcore::i_Terrain3D* terrain = GetTerrain3D();
  st_Outdoor outdoor;
  outdoor.finder = yarvo::DynamicCast<playcore::cl_PathFinder>(GetPathFinder());
  if (!terrain || !outdoor.finder || !info) return false;
  outdoor.info = outdoor.finder->GetTerrainTypeInfo(GetTerrainID());
  outdoor.pattern = GetMovePatternID(EN_MOVEPATTERN_SIM_OUTDOOR);

  cl_Vector3 c[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = position + Turned(info->wallEdge[i], rotation);
    c[i].y = Ground(*terrain, c[i]);
  }
  if (!waterSide) {
    double const ratio = SlopeRatio(c, 0.0);
    if (ratio != 0.0 && services::dm::ASin(ratio + 0.000001) * kRadToDegree > kMaxSlope) {
      alignToTerrain = false;
      reason = kTooSteep;
      return false;
    }
  }
  std::vector<cl_Vector3> points;
  CalcDistributedPoints(position, rotation, proto, kSampleSpacing, points);
  if (!waterSide) {
    for (cl_Vector3 const& point : points) {
      if (!(terrain->GetWaterHeight(point.x, point.z) < point.y)) {
        reason = kStillWater;
        return false;
      }
    }
  }
  for (cl_Vector3 const& point : points) {
    if (!outdoor.Passable(point, waterSide)) {
      reason = kUnpassable;
      return false;
    }
  }
  for (cl_Vector3 const& point : points) {
    if (outdoor.OnRoad(point)) {
      reason = kStreets;
      return false;
    }
  }
  if (!waterSide) {
    // Every settlement's areas, trading posts included, in settlement and area order.
    static constexpr int kPairs[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (int i = 0; i < GetSettlementCount(); ++i) {
      cl_Settlement* settlement = GetSettlement(i);
      if (!settlement) continue;
      for (int a = 0; a < settlement->GetAreaBuildingsCount(); ++a) {
        auto* area = yarvo::DynamicCast<cl_AreaBuildings>(settlement->GetAreaBuildings(a));
        if (!area) continue;
        for (cl_Vector3 const& corner : c) {
          if (area->PointInArea(corner)) {
            reason = kCornerInArea;
            return false;
          }
        }
        for (bool const reverse : {false, true}) {
          for (auto const& pair : kPairs) {
            cl_Vector3 const& from = c[reverse ? pair[1] : pair[0]];
            cl_Vector3 const& to = c[reverse ? pair[0] : pair[1]];
            if (CheckPoints(from, to, area)) {
              reason = kNearArea;
              return false;
            }
          }
        }
      }
    }
  }
  if (playcore::cl_SpacialObjectIndex* index = GetSpacialObjIndex()) {
    std::vector<playcore::cl_SimObject*> found;
    index->Find(found, position, static_cast<int>(kNearBuildingRange), -1, 0, &cl_Building::m_cs);
    std::vector<cl_Vector3> mine;
    for (cl_Vector3 const& corner : c) mine.emplace_back(corner.x, 0.0f, corner.z);
    for (playcore::cl_SimObject* object : found) {
      auto* building = yarvo::DynamicCast<cl_Building>(object);
      if (!building) continue;
      float margin = kMargin;
      if (waterSide || building->GetState(STATE_BUILDING) || building->GetState(STATE_LEVELINGUP) ||
          building->GetState(STATE_REPAIRING) || WideProto(building->GetProto())) {
        margin = kWideMargin;
      }
      t_BuildingInfo const* other = building->GetInfo();
      // A neighbour without a record ends the comparison: it and those after it are not looked at.
      if (!other) break;
      cl_Vector3 const centre = building->GetPosition();
      if (other->type != kTypeFence && other->type != EN_BUILDINGTYPE_BUILDABLERESOURCE &&
          (centre - position).Scalar() < kNearBuildingCentre) {
        reason = kNearBuilding;
        return false;
      }
      std::vector<cl_Vector3> theirs;
      for (cl_Vector3 const& edge : other->wallEdge) {
        cl_Vector3 offset = Turned(edge, building->GetRotation());
        cl_Vector3 push = offset;
        push.Normalize(margin);
        cl_Vector3 const corner = centre + offset + push;
        theirs.emplace_back(corner.x, 0.0f, corner.z);
      }
      if (services::AreasOverlapping(mine, theirs)) {
        reason = kNearBuilding;
        return false;
      }
    }
  }
  // The prototype's own script at the requested rotation: a text ends the test.
  kernel::cl_String answer;
  if (RunPositionScript(*info, dynasty, position, rotation, answer) == 1) {
    if (answer.IsEmpty()) return true;
    reason = answer;
    return false;
  }
  if (!waterSide) return true;

  // The water side: open water near by, then the first yaw from 1 degree whose front stands on
  // land, whose water points stand in water and whose back corners do not reach open water.
  playcore::cl_SimWorld::t_SearchPoint near;
  near.m_Center = position;
  near.m_fRadius = kWaterSearchRadius;
  near.m_PosType = kPosTypeWater;
  near.m_fClearance = kWaterClearance;
  if (!outdoor.info || !FindPosition(&near, nullptr)) {
    reason = kOnlyAtWaterside;
    return false;
  }
  bool const hasScript = !info->script.IsEmpty();
  for (int yaw = 1; yaw <= 360; ++yaw) {
    cl_Vector3 const turn(0.0f, static_cast<float>(yaw), 0.0f);
    cl_Vector3 a[4], w[4];
    for (int i = 0; i < 4; ++i) {
      a[i] = position + Turned(info->wallEdge[i], turn);
      a[i].y = Ground(*terrain, a[i]);
      w[i] = position + Turned(info->waterEdge[i], turn);
    }
    auto rejected = [&]() {
      for (int i = 0; i < 2; ++i) {
        if (!outdoor.Passable(a[i], false)) return true;
        if (terrain->GetWaterHeight(a[i].x, a[i].z) > a[i].y) return true;
      }
      for (cl_Vector3 const& point : w) {
        if (Ground(*terrain, point) > terrain->GetWaterHeight(point.x, point.z)) return true;
      }
      double const ratio = SlopeRatio(a, 0.000001);
      if (ratio > 1.0 || ratio < -1.0 || services::dm::ASin(ratio) * kRadToDegree > kMaxSlope)
        return true;
      for (int i = 2; i < 4; ++i) {
        playcore::cl_SimWorld::t_SearchPoint back;
        back.m_Center = a[i];
        back.m_fRadius = kBackWaterRadius;
        back.m_PosType = kPosTypeWater;
        back.m_fClearance = kBackWaterRadius;
        if (FindPosition(&back, nullptr)) return true;
      }
      if (hasScript) {
        kernel::cl_String ignored;
        if (RunPositionScript(*info, dynasty, position, turn, ignored) != 2) return true;
      }
      return false;
    };
    if (rejected()) continue;
    rotation = turn;
    return true;
  }
  reason = kOnlyAtWaterside;
  return false;
}

// 0: no script, no function, a failed start or a script error; 1: a text (in `answer`);
// 2: any other result.
int cl_OrvelWorld::RunPositionScript(t_BuildingInfo const& info, cl_Dynasty* dynasty,
                                     cl_Vector3 const& position, cl_Vector3 const& rotation,
                                     kernel::cl_String& answer) {
  if (info.script.IsEmpty()) return 0;
  char const* file = info.script.GetBuffer();
  // A prototype's script is read from the scripts folder only.
  if (!cl_ScriptCallEvent::IsScriptName(info.script)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@SCRIPT building prototype %d: the script %s leaves the scripts folder", info.id, file);
    return 0;
  }
  shellkit::cl_LuaScriptMgr* scripts = Scripts();
  if (!scripts || !scripts->FunctionExists(file, "CheckPosition")) return 0;
  int const area = GetTerrainID();
  cl_SmartPointer<playcore::cl_AliasDataHolder> aliases = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<playcore::cl_Position> at = PositionAt(position, area);
  cl_SmartPointer<playcore::cl_Position> entry =
      PositionAt(position + Turned(info.entry, rotation), area);
  aliases->AddAlias("Position", at, false);
  aliases->AddAlias("PositionEntry", entry, false);
  if (dynasty) aliases->AddAlias("Dynasty", DynastyObject(dynasty), false);
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(this, aliases, nullptr);
  static std::vector<services::cl_Variant> const kNone;
  cl_SmartPointer<shellkit::cl_LuaScript> run = scripts->StartScript(
      file, "CheckPosition", context, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, kNone);
  if (!run || run->GetError()) return 0;
  services::cl_Variant result;
  if (!run->GetReturnValue(result)) return 2;
  return result.GetString(answer) ? 1 : 2;
}

}  // namespace yarvo::orvelgameobjects
