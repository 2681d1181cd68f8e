// The main binding's functions for positions, movement and locators, avoidance, fights and
// battles, resources, carts and vehicles, squads and AI plans. Positions are made and read
// anywhere; everything that moves, reserves, fights, sows, drives or plans changes the world and
// runs only inside the simulation step. The "C" functions start a task and return at once; a task
// given the running script wakes it ("WaitForTask") when it ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ScriptTables.h"
#include "drawcore/Object3D.h"
#include "kernel/String.h"
#include "orvelgameobjects/AI.h"
#include "orvelgameobjects/AISquad.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/FightCtrl.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/Vehicle.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/AIPlanExecute.h"
#include "playcore/AITree.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Position.h"
#include "playcore/ScriptRunContext.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

using playcore::cl_Position;
using services::cl_Vector3;

// The roles of this unit.
st_AliasRole const kResourceRole{"Resource", &NarrowTo<cl_OrvelResource>};
st_AliasRole const kVehicleRole{"Vehicle", &NarrowTo<cl_Vehicle>};
st_AliasRole const kSquadRole{"Squad", &NarrowTo<cl_AISquad>};

// A script's names tried by one call at most: a script cannot stall the frame with a huge range.
constexpr int64_t kMaxLocatorNames = 1000;
// Every end of a distance that lies in a room adds this much: walking in and out takes time.
constexpr float kRoomDistance = 500.0f;

// The running script, when a task can wake it later: a scheduled script only.
shellkit::cl_LuaScript* WakeableScript(cl_Call& call) {
  shellkit::cl_LuaScript* script = call.GetScript();
  if (script && script->GetScheduleType() == shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED)
    return nullptr;
  return script;
}

// Hands back a new position at the vector and area: the alias holder owns it from now on.
void MovementScriptFunctionsHandBackPosition(cl_Call& call, int nameIndex, cl_Vector3 const& vector,
                                             int area) {
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  char const* name = call.GetAliasName(nameIndex);
  if (!holder || !name) return call.PushBool(false);
  cl_SmartPointer<cl_Position> position = new cl_Position(name);
  position->SetPosition(vector);
  position->SetMoveAreaID(area);
  holder->AddChild(*position);
  call.HandBack(nameIndex, position);
}

// An alias name resolved as the frame does (the empty name: the script's object); null for none
// and for an object that has left the world.
cl_RootRef* ResolveAlias(cl_Call& call, int index) {
  lua_State* state = call.GetState();
  if (index > call.GetArgCount() || lua_type(state, index) != LUA_TSTRING) return nullptr;
  char const* name = lua_tostring(state, index);
  cl_RootRef* found = nullptr;
  if (*name) {
    if (playcore::cl_AliasDataHolder* holder = call.GetDataHolder()) found = holder->GetAlias(name);
  } else {
    found = call.GetContextObject();
  }
  auto* simObject = yarvo::DynamicCast<playcore::cl_SimObject>(found);
  if (simObject && (simObject->IsDestroyed() || !simObject->GetWorld())) return nullptr;
  return found;
}

// A node's point: a position's vector, a sim object's position; false for anything else.
bool LocalPoint(kernel::cl_CoreNode* node, cl_Vector3& point) {
  if (auto* position = yarvo::DynamicCast<cl_Position>(node)) {
    point = position->GetPosition();
    return true;
  }
  if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node)) {
    point = object->GetPosition();
    return true;
  }
  return false;
}

// ---- positions

// GetPosition(alias Node, string ResultAlias)
void GetPosition(cl_Call& call) {
  auto* node = call.Get<kernel::cl_CoreNode>(1);
  if (auto* position = yarvo::DynamicCast<cl_Position>(node))
    return MovementScriptFunctionsHandBackPosition(call, 2, position->GetPosition(),
                                                   position->GetMoveAreaID());
  if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node))
    return MovementScriptFunctionsHandBackPosition(call, 2, object->GetPosition(),
                                                   object->GetMoveAreaID());
  if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(node)) {
    cl_Vector3 translation;
    model->GetPosition(translation);
    return MovementScriptFunctionsHandBackPosition(call, 2, translation, -1);
  }
  call.PushBool(false);
}

// PositionGetVector(alias Position): x, y, z.
void PositionGetVector(cl_Call& call) {
  cl_Vector3 const& v = call.Get<cl_Position>(1)->GetPosition();
  call.PushNumber(v.x);
  call.PushNumber(v.y);
  call.PushNumber(v.z);
}

// PositionSetVector(alias Position, [float X], [float Y], [float Z]): a coordinate without a
// number stays.
void PositionSetVector(cl_Call& call) {
  auto* position = call.Get<cl_Position>(1);
  cl_Vector3 v = position->GetPosition();
  v.x = call.GetFloat(2, v.x);
  v.y = call.GetFloat(3, v.y);
  v.z = call.GetFloat(4, v.z);
  position->SetPosition(v);
  call.PushBool(true);
}

// PositionModify(alias Position, float DX, float DY, float DZ)
void PositionModify(cl_Call& call) {
  auto* position = call.Get<cl_Position>(1);
  position->SetPosition(position->GetPosition() +
                        cl_Vector3(call.GetFloat(2), call.GetFloat(3), call.GetFloat(4)));
  call.PushBool(true);
}

// PositionMove(alias Position, float Distance, alias Node Target, float Angle): along the
// horizontal direction towards the target, turned by Angle. Whether it moved (a target on the
// spot gives no direction).
void PositionMove(cl_Call& call) {
  auto* position = call.Get<cl_Position>(1);
  cl_Vector3 target;
  if (!LocalPoint(call.Get<kernel::cl_CoreNode>(3), target)) return call.PushBool(false);
  cl_Vector3 direction = target - position->GetPosition();
  direction.y = 0.0f;
  if (!direction.Normalize(call.GetFloat(2))) return call.PushBool(false);
  direction.RotateY(call.GetFloat(4));
  position->SetPosition(position->GetPosition() + direction);
  call.PushBool(true);
}

void PositionGetArea(cl_Call& call) { call.PushNumber(call.Get<cl_Position>(1)->GetMoveAreaID()); }

void PositionSetArea(cl_Call& call) {
  call.Get<cl_Position>(1)->SetMoveAreaID(call.GetInt(2));
  call.PushBool(true);
}

void PositionGetRotation(cl_Call& call) {
  call.PushNumber(call.Get<cl_Position>(1)->GetRotation().y);
}

// SetPosition(alias Node, number X, number Y, number Z): a position's vector, a sim object's
// place or a 3D object's translation; true for any node.
void SetPosition(cl_Call& call) {
  auto* node = call.Get<kernel::cl_CoreNode>(1);
  cl_Vector3 const v(static_cast<float>(call.GetNumber(2)), static_cast<float>(call.GetNumber(3)),
                     static_cast<float>(call.GetNumber(4)));
  if (auto* position = yarvo::DynamicCast<cl_Position>(node))
    position->SetPosition(v);
  else if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(node))
    object->SetPosition(v);
  else if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(node))
    model->SetPosition(v);
  call.PushBool(true);
}

// GetPositionXYZ(alias Node): in the coordinates of the object it lies in.
void GetPositionXYZ(cl_Call& call) {
  auto* node = call.Get<kernel::cl_CoreNode>(1);
  cl_OrvelWorld* world = call.GetWorld();
  cl_Vector3 v;
  if (!world || !LocalPoint(node, v)) return;
  world->GetPosition(node, v);
  call.PushNumber(v.x);
  call.PushNumber(v.y);
  call.PushNumber(v.z);
}

// GetWorldPositionXYZ(alias Node): in world coordinates.
void GetWorldPositionXYZ(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_Vector3 local;
  cl_Vector3 v;
  playcore::cl_SimObject* area =
      world ? world->GetPosition(call.Get<kernel::cl_CoreNode>(1), local) : nullptr;
  if (!area || !world->GetWorldPos(local, area, v)) return;
  call.PushNumber(v.x);
  call.PushNumber(v.y);
  call.PushNumber(v.z);
}

void ObjectGetRotationY(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_Vector3 rotation;
  if (world && world->GetRotation(call.Get<kernel::cl_CoreNode>(1), rotation))
    call.PushNumber(rotation.y);
}

// GetRotation(alias Node A, alias Node B): the heading from A to B.
void GetRotation(cl_Call& call) {
  cl_Vector3 a;
  cl_Vector3 b;
  if (!LocalPoint(call.Get<kernel::cl_CoreNode>(1), a) ||
      !LocalPoint(call.Get<kernel::cl_CoreNode>(2), b))
    return;
  call.PushNumber((b - a).GetEulerAngleY());
}

// The unit vector from argument 1 to argument 2, each a sim object or a position.
bool Direction(cl_Call& call, cl_Vector3& direction) {
  cl_Vector3 from;
  cl_Vector3 to;
  if (!LocalPoint(call.Get<kernel::cl_CoreNode>(1), from) ||
      !LocalPoint(call.Get<kernel::cl_CoreNode>(2), to))
    return false;
  direction = to - from;
  direction.Normalize(1.0f);
  return true;
}

void GetDirectionTo(cl_Call& call) {
  cl_Vector3 d;
  if (!Direction(call, d)) return call.PushFailure();
  call.PushNumber(d.x);
  call.PushNumber(d.y);
  call.PushNumber(d.z);
}

void GetRotationTo(cl_Call& call) {
  cl_Vector3 d;
  if (!Direction(call, d)) return call.PushFailure();
  float pitch = 0.0f, heading = 0.0f, roll = 0.0f;
  d.GetEulerAngles(pitch, heading, roll);
  call.PushNumber(pitch);
  call.PushNumber(heading);
  call.PushNumber(roll);
}

// GetDistance(alias Node A, alias Node B): in world coordinates, plus 500 for each end in a room.
// Two points of one area are measured in its own coordinates, where a room keeps their spacing.
void GetDistance(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  kernel::cl_CoreNode* nodes[2] = {call.Get<kernel::cl_CoreNode>(1),
                                   call.Get<kernel::cl_CoreNode>(2)};
  cl_Vector3 local[2];
  playcore::cl_SimObject* area[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (!world || !LocalPoint(nodes[i], local[i])) return call.PushFailure();
    area[i] = world->GetPosition(nodes[i], local[i]);
  }
  float distance = 0.0f;
  if (area[0] == area[1]) {
    distance = (local[1] - local[0]).Scalar();
  } else {
    cl_Vector3 at[2];
    for (int i = 0; i < 2; ++i)
      if (!world->GetWorldPos(local[i], area[i], at[i])) return call.PushFailure();
    distance = (at[1] - at[0]).Scalar();
  }
  for (playcore::cl_SimObject* end : area)
    if (yarvo::DynamicCast<cl_Room>(static_cast<cl_RootRef*>(end))) distance += kRoomDistance;
  call.PushNumber(distance);
}

void IsInLoadingRange(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  call.PushBool(world && world->CheckLoadingDistance(call.Get<cl_OrvelObject>(1),
                                                     call.Get<cl_OrvelObject>(2)));
}

// GetPositionOfSubobject(alias Object, string Subobject, string ResultAlias)
void GetPositionOfSubobject(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  drawcore::i_Object3D* model = object->GetModel();
  drawcore::i_Object3D* part = model ? model->FindChild(call.GetString(2)) : nullptr;
  if (!part) return call.PushBool(false);
  cl_Vector3 at;
  part->GetWorldPosition(at);
  MovementScriptFunctionsHandBackPosition(call, 3, at, object->GetMoveAreaID());
}

// GetFleePosition(alias Mover, alias SimObject From, float Distance, string ResultAlias)
void GetFleePosition(cl_Call& call) {
  auto* from = call.Get<playcore::cl_SimObject>(2);
  cl_Vector3 const at =
      call.Get<cl_MovingSimObject>(1)->GetRunawayPosition(from, call.GetFloat(3), 180.0f, true);
  MovementScriptFunctionsHandBackPosition(call, 4, at, from->GetMoveAreaID());
}

// GetEvadePosition(alias Mover, float Distance, string ResultAlias)
void GetEvadePosition(cl_Call& call) {
  auto* mover = call.Get<cl_MovingSimObject>(1);
  MovementScriptFunctionsHandBackPosition(call, 3, mover->GetEvadePosition(call.GetFloat(2)),
                                          mover->GetMoveAreaID());
}

// GetOutdoorMovePosition([alias Mover], alias Object Target, string ResultAlias), or
// (alias Object Target, string ResultAlias): where the mover should go to reach the target.
void GetOutdoorMovePosition(cl_Call& call) {
  auto* first = call.Get<cl_OrvelObject>(1);
  auto* second = call.Get<cl_OrvelObject>(2);
  auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(first);
  cl_OrvelObject* target = second;
  int nameIndex = 3;
  if (!second) {
    if (mover) return call.PushBool(false);
    target = first;
    nameIndex = 2;
  } else if (yarvo::DynamicCast<cl_Sim>(second)) {
    call.Report("sim is not allowed as param 2");
    return call.PushBool(false);
  }
  cl_Position at;
  target->GetMoveToPosition(mover, at);
  MovementScriptFunctionsHandBackPosition(call, nameIndex, at.GetPosition(), at.GetMoveAreaID());
}

// ---- moving

// CMoveTo / CMoveToWeak(alias Mover, alias Node Target, [int Speed = 1], [string TaskName],
// [float Range = 0], bool Wait): the weak move gives way to others while it moves.
template <bool Weak>
void MoveTo(cl_Call& call) {
  char const* task = call.GetString(4, "");
  shellkit::cl_LuaScript* script = call.GetBool(6, Weak) ? WakeableScript(call) : nullptr;
  call.PushBool(call.Get<cl_MovingSimObject>(1)->MoveTo(
      script, call.GetMeasure(), call.Get<kernel::cl_CoreNode>(2),
      en_SimMoveSpeed(call.GetInt(3, EN_SIMMOVESPEED_WALK)), *task ? task : nullptr, false,
      call.GetFloat(5, 0.0f), nullptr, false, Weak));
}

// CFollow(alias Mover, alias Node Target, [int Speed = 1], [string TaskName], [float Range = 0],
// [bool Flag = false], [bool Wait = true]): a move task that follows the target and keeps
// within the range.
void CFollow(cl_Call& call) {
  char const* task = call.GetString(4, "");
  shellkit::cl_LuaScript* script = call.GetBool(7, true) ? WakeableScript(call) : nullptr;
  call.PushBool(call.Get<cl_MovingSimObject>(1)->MoveTo(
      script, call.GetMeasure(), call.Get<kernel::cl_CoreNode>(2),
      en_SimMoveSpeed(call.GetInt(3, EN_SIMMOVESPEED_WALK)), *task ? task : nullptr, true,
      call.GetFloat(5, 0.0f), nullptr, call.GetBool(6, false), false));
}

// StopFollow(alias Sim): pushes nothing.
void StopFollow(cl_Call& call) { call.Get<cl_Sim>(1)->StopFollowing(nullptr); }

// CStroll(alias Mover, float Radius, float Duration, [string TaskName])
void CStroll(cl_Call& call) {
  char const* task = call.GetString(4, "");
  call.PushBool(call.Get<cl_MovingSimObject>(1)->Stroll(
      WakeableScript(call), call.GetFloat(2), call.GetFloat(3), *task ? task : nullptr, nullptr));
}

// CExitCurrentBuilding(alias Sim, [string TaskName]): a weak walk to the building's door.
void CExitCurrentBuilding(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  cl_Building* building = sim->GetBuilding();
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!building || !holder) return call.PushBool(false);
  cl_SmartPointer<cl_Position> door = new cl_Position("ExitCurrentBuilding");
  building->GetMoveToPosition(sim, *door);
  holder->AddChild(*door);
  char const* task = call.GetString(2, "");
  call.PushBool(sim->MoveTo(WakeableScript(call), call.GetMeasure(), door, EN_SIMMOVESPEED_WALK,
                            *task ? task : nullptr, false, 0.0f, nullptr, false, true));
}

void MoveStop(cl_Call& call) {
  cl_MovementCtrl* control = call.Get<cl_MovingSimObject>(1)->GetMoveCtrl();
  call.PushBool(control && (control->Stop(false), true));
}

void MoveSetActivity(cl_Call& call) {
  cl_MovementCtrl* control = call.Get<cl_MovingSimObject>(1)->GetMoveCtrl();
  if (!control) return call.PushFailure();
  call.PushNumber(control->SetActivity(kernel::cl_String(call.GetString(2, ""))));
}

// MoveSetStance / CUseLocator(alias Mover, [int Stance = 0])
void MoveSetStance(cl_Call& call) {
  cl_MovementCtrl* control = call.Get<cl_MovingSimObject>(1)->GetMoveCtrl();
  if (!control) return call.PushFailure();
  call.PushNumber(control->SetSimStance(en_SimStance(call.GetInt(2, 0))));
}

void MoveGetStance(cl_Call& call) {
  cl_MovementCtrl* control = call.Get<cl_MovingSimObject>(1)->GetMoveCtrl();
  call.PushNumber(control ? control->GetSimStance() : -1);
}

void MoveGetPrefPattern(cl_Call& call) {
  auto* mover = call.Get<cl_MovingSimObject>(1);
  cl_MovementCtrl* control = mover->GetMoveCtrl();
  call.PushNumber(control ? control->GetPrefPatternID(mover->GetMoveAreaID()) : -1);
}

void AlignTo(cl_Call& call) {
  call.PushBool(call.Get<cl_MovingSimObject>(1)->AlignTo(call.Get<cl_OrvelObject>(2)));
}

void AlignToNearest(cl_Call& call) {
  call.Get<cl_Sim>(1)->AlignToNearest();
  call.PushBool(true);
}

// ---- locators

// GetLocatorByName(alias Building, string Name, string ResultAlias, [bool Quiet = false])
void GetLocatorByName(cl_Call& call) {
  auto* building = call.Get<cl_Building>(1);
  char const* name = call.GetString(2);
  cl_Position* locator = building->GetLocator(name);
  if (!locator) {
    if (!call.GetBool(4, false)) {
      services::cl_LogSystem::GetInstance()->LogError("#E Locator not found %s, %s, %s",
                                                      building->GetName(), name, call.GetString(3));
    }
    return call.PushBool(false);
  }
  call.HandBack(3, locator);
}

// GetFreeLocatorByName(alias Building, string Name, int First, int Last, string ResultAlias,
// [bool Quiet = false]): the first free of Name + First .. Name + Last (First -1: Name itself;
// First above Last: First only). A miss is logged once per building and locator.
void GetFreeLocatorByName(cl_Call& call) {
  auto* building = call.Get<cl_Building>(1);
  char const* name = call.GetString(2);
  int const first = call.GetInt(3);
  int const last = call.GetInt(4);
  if (first != -1 && first <= last &&
      static_cast<int64_t>(last) - static_cast<int64_t>(first) >= kMaxLocatorNames) {
    call.Report("%d to %d names more than %d locators", first, last,
                static_cast<int>(kMaxLocatorNames));
    return call.PushBool(false);
  }
  if (cl_Position* locator = building->GetFreeLocatorByName(name, first, last))
    return static_cast<void>(call.HandBack(5, locator));
  if (!call.GetBool(6, false)) {
    static std::set<std::string> reported;
    char const* buildingName = building->GetName();
    std::string key = std::string(buildingName ? buildingName : "") + "_" + name;
    if (reported.insert(std::move(key)).second) {
      services::cl_LogSystem::GetInstance()->LogWarning(
          "@CMF Building locator not found. Building: %s /  Locator: %s", buildingName, name);
    }
  }
  call.PushBool(false);
}

// LocatorStatus(alias Building, string Name): 1 free, 0 reserved.
void LocatorStatus(cl_Call& call) {
  cl_Position* locator = call.Get<cl_Building>(1)->GetLocator(call.GetString(2));
  if (!locator) return call.PushFailure();
  call.PushNumber(locator->BlockedFrom() < 1 ? 1 : 0);
}

void IsLocatorFree(cl_Call& call) {
  call.PushBool(call.Get<cl_Building>(1)->IsLocatorFree(call.GetString(2)));
}

// BlockLocator(alias Mover, alias Position): reserved for the mover under the running measure,
// whose end frees it.
void BlockLocator(cl_Call& call) {
  call.PushBool(
      call.Get<cl_MovingSimObject>(1)->BlockLocator(call.Get<cl_Position>(2), call.GetMeasure()));
}

// ReleaseLocator(alias Mover, [alias Position]): without a position every locator the mover
// holds under the running measure.
void ReleaseLocator(cl_Call& call) {
  call.PushBool(
      call.Get<cl_MovingSimObject>(1)->ReleaseLocator(call.Get<cl_Position>(2), call.GetMeasure()));
}

void LocatorGetBlocker(cl_Call& call) { call.PushNumber(call.Get<cl_Position>(1)->BlockedFrom()); }

// GetLocatorIndex(alias Position): the number after the name's last "_", else the name's.
void GetLocatorIndex(cl_Call& call) {
  char const* name = call.Get<cl_Position>(1)->GetName();
  if (!name) return call.PushFailure();
  char const* underscore = std::strrchr(name, '_');
  call.PushNumber(std::atoi(underscore ? underscore + 1 : name));
}

// ---- avoidance

void SetAvoidanceRange(cl_Call& call) {
  call.Get<cl_MovingSimObject>(1)->SetAvoidanceRange(call.GetFloat(2));
}
void SetActiveAvoidance(cl_Call& call) {
  call.Get<cl_MovingSimObject>(1)->SetActiveAvoidance(call.GetBool(2));
}
void SetPassiveAvoidance(cl_Call& call) {
  call.Get<cl_MovingSimObject>(1)->SetPassiveAvoidance(call.GetBool(2));
}
void GetRadius(cl_Call& call) { call.PushNumber(call.Get<cl_MovingSimObject>(1)->GetRadius()); }

// SetAvoidanceGroup(alias Mover, ...): every argument that names a mover; the first leads.
void SetAvoidanceGroup(cl_Call& call) {
  std::vector<cl_MovingSimObject*> members;
  for (int i = 1; i <= call.GetArgCount(); ++i) {
    if (auto* mover = yarvo::DynamicCast<cl_MovingSimObject>(ResolveAlias(call, i)))
      members.push_back(mover);
  }
  if (members.size() < 2) return call.PushBool(false);
  members.front()->SetAvoidanceGroup(members);
  call.PushBool(true);
}

void ReleaseAvoidanceGroup(cl_Call& call) { call.Get<cl_Sim>(1)->ReleaseAvoidanceGroup(); }

// ---- fights and battles

// CFight(alias Object, alias Object Target, [string Style], [string TaskName]): "slug" in any
// case fights with the slug style; a running "Fight" task is reused.
void CFight(cl_Call& call) {
  char const* task = call.GetString(4, "");
  call.PushBool(
      call.Get<cl_OrvelObject>(1)->Fight(WakeableScript(call), call.Get<cl_OrvelObject>(2),
                                         call.GetString(3, ""), *task ? task : nullptr, nullptr));
}

// BattleJoin(alias Object, alias Object Enemy, bool Attacker, [bool Flag = false]): the battle's
// number, -1 when refused.
void BattleJoin(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  if (auto* ship = yarvo::DynamicCast<cl_Ship>(object)) ship->StopFightPlayerControlled();
  call.PushNumber(
      object->BattleJoin(call.Get<cl_OrvelObject>(2), !call.GetBool(3), call.GetBool(4, false)));
}

void BattleLeave(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  bool const left = object->BattleLeave();
  if (left) object->SetBattleID(-1);
  call.PushBool(left);
}

void BattleIsFighting(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->BattleIsFighting());
}
void BattleWeaponPresent(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->BattleWeaponPresent());
}
void BattleWeaponStore(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->BattleWeaponStore());
}

// BattleGetNextEnemy(alias Object, alias Object Other, string ResultAlias)
void BattleGetNextEnemy(cl_Call& call) {
  int const battle = call.Get<cl_OrvelObject>(2)->GetBattleID();
  call.HandBack(3, call.Get<cl_OrvelObject>(1)->BattleGetNextEnemy(battle));
}

void BattleGetWeaponName(cl_Call& call) {
  cl_FightCtrl* fight = call.Get<cl_OrvelObject>(1)->GetFightCtrl();
  char const* name = fight ? fight->GetSelectedWeapon()->m_Model.GetBuffer() : nullptr;
  call.PushString(name && *name ? name : "(null)");
}

// BattleFlee(alias Object, [alias SimObject From], [float Distance = 0])
void BattleFlee(cl_Call& call) {
  cl_FightCtrl* fight = call.Get<cl_OrvelObject>(1)->GetFightCtrl();
  call.PushBool(fight && fight->Flee(call.Get<playcore::cl_SimObject>(2), call.GetFloat(3, 0.0f)));
}

// ---- resources

void FindResourceProto(cl_Call& call) {
  call.PushNumber(cl_OrvelResource::FindResourceProtoByItemID(call.GetID(1)));
}

// ResourceFind(alias Object, item Item, string ResultAlias, [bool AllowChange = false]): the
// amount the dynasty's search reports for the resource it hands back.
void ResourceFind(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  cl_Dynasty* dynasty = object->GetDynasty();
  cl_Vector3 at;
  if (!dynasty || !object->GetWorldPosition(at)) return call.PushFailure();
  int count = 0;
  cl_OrvelResource* resource = dynasty->ResourceFind(at, call.GetID(2), call.GetBool(4), count);
  if (!resource || !call.StoreAlias(3, resource)) return call.PushFailure();
  call.PushNumber(count);
}

void ResourceGetLevel(cl_Call& call) {
  call.PushNumber(call.Get<cl_OrvelResource>(1)->GetLevel() + 1);
}
void ResourceGetEntry(cl_Call& call) {
  call.PushNumber(call.Get<cl_OrvelResource>(1)->FindType(call.GetID(2)));
}
void ResourceGetItemId(cl_Call& call) {
  call.PushNumber(call.Get<cl_OrvelResource>(1)->GetItemID());
}
void ResourceGetScriptFunc(cl_Call& call) {
  char const* function = call.Get<cl_OrvelResource>(1)->GetScriptFunction();
  if (function)
    call.PushString(function);
  else
    call.PushNil();
}
void ResourceGetMeasureID(cl_Call& call) {
  call.PushNumber(call.Get<cl_OrvelResource>(1)->GetCanChange());
}
void ResourceCanBeChanged(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelResource>(1)->CanBeChanged());
}
void ResourceSow(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelResource>(1)->SetType(call.GetInt(2)));
}
void ResourceGetTypeCount(cl_Call& call) {
  call.PushNumber(call.Get<cl_OrvelResource>(1)->GetTypeCount());
}
void ResourceGetTypeItem(cl_Call& call) {
  auto* resource = call.Get<cl_OrvelResource>(1);
  int const index = call.GetInt(2);
  if (index < 0 || index >= resource->GetTypeCount()) return call.PushFailure();
  call.PushNumber(resource->GetTypeItem(index));
}

// ---- carts and escorts

void CartGetType(cl_Call& call) { call.PushNumber(call.Get<cl_Cart>(1)->GetCartType()); }
void CartGetOperator(cl_Call& call) { call.HandBack(2, call.Get<cl_Cart>(1)->GetOperator()); }
void CartGetEscortCount(cl_Call& call) { call.PushNumber(call.Get<cl_Cart>(1)->GetEscortSize()); }

// CartCreateEscort(alias Cart): whether at least one escort was made.
void CartCreateEscort(cl_Call& call) {
  auto* cart = call.Get<cl_Cart>(1);
  size_t const before = cart->GetEscortIDs().size();
  cart->CreateEscort();
  call.PushBool(cart->GetEscortIDs().size() > before);
}

void CartRemoveEscort(cl_Call& call) { call.PushBool(call.Get<cl_Cart>(1)->RemoveEscort()); }

// CartCheckEscort(alias Cart, [string ResultAlias]): the dead leave the escort; the last living
// one is handed back when a name is given.
void CartCheckEscort(cl_Call& call) {
  cl_Sim* last = call.Get<cl_Cart>(1)->CheckEscort();
  if (last && call.Has(2)) call.StoreAlias(2, last);
  call.PushBool(true);
}

void CartCheckFighting(cl_Call& call) { call.PushBool(call.Get<cl_Cart>(1)->CheckFighting()); }

// ---- vehicles

void GetVehicle(cl_Call& call) { call.HandBack(2, call.Get<cl_MovingSimObject>(1)->GetVehicle()); }

// EnterVehicle(alias Sim, alias Vehicle): only a vehicle without a driver takes one.
void EnterVehicle(cl_Call& call) {
  auto* vehicle = call.Get<cl_Vehicle>(2);
  if (vehicle->GetOperator()) return call.PushBool(false);
  call.PushBool(call.Get<cl_Sim>(1)->EnterVehicle(vehicle));
}

void ExitCurrentVehicle(cl_Call& call) {
  cl_Sim* driver = call.Get<cl_Vehicle>(1)->GetOperator();
  call.PushBool(driver && driver->ExitCurrentVehicle());
}

void VehicleChangeModel(cl_Call& call) {
  call.PushBool(call.Get<cl_Vehicle>(1)->ChangeModel(kernel::cl_String(call.GetString(2))));
}

void VehicleGetModelName(cl_Call& call) {
  char const* name = call.Get<cl_Vehicle>(1)->GetModelName().GetBuffer();
  call.PushString(name ? name : "");
}

// ---- squads

// SquadCreate(alias Object Leader, measure M, [alias Node Destination], [string LeaderBehaviour =
// "SquadWaitLeader"], [string MemberBehaviour = "SquadWaitMember"])
void SquadCreate(cl_Call& call) {
  int const measure = call.GetID(2);
  if (measure == -1) return call.PushBool(false);
  call.PushBool(call.Get<cl_OrvelObject>(1)->SquadCreate(
                    measure, call.Get<kernel::cl_CoreNode>(3), call.GetString(4, "SquadWaitLeader"),
                    call.GetString(5, "SquadWaitMember")) != nullptr);
}

void SquadDestroy(cl_Call& call) {
  call.Get<cl_AISquad>(1)->Shutdown();
  call.PushBool(true);
}

void SquadGet(cl_Call& call) { call.HandBack(2, call.Get<cl_OrvelObject>(1)->SquadGet()); }

// SimFindSquad(alias Sim, string ResultAlias): the place the sim would take in its dynasty's
// squad that wants it.
void SimFindSquad(cl_Call& call) {
  auto* sim = call.Get<cl_Sim>(1);
  cl_Dynasty* dynasty = sim->GetDynasty();
  cl_AISquad* squad = dynasty ? dynasty->GetSquad(sim) : nullptr;
  if (!squad || !call.StoreAlias(2, squad)) return call.PushFailure();
  call.PushNumber(squad->IsNeeded(sim));
}

// DynastyFindSquad(alias Dynasty, string ResultAlias): the first vacant place.
void DynastyFindSquad(cl_Call& call) {
  cl_AISquad* squad = call.Get<cl_Dynasty>(1)->GetSquad(nullptr);
  if (!squad || !call.StoreAlias(2, squad)) return call.PushFailure();
  call.PushNumber(squad->GetVacantPlace());
}

// CityFindSquad(alias Settlement, [alias Sim], string ResultAlias)
void CityFindSquad(cl_Call& call) {
  cl_AISquad* squad = call.Get<cl_Settlement>(1)->GetSquad(call.Get<cl_Sim>(2));
  if (!squad || !call.StoreAlias(3, squad)) return call.PushFailure();
  call.PushNumber(squad->GetVacantPlace());
}

// SquadAddRandom(alias Squad, int Place, int Profession): place 0 of a led squad ends the squad,
// which answers false and is touched no more.
void SquadAddRandom(cl_Call& call) {
  int const place = call.GetInt(2);
  int const profession = call.GetInt(3);
  if (profession == 0 || place == -1) return call.PushBool(false);
  call.PushBool(call.Get<cl_AISquad>(1)->AddRandomMember(place, profession));
}

void SquadAddMember(cl_Call& call) {
  call.Get<cl_AISquad>(1)->AddMember(call.GetInt(2), call.Get<cl_Sim>(3));
  call.PushBool(true);
}

// SquadRemoveMember(alias Object, [bool Keep = false]): the leader without Keep ends the squad.
void SquadRemoveMember(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  cl_SmartPointer<cl_AISquad> const squad = object->SquadGet();
  if (!squad) return call.PushBool(false);
  squad->RemoveMember(object, call.GetBool(2, false));
  call.PushBool(true);
}

void SquadGetMemberCount(cl_Call& call) {
  call.PushNumber(call.Get<cl_AISquad>(1)->GetMemberCount(call.GetBool(2, false)));
}
void SquadGetVacantPlace(cl_Call& call) {
  call.PushNumber(call.Get<cl_AISquad>(1)->GetVacantPlace());
}
void SquadIsNeeded(cl_Call& call) {
  call.PushNumber(call.Get<cl_AISquad>(1)->IsNeeded(call.Get<cl_Sim>(2)));
}
void SquadGetProfession(cl_Call& call) {
  call.PushNumber(call.Get<cl_AISquad>(1)->GetProfession(call.GetInt(2)));
}
void SquadIsReady(cl_Call& call) { call.PushBool(call.Get<cl_AISquad>(1)->IsReady()); }
// SquadSetReady(alias Squad, int Place, bool Ready): an unknown place changes nothing.
void SquadSetReady(cl_Call& call) {
  call.Get<cl_AISquad>(1)->SetMemberReady(call.GetInt(2), call.GetBool(3));
}
void SquadGetState(cl_Call& call) { call.PushNumber(call.Get<cl_AISquad>(1)->GetState()); }
void SquadGetLeader(cl_Call& call) { call.HandBack(2, call.Get<cl_AISquad>(1)->GetLeader()); }
void SquadGetLeaderId(cl_Call& call) { call.PushNumber(call.Get<cl_AISquad>(1)->GetLeaderID()); }
void SquadGetMember(cl_Call& call) {
  call.HandBack(3, call.Get<cl_AISquad>(1)->GetMember(call.GetInt(2)));
}
void SquadMemberExists(cl_Call& call) {
  call.PushBool(call.Get<cl_AISquad>(1)->GetMember(call.GetInt(2)) != nullptr);
}
void SquadGetMeetingPlace(cl_Call& call) {
  call.HandBack(2, call.Get<cl_AISquad>(1)->GetMeetingPlace());
}
void SquadSetMeetingPlace(cl_Call& call) {
  call.Get<cl_AISquad>(1)->SetMeetingPlace(call.Get<cl_Position>(2));
  call.PushBool(true);
}

// ---- AI

// AIFindGoodClass(alias Object): what a computer dynasty's AI would add; -1 for other objects.
void AIFindGoodClass(cl_Call& call) {
  cl_Dynasty* dynasty = call.Get<cl_OrvelObject>(1)->GetDynasty();
  if (!dynasty || !dynasty->IsComputer()) return call.PushFailure();
  call.PushNumber(dynasty->GetAI()->FindGoodClass());
}

// AICheckWorkingPlace(alias Settlement, int Type, int Count): missing workshops are handed to
// shadow dynasties or built, drawn with the world's generator.
void AICheckWorkingPlace(cl_Call& call) {
  auto* settlement = call.Get<cl_Settlement>(1);
  cl_WorldPrepare preparer;
  preparer.Init(yarvo::DynamicCast<cl_OrvelWorld>(settlement->GetWorld()));
  call.PushBool(preparer.AICheckWorkingPlace(settlement, call.GetInt(2), call.GetInt(3)));
}

// AIExecutePlan(alias SimObject, string PlanName, [string Key, value] ...): the named planning
// tree runs once for the object with the pairs as its data (a number; an alias of the calling
// script; a string; a boolean as 1.0 or 0.0); reading stops at the first position without a key.
void AIExecutePlan(cl_Call& call) {
  auto* object = call.Get<playcore::cl_SimObject>(1);
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld());
  auto* ai = world ? yarvo::DynamicCast<cl_AI>(static_cast<cl_RootRef*>(world->GetAI())) : nullptr;
  cl_SmartPointer<playcore::cl_AITree> const tree =
      ai ? ai->GetPlanningTree(kernel::cl_String(call.GetString(2))) : nullptr;
  if (!tree) return call.PushBool(false);
  cl_SmartPointer<playcore::cl_AliasDataHolder> holder = new playcore::cl_AliasDataHolder();
  cl_SmartPointer<playcore::cl_ScriptRunContext> context =
      new playcore::cl_ScriptRunContext(object, holder, nullptr);
  cl_SmartPointer<playcore::cl_AIPlanExecute> record = new playcore::cl_AIPlanExecute();
  record->Reset(world, context);
  lua_State* state = call.GetState();
  playcore::cl_AliasDataHolder* callers = call.GetDataHolder();
  for (int key = 3; key + 1 <= call.GetArgCount() && lua_type(state, key) == LUA_TSTRING;
       key += 2) {
    char const* name = lua_tostring(state, key);
    int const value = key + 1;
    int const type = lua_type(state, value);
    if (type == LUA_TNUMBER) {
      holder->SetDataFloat(name, static_cast<float>(lua_tonumber(state, value)));
    } else if (type == LUA_TSTRING) {
      char const* text = lua_tostring(state, value);
      kernel::cl_Serializeable* aliased =
          callers && *text ? yarvo::DynamicCast<kernel::cl_Serializeable>(callers->GetAlias(text))
                           : nullptr;
      if (aliased)
        holder->AddAlias(name, aliased, false);
      else
        holder->SetDataString(name, text);
    } else if (type == LUA_TBOOLEAN) {
      holder->SetDataFloat(name, lua_toboolean(state, value) ? 1.0f : 0.0f);
    } else {
      break;
    }
  }
  call.PushBool(tree->FindPlanRecursive(*record, nullptr, nullptr));
}

// Rows by the Parts' tables. Positions are made and read anywhere; the rest changes the world.
constexpr st_Arg kMoverArg = Alias(kMover);
constexpr st_Arg kPositionArg = Alias(kPosition);
constexpr st_Arg kResource = Alias(kResourceRole);
constexpr st_Arg kVehicle = Alias(kVehicleRole);
constexpr st_Arg kSquad = Alias(kSquadRole);
constexpr st_Arg kItem = Name(kItemName);

constexpr st_Function kMovementScriptFunctionsFunctions[] = {
    // positions
    {"GetPosition", EN_RUN_READER, {Alias(kNode), kString}, {kFalse}, GetPosition},
    {"PositionGetVector", EN_RUN_READER, {kPositionArg}, {}, PositionGetVector},
    {"PositionSetVector",
     EN_RUN_READER,
     {kPositionArg, kOptFloat, kOptFloat, kOptFloat},
     {kFalse},
     PositionSetVector},
    {"PositionModify",
     EN_RUN_READER,
     {kPositionArg, kFloat, kFloat, kFloat},
     {kFalse},
     PositionModify},
    {"PositionMove",
     EN_RUN_READER,
     {kPositionArg, kFloat, Alias(kNode), kFloat},
     {kFalse},
     PositionMove},
    {"PositionGetArea", EN_RUN_READER, {kPositionArg}, {Number(-1)}, PositionGetArea},
    {"PositionSetArea", EN_RUN_READER, {kPositionArg, kInt}, {kFalse}, PositionSetArea},
    {"PositionGetRotation", EN_RUN_READER, {kPositionArg}, {}, PositionGetRotation},
    {"SetPosition", EN_RUN_WORLD, {Alias(kNode), kNumber, kNumber, kNumber}, {kFalse}, SetPosition},
    {"GetPositionXYZ", EN_RUN_READER, {Alias(kNode)}, {}, GetPositionXYZ},
    {"GetWorldPositionXYZ", EN_RUN_READER, {Alias(kNode)}, {}, GetWorldPositionXYZ},
    {"ObjectGetRotationY", EN_RUN_READER, {Alias(kNode)}, {}, ObjectGetRotationY},
    {"GetRotation", EN_RUN_READER, {Alias(kNode), Alias(kNode)}, {}, GetRotation},
    {"GetDirectionTo", EN_RUN_READER, {Alias(kNode), Alias(kNode)}, {Number(0)}, GetDirectionTo},
    {"GetRotationTo", EN_RUN_READER, {Alias(kNode), Alias(kNode)}, {Number(0)}, GetRotationTo},
    {"GetDistance", EN_RUN_READER, {Alias(kNode), Alias(kNode)}, {Number(-1)}, GetDistance},
    {"IsInLoadingRange",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject)},
     {kFalse},
     IsInLoadingRange},
    {"GetPositionOfSubobject",
     EN_RUN_READER,
     {Alias(kObject), kString, kString},
     {kFalse},
     GetPositionOfSubobject},
    // The flight's fan is fixed; stepping aside draws from the world's generator.
    {"GetFleePosition",
     EN_RUN_READER,
     {kMoverArg, Alias(kSimObject), kFloat, kString},
     {kFalse},
     GetFleePosition},
    {"GetEvadePosition", EN_RUN_WORLD, {kMoverArg, kFloat, kString}, {kFalse}, GetEvadePosition},
    {"GetOutdoorMovePosition",
     EN_RUN_READER,
     {Alias(kObject), OptAlias(kObject), kOptString},
     {kFalse},
     GetOutdoorMovePosition},
    // moving
    {"CMoveTo",
     EN_RUN_WORLD,
     {kMoverArg, Alias(kNode), kOptInt, kOptString, kOptFloat, kBool},
     {kFalse},
     MoveTo<false>},
    {"CMoveToWeak",
     EN_RUN_WORLD,
     {kMoverArg, Alias(kNode), kOptInt, kOptString, kOptFloat, kOptBool},
     {kFalse},
     MoveTo<true>},
    {"CFollow",
     EN_RUN_WORLD,
     {kMoverArg, Alias(kNode), kOptInt, kOptString, kOptFloat, kOptBool, kOptBool},
     {kFalse},
     CFollow},
    {"StopFollow", EN_RUN_WORLD, {Alias(kSim)}, {}, StopFollow},
    {"CStroll", EN_RUN_WORLD, {kMoverArg, kFloat, kFloat, kOptString}, {kFalse}, CStroll},
    {"CExitCurrentBuilding",
     EN_RUN_WORLD,
     {Alias(kSim), kOptString},
     {kFalse},
     CExitCurrentBuilding},
    {"MoveStop", EN_RUN_WORLD, {kMoverArg}, {kFalse}, MoveStop},
    {"MoveSetActivity", EN_RUN_WORLD, {kMoverArg, kOptString}, {Number(0)}, MoveSetActivity},
    {"MoveSetStance", EN_RUN_WORLD, {kMoverArg, kOptInt}, {Number(0)}, MoveSetStance},
    {"MoveGetStance", EN_RUN_READER, {kMoverArg}, {Number(-1)}, MoveGetStance},
    {"MoveGetPrefPattern", EN_RUN_READER, {kMoverArg}, {Number(-1)}, MoveGetPrefPattern},
    {"AlignTo", EN_RUN_WORLD, {kMoverArg, OptAlias(kObject)}, {kFalse}, AlignTo},
    {"AlignToNearest", EN_RUN_WORLD, {Alias(kSim)}, {kFalse}, AlignToNearest},
    // locators
    {"GetLocatorByName",
     EN_RUN_READER,
     {Alias(kBuilding), kString, kString, kOptBool},
     {kFalse},
     GetLocatorByName},
    {"GetFreeLocatorByName",
     EN_RUN_READER,
     {Alias(kBuilding), kString, kInt, kInt, kString, kOptBool},
     {kFalse},
     GetFreeLocatorByName},
    {"LocatorStatus", EN_RUN_READER, {Alias(kBuilding), kString}, {Number(-1)}, LocatorStatus},
    {"IsLocatorFree", EN_RUN_READER, {Alias(kBuilding), kString}, {kFalse}, IsLocatorFree},
    {"BlockLocator", EN_RUN_WORLD, {kMoverArg, kPositionArg}, {kFalse}, BlockLocator},
    {"ReleaseLocator", EN_RUN_WORLD, {kMoverArg, OptAlias(kPosition)}, {kFalse}, ReleaseLocator},
    {"LocatorGetBlocker", EN_RUN_READER, {kPositionArg}, {Number(-1)}, LocatorGetBlocker},
    {"GetLocatorIndex", EN_RUN_READER, {kPositionArg}, {Number(-1)}, GetLocatorIndex},
    {"CUseLocator", EN_RUN_WORLD, {kMoverArg, kOptInt}, {Number(0)}, MoveSetStance},
    // avoidance
    {"SetAvoidanceRange", EN_RUN_WORLD, {kMoverArg, kFloat}, {}, SetAvoidanceRange},
    {"SetActiveAvoidance", EN_RUN_WORLD, {kMoverArg, kBool}, {}, SetActiveAvoidance},
    {"SetPassiveAvoidance", EN_RUN_WORLD, {kMoverArg, kBool}, {}, SetPassiveAvoidance},
    {"GetRadius", EN_RUN_READER, {kMoverArg}, {Number(-1)}, GetRadius},
    {"SetAvoidanceGroup", EN_RUN_WORLD, {kMoverArg, kRest}, {kFalse}, SetAvoidanceGroup},
    {"ReleaseAvoidanceGroup", EN_RUN_WORLD, {Alias(kSim)}, {}, ReleaseAvoidanceGroup},
    // fights and battles
    {"CFight",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kOptString, kOptString},
     {kFalse},
     CFight},
    {"BattleJoin",
     EN_RUN_WORLD,
     {Alias(kObject), Alias(kObject), kBool, kOptBool},
     {Number(-1)},
     BattleJoin},
    {"BattleLeave", EN_RUN_WORLD, {Alias(kObject)}, {kFalse}, BattleLeave},
    {"BattleIsFighting", EN_RUN_READER, {Alias(kObject)}, {kFalse}, BattleIsFighting},
    {"BattleWeaponPresent", EN_RUN_WORLD, {Alias(kObject)}, {kFalse}, BattleWeaponPresent},
    {"BattleWeaponStore", EN_RUN_WORLD, {Alias(kObject)}, {kFalse}, BattleWeaponStore},
    {"BattleGetNextEnemy",
     EN_RUN_READER,
     {Alias(kObject), Alias(kObject), kString},
     {kFalse},
     BattleGetNextEnemy},
    {"BattleGetWeaponName", EN_RUN_READER, {Alias(kObject)}, {Text("(null)")}, BattleGetWeaponName},
    {"BattleFlee",
     EN_RUN_WORLD,
     {Alias(kObject), OptAlias(kSimObject), kOptFloat},
     {kFalse},
     BattleFlee},
    // resources
    {"FindResourceProto", EN_RUN_READER, {kItem}, {Number(-1)}, FindResourceProto},
    {"ResourceFind",
     EN_RUN_READER,
     {Alias(kObject), kItem, kString, kOptBool},
     {Number(-1)},
     ResourceFind},
    {"ResourceGetLevel", EN_RUN_READER, {kResource}, {Number(0)}, ResourceGetLevel},
    {"ResourceGetEntry", EN_RUN_READER, {kResource, kItem}, {Number(-1)}, ResourceGetEntry},
    {"ResourceGetItemId", EN_RUN_READER, {kResource}, {Number(0)}, ResourceGetItemId},
    {"ResourceGetScriptFunc", EN_RUN_READER, {kResource}, {kNil}, ResourceGetScriptFunc},
    {"ResourceGetMeasureID", EN_RUN_READER, {kResource}, {kNil}, ResourceGetMeasureID},
    {"ResourceCanBeChanged", EN_RUN_READER, {kResource}, {kFalse}, ResourceCanBeChanged},
    {"ResourceSow", EN_RUN_WORLD, {kResource, kInt}, {kFalse}, ResourceSow},
    {"ResourceGetTypeCount", EN_RUN_READER, {kResource}, {Number(-1)}, ResourceGetTypeCount},
    {"ResourceGetTypeItem", EN_RUN_READER, {kResource, kInt}, {Number(-1)}, ResourceGetTypeItem},
    // carts and escorts
    {"CartGetType", EN_RUN_READER, {Alias(kCart)}, {Number(-1)}, CartGetType},
    {"CartGetOperator", EN_RUN_READER, {Alias(kCart), kString}, {kFalse}, CartGetOperator},
    {"CartGetEscortCount", EN_RUN_READER, {Alias(kCart)}, {Number(0)}, CartGetEscortCount},
    {"CartCreateEscort", EN_RUN_WORLD, {Alias(kCart)}, {kFalse}, CartCreateEscort},
    {"CartRemoveEscort", EN_RUN_WORLD, {Alias(kCart)}, {kFalse}, CartRemoveEscort},
    {"CartCheckEscort", EN_RUN_WORLD, {Alias(kCart), kOptString}, {kFalse}, CartCheckEscort},
    {"CartCheckFighting", EN_RUN_READER, {Alias(kCart)}, {kFalse}, CartCheckFighting},
    // vehicles
    {"GetVehicle", EN_RUN_READER, {kMoverArg, kString}, {kFalse}, GetVehicle},
    {"EnterVehicle", EN_RUN_WORLD, {Alias(kSim), kVehicle}, {kFalse}, EnterVehicle},
    {"ExitCurrentVehicle", EN_RUN_WORLD, {kVehicle}, {kFalse}, ExitCurrentVehicle},
    {"VehicleChangeModel", EN_RUN_WORLD, {kVehicle, kString}, {kFalse}, VehicleChangeModel},
    {"VehicleGetModelName", EN_RUN_READER, {kVehicle}, {Text("ERROR")}, VehicleGetModelName},
    // squads
    {"SquadCreate",
     EN_RUN_WORLD,
     {Alias(kObject), Name(kMeasureName), OptAlias(kNode), kOptString, kOptString},
     {kFalse},
     SquadCreate},
    {"SquadDestroy", EN_RUN_WORLD, {kSquad}, {kFalse}, SquadDestroy},
    {"SquadGet", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, SquadGet},
    {"SimFindSquad", EN_RUN_READER, {Alias(kSim), kString}, {Number(-1)}, SimFindSquad},
    {"DynastyFindSquad", EN_RUN_READER, {Alias(kDynasty), kString}, {Number(-1)}, DynastyFindSquad},
    {"CityFindSquad",
     EN_RUN_READER,
     {Alias(kSettlement), OptAlias(kSim), kString},
     {Number(-1)},
     CityFindSquad},
    {"SquadAddRandom", EN_RUN_WORLD, {kSquad, kInt, kInt}, {kFalse}, SquadAddRandom},
    {"SquadAddMember", EN_RUN_WORLD, {kSquad, kInt, Alias(kSim)}, {kFalse}, SquadAddMember},
    {"SquadRemoveMember", EN_RUN_WORLD, {Alias(kObject), kOptBool}, {kFalse}, SquadRemoveMember},
    {"SquadGetMemberCount", EN_RUN_READER, {kSquad, kOptBool}, {Number(-1)}, SquadGetMemberCount},
    {"SquadGetVacantPlace", EN_RUN_READER, {kSquad}, {Number(-1)}, SquadGetVacantPlace},
    {"SquadIsNeeded", EN_RUN_READER, {kSquad, Alias(kSim)}, {Number(-1)}, SquadIsNeeded},
    {"SquadGetProfession", EN_RUN_READER, {kSquad, kInt}, {Number(0)}, SquadGetProfession},
    {"SquadIsReady", EN_RUN_READER, {kSquad}, {}, SquadIsReady},
    {"SquadSetReady", EN_RUN_WORLD, {kSquad, kInt, kBool}, {}, SquadSetReady},
    {"SquadGetState", EN_RUN_READER, {kSquad}, {Number(-1)}, SquadGetState},
    {"SquadGetLeader", EN_RUN_READER, {kSquad, kString}, {kFalse}, SquadGetLeader},
    {"SquadGetLeaderId", EN_RUN_READER, {kSquad}, {Number(-1)}, SquadGetLeaderId},
    {"SquadGetMember", EN_RUN_READER, {kSquad, kInt, kString}, {kFalse}, SquadGetMember},
    {"SquadMemberExists", EN_RUN_READER, {kSquad, kInt}, {kFalse}, SquadMemberExists},
    {"SquadGetMeetingPlace", EN_RUN_READER, {kSquad, kString}, {kFalse}, SquadGetMeetingPlace},
    {"SquadSetMeetingPlace", EN_RUN_WORLD, {kSquad, kPositionArg}, {kFalse}, SquadSetMeetingPlace},
    // AI
    {"AIFindGoodClass", EN_RUN_WORLD, {Alias(kObject)}, {Number(-1)}, AIFindGoodClass},
    {"AICheckWorkingPlace",
     EN_RUN_WORLD,
     {Alias(kSettlement), kInt, kInt},
     {kFalse},
     AICheckWorkingPlace},
    {"AIExecutePlan", EN_RUN_WORLD, {Alias(kSimObject), kString, kPairs}, {kFalse}, AIExecutePlan},
};

}  // namespace

std::span<st_Function const> GetMovementFunctions() { return kMovementScriptFunctionsFunctions; }

}  // namespace yarvo::orvelgameobjects::script
