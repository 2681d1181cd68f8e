// The main binding's functions for measures, actions, impacts and states, joined with those of
// the world's time (TimeScriptFunctions.cpp) and of the scenario and campaign
// (ScenarioScriptFunctions.cpp). Measure, state and AI scripts run them in lockstep on every peer:
// each acts on the local objects at once and sends no command.
#include <cstring>
#include <string>
#include <vector>

#include "ScriptTables.h"
#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/AIMeasure.h"
#include "orvelgameobjects/Action.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/SimBasics.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "services/Database.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetTimeFunctions();
std::span<st_Function const> GetScenarioFunctions();

namespace {

st_AliasRole const kAIMeasureRole{"AIMeasure", &NarrowTo<cl_AIMeasure>};
st_AliasRole const kActionDataRole{"ActionData", &NarrowTo<cl_ActionData>};
st_AliasRole const kSerializeableRole{"Serializeable", &NarrowTo<kernel::cl_Serializeable>};

// Game minutes to the game hours scripts see.
constexpr float kMinutesToHours = 0.016666668f;
// Hours to whole minutes, truncated toward zero.
int HoursToMinutes(float hours) { return static_cast<int>(hours * 60.0f); }

char const* TextOf(kernel::cl_String const& text) {
  return text.GetBuffer() ? text.GetBuffer() : "";
}

// A string argument read straight from the stack: null when there is none.
char const* RawString(cl_Call& call, int index) {
  lua_State* state = call.GetState();
  if (index > lua_gettop(state) || lua_type(state, index) != LUA_TSTRING) return nullptr;
  return lua_tostring(state, index);
}

// The running script's measure identifier; -1 without one.
int RunningMeasureID(cl_Call& call) {
  playcore::cl_Measure* measure = call.GetMeasure();
  return measure ? measure->GetEntryId() : -1;
}

// ---- measures of an object

// MeasureGetID(measure M)
void MeasureGetID(cl_Call& call) { call.PushNumber(call.GetID(1)); }

// MeasureIsValid(alias MeasureObject, [alias Node Target], measure M)
void MeasureIsValid(cl_Call& call) {
  auto* object = call.Get<playcore::cl_MeasureSimObject>(1);
  int const measure = call.GetID(3);
  if (measure < 0) return call.PushBool(false);
  auto* game = yarvo::DynamicCast<cl_OrvelObject>(object);
  kernel::cl_CoreNode* dynasty = game ? game->GetDynasty() : nullptr;
  call.PushBool(object->IsValidMeasure(measure, dynasty, call.Get<kernel::cl_CoreNode>(2), 0));
}

// CanBeInterruptetBy(alias MeasureObject A, alias MeasureObject B, measure M): B may attach M to
// A and A's running measure ranks below M's interrupt value.
void CanBeInterruptetBy(cl_Call& call) {
  auto* a = call.Get<playcore::cl_MeasureSimObject>(1);
  auto* b = call.Get<playcore::cl_MeasureSimObject>(2);
  int const measure = call.GetID(3);
  services::cl_Database* database = services::cl_Database::GetInstance();
  if (measure < 0 || !database || !database->GetTable("Measures") ||
      !database->GetTable("Measures")->GetRecord(measure))
    return call.PushBool(false);
  int const interrupt = database->GetRecordInt("Measures", measure, "interruptvalue", 0);
  call.PushBool(b->CanAttachMeasure(measure, a) && a->GetMeasurePriority() < interrupt);
}

// SystemGetMeasurePriority()
void SystemGetMeasurePriority(cl_Call& call) {
  playcore::cl_Measure* measure = call.GetMeasure();
  call.PushNumber(measure ? measure->GetInterruptValue() : -1);
}

// SystemGetMeasureName()
void SystemGetMeasureName(cl_Call& call) {
  playcore::cl_Measure* measure = call.GetMeasure();
  if (!measure) return call.PushString("???");
  kernel::cl_String const name = measure->GetDBName();
  if (*TextOf(name)) return call.PushString(TextOf(name));
  char const* byID = playcore::lookup::measure::ID2Name(measure->GetEntryId());
  call.PushString(byID && *byID ? byID : "???");
}

playcore::en_MeasureDisableMode ModeArg(cl_Call& call, int index) {
  return static_cast<playcore::en_MeasureDisableMode>(call.GetInt(index, 2));
}

// SetExclusiveMeasure(alias MeasureObject, measure M, [int Mode = 2]): only listed measures from
// now on; the list stays, so what was listed as forbidden now counts as allowed.
void SetExclusiveMeasure(cl_Call& call) {
  auto* object = call.Get<playcore::cl_MeasureSimObject>(1);
  int const measure = call.GetID(2);
  if (measure < 0) return call.PushBool(false);
  object->SetMeasureDisableMode(playcore::EN_MEASURE_DISABLE_ONLY_LISTED);
  call.PushBool(object->MeasureEnable(measure, ModeArg(call, 3)));
}

// ForbidMeasure(alias MeasureObject, measure M, [int Mode = 2])
void ForbidMeasure(cl_Call& call) {
  int const measure = call.GetID(2);
  if (measure < 0) return call.PushBool(false);
  call.Get<playcore::cl_MeasureSimObject>(1)->MeasureDisable(measure, ModeArg(call, 3));
  call.PushBool(true);
}

// AllowMeasure(alias MeasureObject, measure M, [int Mode = 2])
void AllowMeasure(cl_Call& call) {
  int const measure = call.GetID(2);
  if (measure < 0) return call.PushBool(false);
  call.Get<playcore::cl_MeasureSimObject>(1)->MeasureEnable(measure, ModeArg(call, 3));
  call.PushBool(true);
}

// AllowAllMeasures(alias MeasureObject)
void AllowAllMeasures(cl_Call& call) {
  call.Get<playcore::cl_MeasureSimObject>(1)->AllowAllMeasures();
  call.PushBool(true);
}

// ClearMeasureCache(alias MeasureObject)
void ClearMeasureCache(cl_Call& call) {
  call.Get<playcore::cl_MeasureSimObject>(1)->ClearMeasureCache();
  call.PushBool(true);
}

// MeasureRun(alias MeasureObject, [alias Node Target], measure M, [bool Force = false]): starts M
// at once. On the script's own object the script sleeps a second while the new measure takes
// the object over, and sees no answer.
void MeasureRun(cl_Call& call) {
  auto* object = call.Get<playcore::cl_MeasureSimObject>(1);
  auto* target = call.Get<kernel::cl_CoreNode>(2);
  int const id = call.GetID(3);
  bool const force = call.GetBool(4, false);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!holder || id < 0) return call.PushString("InvalidMeasure");
  if (!force) {
    auto* game = yarvo::DynamicCast<cl_OrvelObject>(object);
    int total = 0;
    int const wait = game
                         ? game->GetMeasureRepeat(
                               id, total, yarvo::DynamicCast<playcore::cl_SimObject>(target), false)
                         : 0;
    if (wait > 0) return call.PushString("NotReady");
  }
  auto* context = yarvo::DynamicCast<playcore::cl_SimObject>(call.GetContextObject());
  bool const own = context && context->GetID() == object->GetID();
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->InitByDatabaseID(id)) return call.PushString("ErrorOnInit");
  char const* measureName = playcore::lookup::measure::ID2Name(id);
  char const* objectName = object->GetName(true);
  services::cl_LogSystem::GetInstance()->LogMessage("Script", "Executing Measure %s on %s",
                                                    measureName ? measureName : "",
                                                    objectName ? objectName : "");
  int const dynasty = cl_AIMeasure::SetDynastyAlias(measure, object, holder);
  if (!object->StartMeasure(*measure, target, dynasty, playcore::EN_MEASURE_DRIVER_STATE, nullptr,
                            force))
    return call.PushString("UnableToStart");
  if (own && call.Yield(1, 1.0)) return;
  call.PushString("ok");
}

// MeasureCreate(string ResultAlias): the holder keeps the new measure as a link.
void MeasureCreate(cl_Call& call) {
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!holder) return call.PushBool(false);
  cl_SmartPointer<cl_AIMeasure> measure = new cl_AIMeasure();
  holder->AddLink(*measure);
  call.StoreAlias(1, measure);
  call.PushBool(true);
}

// MeasureAddAlias(alias AIMeasure, string Name, alias Serializeable)
void MeasureAddAlias(cl_Call& call) {
  playcore::cl_Measure* measure = call.Get<cl_AIMeasure>(1)->GetHeldMeasure();
  char const* name = call.GetAliasName(2);
  if (!measure || !name) return call.PushBool(false);
  measure->AddAlias(name, call.Get<kernel::cl_Serializeable>(3));
  call.PushBool(true);
}

// MeasureAddData(alias AIMeasure, string Name, value): a number (or numeric string) as a number,
// a truth value as 1 or 0, anything else as its text ("" for none).
void MeasureAddData(cl_Call& call) {
  playcore::cl_Measure* measure = call.Get<cl_AIMeasure>(1)->GetHeldMeasure();
  if (!measure) return call.PushBool(false);
  char const* name = call.GetString(2);
  lua_State* state = call.GetState();
  int const type = lua_type(state, 3);
  if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(state, 3))) {
    measure->SetDataFloat(name, static_cast<float>(lua_tonumber(state, 3)));
  } else if (type == LUA_TBOOLEAN) {
    measure->SetDataFloat(name, lua_toboolean(state, 3) ? 1.0f : 0.0f);
  } else {
    char const* text = type == LUA_TSTRING ? lua_tostring(state, 3) : "";
    measure->SetDataString(name, text);
  }
  call.PushBool(true);
}

// MeasureStart(alias AIMeasure, alias MeasureObject, [alias Node Target], measure M,
// [bool Flag = false]): only when the measure's repeat timer on the object has run out.
void MeasureStart(cl_Call& call) {
  auto* starter = call.Get<cl_AIMeasure>(1);
  auto* object = call.Get<playcore::cl_MeasureSimObject>(2);
  auto* target = call.Get<kernel::cl_CoreNode>(3);
  int const id = call.GetID(4);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!holder || id < 0) return call.PushBool(false);
  if (auto* game = yarvo::DynamicCast<cl_OrvelObject>(object)) {
    int total = 0;
    if (game->GetMeasureRepeat(id, total, yarvo::DynamicCast<playcore::cl_SimObject>(target),
                               false) > 0)
      return call.PushBool(false);
  }
  call.PushBool(starter->StartMeasure(object, target, id, call.GetBool(5, false), holder,
                                      playcore::EN_MEASURE_DRIVER_AI, nullptr));
}

// ---- repeat timers

// GetMeasureRepeat(alias Object, measure M, [alias SimObject Target]): M -1 is the running
// script's measure.
void GetMeasureRepeat(cl_Call& call) {
  int id = call.GetID(2);
  if (id == -1) id = RunningMeasureID(call);
  if (id < 0) return call.PushNumber(-1);
  int total = 0;
  call.PushNumber(call.Get<cl_OrvelObject>(1)->GetMeasureRepeat(
      id, total, call.Get<playcore::cl_SimObject>(3), false));
}

// SetMeasureRepeat(float Hours, [alias SimObject Target]): on the context object, for the running
// script's measure.
void SetMeasureRepeat(cl_Call& call) {
  float const hours = call.GetFloat(1);
  auto* object = yarvo::DynamicCast<cl_OrvelObject>(call.GetContextObject());
  kernel::cl_String name;
  if (!(hours > 0.0f) || !object ||
      !cl_OrvelWorld::GetMeasureRepeatTimerName(RunningMeasureID(call),
                                                call.Get<playcore::cl_SimObject>(2), name))
    return call.PushBool(false);
  call.PushBool(object->SetRepeatTimer(TextOf(name), HoursToMinutes(hours)));
}

// GetMeasureRepeatName([alias SimObject Target])
void GetMeasureRepeatName(cl_Call& call) {
  kernel::cl_String name;
  if (!call.GetContextObject() ||
      !cl_OrvelWorld::GetMeasureRepeatTimerName(RunningMeasureID(call),
                                                call.Get<playcore::cl_SimObject>(1), name))
    return;
  call.PushString(TextOf(name));
}

// GetMeasureRepeatName2(measure M, [alias SimObject Target])
void GetMeasureRepeatName2(cl_Call& call) {
  kernel::cl_String name;
  if (!cl_OrvelWorld::GetMeasureRepeatTimerName(call.GetID(1), call.Get<playcore::cl_SimObject>(2),
                                                name))
    return;
  call.PushString(TextOf(name));
}

// ReadyToRepeat(alias Object, string Timer)
void ReadyToRepeat(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->ReadyToRepeat(call.GetString(2)));
}

// GetRepeatTimerLeft(alias Object, string Timer): a missing timer reads as -1 minutes.
void GetRepeatTimerLeft(cl_Call& call) {
  int const minutes = call.Get<cl_OrvelObject>(1)->GetRepeatTimer(call.GetString(2));
  call.PushNumber(static_cast<float>(minutes) * kMinutesToHours);
}

// GetRepeatTimerEndtime(alias Object, string Timer)
void GetRepeatTimerEndtime(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  int const minutes = object->GetRepeatTimer(call.GetString(2));
  cl_OrvelWorld* world = call.GetWorld();
  if (minutes == -1 || !world) return call.PushNumber(-1);
  call.PushNumber(world->GetGametime() + static_cast<float>(minutes) * kMinutesToHours);
}

// SetRepeatTimer(alias Object, string Timer, float Hours)
void SetRepeatTimer(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->SetRepeatTimer(call.GetString(2),
                                                            HoursToMinutes(call.GetFloat(3))));
}

// ---- actions

cl_Action* ActionClass(cl_OrvelWorld* world) { return world ? world->GetActionClass() : nullptr; }

// CommitAction(string Action, alias Object Actor, alias Object Victim, [alias Node Third],
// [alias SimObject Fourth], [string ResultAlias])
void CommitAction(cl_Call& call) {
  char const* name = RawString(call, 1);
  auto* actor = call.Get<cl_OrvelObject>(2);
  cl_Action* actions = ActionClass(yarvo::DynamicCast<cl_OrvelWorld>(actor->GetWorld()));
  if (!name || !actions || (call.Has(6) && !call.GetAliasName(6))) return call.PushBool(false);
  cl_ActionData* data =
      actions->CommitAction(actor, call.Get<kernel::cl_CoreNode>(4), call.Get<cl_OrvelObject>(3),
                            call.Get<playcore::cl_SimObject>(5), name);
  if (data && call.Has(6)) call.StoreAlias(6, data);
  call.PushBool(true);
}

// StopAction(string Action, alias Object): whether the object had such a deed running to stop.
void StopAction(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(2);
  char const* name = call.GetString(1);
  cl_Action* actions = ActionClass(yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld()));
  // A stopped deed stays a while for its witnesses: only a deed still running is stopped now.
  cl_ActionData* running = actions ? actions->FindAction(object, name) : nullptr;
  if (!running || running->m_Stopped) return call.PushBool(false);
  actions->StopAction(object, name, en_ActionStopMode(0));
  call.PushBool(true);
}

// ActionLock(alias ActionData, int Lock)
void ActionLock(cl_Call& call) {
  cl_Action* actions = ActionClass(call.GetWorld());
  if (!actions) return call.PushBool(false);
  actions->ChangeLock(call.Get<cl_ActionData>(1), call.GetInt(2));
  call.PushBool(true);
}

// ActionIsStopped([alias ActionData])
void ActionIsStopped(cl_Call& call) {
  auto* data = call.Get<cl_ActionData>(1);
  call.PushBool(!data || !call.GetWorld() || data->m_Stopped);
}

// ---- impacts

// AddImpact(alias Object, impact I, float Value, float Hours): Hours below 0 lasts until removed.
void AddImpact(cl_Call& call) {
  int const id = call.GetID(2);
  if (id <= 0) return call.PushBool(false);
  float const hours = call.GetFloat(4);
  cl_GImpact const impact =
      hours < 0.0f ? cl_GImpact(id, call.GetFloat(3), cl_GImpact::EN_TIME_LASTING, 0.0f)
                   : cl_GImpact(id, call.GetFloat(3), cl_GImpact::EN_TIME_TIMED,
                                static_cast<float>(HoursToMinutes(hours)));
  call.Get<cl_OrvelObject>(1)->GetImpactHolder().AddImpact(impact);
  call.PushBool(true);
}

// Time type of an entry that lives as long as its source object.
constexpr int32_t kTimeObjectBound = 3;

// AddObjectDependendImpact(alias Object, int SourceID, impact I, float Value)
void AddObjectDependendImpact(cl_Call& call) {
  int const id = call.GetID(3);
  if (id <= 0) return call.PushBool(false);
  cl_GImpact impact(id, call.GetFloat(4), kTimeObjectBound, 0.0f);
  impact.SetSource(call.GetInt(2));
  call.Get<cl_OrvelObject>(1)->GetImpactHolder().AddImpact(impact);
  call.PushBool(true);
}

// AddImpactDependendImpact(alias Object, impact DependsOn, impact I, float Value)
void AddImpactDependendImpact(cl_Call& call) {
  int const on = call.GetID(2);
  int const id = call.GetID(3);
  if (on < 1 || id < 1) return call.PushBool(false);
  cl_GImpact impact(id, call.GetFloat(4), cl_GImpact::EN_TIME_BOUND, 0.0f);
  impact.SetSource(on);
  call.Get<cl_OrvelObject>(1)->GetImpactHolder().AddImpact(impact);
  call.PushBool(true);
}

// RemoveImpact(alias Object, impact I, [alias SimObject Source]): all sources without one.
void RemoveImpact(cl_Call& call) {
  int const id = call.GetID(2);
  if (id < 0) return call.PushBool(false);
  auto* source = call.Get<playcore::cl_SimObject>(3);
  call.Get<cl_OrvelObject>(1)->GetImpactHolder().RemoveImpact(id, source ? source->GetID() : 0);
  call.PushBool(true);
}

// RemoveAllImpactDependendImpacts(alias Object, impact I)
void RemoveAllImpactDependendImpacts(cl_Call& call) {
  int const id = call.GetID(2);
  if (id < 1) return call.PushBool(false);
  call.Get<cl_OrvelObject>(1)->GetImpactHolder().RemoveAllImpactDependendImpacts(id);
  call.PushBool(true);
}

// RemoveAllObjectDependendImpacts(alias Object, int SourceID or alias SimObject Source)
void RemoveAllObjectDependendImpacts(cl_Call& call) {
  lua_State* state = call.GetState();
  int source = -1;
  if (lua_type(state, 2) == LUA_TNUMBER) {
    source = static_cast<int>(lua_tonumber(state, 2));
  } else if (char const* name = RawString(call, 2)) {
    cl_RootRef* found = nullptr;
    if (!*name)
      found = call.GetContextObject();
    else if (playcore::cl_AliasDataHolder* holder = call.GetDataHolder())
      found = holder->GetAlias(name);
    if (auto* object = yarvo::DynamicCast<playcore::cl_SimObject>(found)) source = object->GetID();
  }
  call.Get<cl_OrvelObject>(1)->GetImpactHolder().RemoveAllObjectDependendImpacts(source);
  call.PushBool(true);
}

// GetImpactValue(alias Object, impact I)
void GetImpactValue(cl_Call& call) {
  int const id = call.GetID(2);
  call.PushNumber(id < 0 ? 0.0f
                         : call.Get<cl_OrvelObject>(1)->GetImpactHolder().GetImpactValue(id));
}

// ImpactGetMaxTimeleft(alias Object, impact I): hours; an unknown name answers false.
void ImpactGetMaxTimeleft(cl_Call& call) {
  int const id = call.GetID(2);
  if (id == -1) return call.PushBool(false);
  if (id == 0) return call.PushNumber(-1);
  float const minutes = call.Get<cl_OrvelObject>(1)->GetImpactHolder().GetMaxTimeleft(id);
  call.PushNumber(minutes > 0.0f ? minutes * kMinutesToHours : minutes);
}

// ---- states

// A state index names one bit of the 64-bit mask; another number names none.
bool StateMask(cl_Call& call, int state, uint64_t& mask) {
  if (state < 0 || state >= 64) {
    call.Report("%d is no state", state);
    return false;
  }
  mask = uint64_t{1} << state;
  return true;
}

// SetState(alias Object, int State, bool On)
void SetState(cl_Call& call) {
  uint64_t mask = 0;
  if (!StateMask(call, call.GetInt(2), mask)) return call.PushBool(false);
  call.Get<cl_OrvelObject>(1)->SetState(mask, call.GetBool(3));
  call.PushBool(true);
}

// GetState(alias Object, int State)
void GetState(cl_Call& call) {
  uint64_t mask = 0;
  if (!StateMask(call, call.GetInt(2), mask)) return call.PushBool(false);
  call.PushBool(call.Get<cl_OrvelObject>(1)->GetState(mask));
}

// The state of a state script: its index in the data value "__STATE".
bool RunningState(cl_Call& call, cl_OrvelObject*& object, uint64_t& mask) {
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  object = yarvo::DynamicCast<cl_OrvelObject>(call.GetContextObject());
  float state = 0.0f;
  if (!holder || !object || !holder->GetDataFloat("__STATE", state)) return false;
  return StateMask(call, static_cast<int>(state), mask);
}

// SetStateImpact(string Name)
void SetStateImpact(cl_Call& call) {
  cl_OrvelObject* object = nullptr;
  uint64_t mask = 0;
  call.PushBool(RunningState(call, object, mask) &&
                object->SetStateImpact(mask, call.GetString(1)));
}

// ClearStateImpact(string Name)
void ClearStateImpact(cl_Call& call) {
  cl_OrvelObject* object = nullptr;
  uint64_t mask = 0;
  call.PushBool(RunningState(call, object, mask) &&
                object->ClearStateImpact(mask, call.GetString(1)));
}

// GetStateImpact(alias Object, string Name)
void GetStateImpact(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->GetStateImpact(call.GetString(2)) != 0);
}

// ---- objects in general

// The class a script names: "Sim" means "cl_Sim".
st_ObjectCreateStruct const* NamedClass(char const* name) {
  std::string full = name;
  if (full.find("cl_") == std::string::npos) full = "cl_" + full;
  return cl_ClassRegistrar::FindCreateStruct(full.c_str());
}

// IsType(alias Node, string Class)
void IsType(cl_Call& call) {
  st_ObjectCreateStruct const* cls = NamedClass(call.GetString(2));
  cl_RootRef* object = call.GetObject(1);
  call.PushBool(cls && cl_Root::IsKindOf(object->GetCreateStruct(), cls));
}

// IsTypeExact(alias Node, string Class)
void IsTypeExact(cl_Call& call) {
  st_ObjectCreateStruct const* cls = NamedClass(call.GetString(2));
  cl_RootRef* object = call.GetObject(1);
  call.PushBool(cls && cl_Root::IsExactKindOf(object->GetCreateStruct(), cls));
}

// CopyAlias(alias Serializeable, string Name)
void CopyAlias(cl_Call& call) {
  char const* name = RawString(call, 2);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  if (!call.AcceptAliasName(name) || !holder) return call.PushBool(false);
  holder->AddAlias(name, call.Get<kernel::cl_Serializeable>(1), false);
  call.PushBool(true);
}

// SetContext(alias Mover, string Context)
void SetContext(cl_Call& call) {
  call.Get<cl_MovingSimObject>(1)->SetContext(call.GetString(2));
  call.PushBool(true);
}

// CanBeControlled(alias Object, alias Dynasty)
void CanBeControlled(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->CanBeControlled(call.Get<cl_Dynasty>(2)));
}

// SetInvisible(alias Object, bool Invisible)
void SetInvisible(cl_Call& call) {
  call.PushBool(call.Get<cl_OrvelObject>(1)->SetInvisible(call.GetBool(2)));
}

// The scene the object stands in: its room's, else the world's outdoor scene.
drawcore::i_Scene3D* SceneOf(cl_OrvelObject& object) {
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object.GetWorld());
  if (auto* room = yarvo::DynamicCast<cl_Room>(object.GetMoveArea())) return room->GetScene();
  return world ? world->GetScene3D() : nullptr;
}

// Sets "Hidden" of the named object of the scene the object stands in.
void SetHidden(cl_Call& call, int hidden) {
  char const* name = RawString(call, 2);
  drawcore::i_Scene3D* scene = SceneOf(*call.Get<cl_OrvelObject>(1));
  drawcore::i_Object3D* piece = name && scene ? scene->FindObject(name) : nullptr;
  if (!piece) return call.PushBool(false);
  piece->SetValueInt("Hidden", hidden);
  call.PushBool(true);
}

// HideObject(alias Object, string Name)
void HideObject(cl_Call& call) { SetHidden(call, 1); }
// ShowObject(alias Object, string Name)
void ShowObject(cl_Call& call) { SetHidden(call, 0); }

// InternalRemove(alias Object)
void InternalRemove(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->InternalRemove();
  call.PushBool(true);
}

// SetDestroyed(alias SimObject)
void SetDestroyed(cl_Call& call) {
  call.Get<playcore::cl_SimObject>(1)->SetDestroyed();
  call.PushBool(true);
}

// The process progress setters answer with the last value the script passed, as a function that
// pushes nothing but returns one result does.
void AnswerLastArgument(cl_Call& call) {
  lua_State* state = call.GetState();
  int const top = lua_gettop(state);
  if (lua_type(state, top) == LUA_TNUMBER)
    call.PushNumber(lua_tonumber(state, top));
  else
    call.PushString(lua_tostring(state, top));
}

// SetProcessProgress(alias Object, float Progress)
void SetProcessProgress(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->SetProcessProgress(call.GetFloat(2));
  AnswerLastArgument(call);
}

// SetProcessMaxProgress(alias Object, float Max)
void SetProcessMaxProgress(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->SetProcessMaxProgress(call.GetFloat(2));
  AnswerLastArgument(call);
}

// ResetProcessProgress(alias Object)
void ResetProcessProgress(cl_Call& call) {
  call.Get<cl_OrvelObject>(1)->ResetProcessProgress();
  AnswerLastArgument(call);
}

// The commander's bonus: impact 283 on his people and on the ships' crews of his dynasty.
constexpr int kCommandImpact = 283;
constexpr float kCommandPeople = 1.25f;
constexpr float kCommandCarts = 1.2f;
// Building types whose carts take the bonus (the harbours).
constexpr int kCommandTypeA = 36;
constexpr int kCommandTypeB = 38;

// Gives or takes the commander's impact; whether it changed anything.
bool Command(cl_OrvelObject& object, int source, float value, bool on) {
  i_GLImpactHolder& holder = object.GetImpactHolder();
  if (on) {
    cl_GImpact impact(kCommandImpact, value, cl_GImpact::EN_TIME_LASTING, 0.0f);
    impact.SetSource(source);
    holder.AddImpact(impact);
    return true;
  }
  bool had = false;
  for (cl_GImpact const& entry : holder.GetImpactVector())
    if (entry.GetID() == kCommandImpact && entry.GetSource() == source) had = true;
  if (had) holder.RemoveImpact(kCommandImpact, source);
  return had;
}

// CommandStructure(alias Sim, bool On): whether any person or cart got or lost the bonus.
void CommandStructure(cl_Call& call) {
  cl_OrvelObject* sim = SimObject(AsSim(call.GetObject(1)));
  bool const on = call.GetBool(2);
  int const source = sim->GetID();
  bool changed = false;
  if (cl_Building* home = sim->GetHome()) {
    if (kernel::cl_CoreNode* people = BuildingPeopleNode(home)) {
      for (int i = 0; i < people->GetLinkCnt(); ++i) {
        cl_OrvelObject* person = SimObject(AsSim(people->GetLinkAt(i)));
        if (person && person != sim) changed |= Command(*person, source, kCommandPeople, on);
      }
    }
  }
  if (cl_Dynasty* dynasty = sim->GetDynasty()) {
    for (cl_Building* building : dynasty->Buildings()) {
      int const type = BuildingType(building);
      if (type != kCommandTypeA && type != kCommandTypeB) continue;
      int const ships = BuildingCartCount(building, 2);
      for (int i = 0; i < ships; ++i)
        if (cl_Cart* cart = BuildingCart(building, i))
          changed |= Command(*cart, source, kCommandCarts, on);
    }
  }
  call.PushBool(changed);
}

constexpr st_Arg kMeasure = Name(kMeasureName);
constexpr st_Arg kImpact = Name(kImpactName);

constexpr st_Function kMeasureScriptFunctionsFunctions[] = {
    // measures of an object
    {"MeasureGetID", EN_RUN_READER, {kMeasure}, {Number(-1)}, MeasureGetID},
    {"MeasureIsValid",
     EN_RUN_READER,
     {Alias(kMeasureObject), OptAlias(kNode), kMeasure},
     {kFalse},
     MeasureIsValid},
    {"CanBeInterruptetBy",
     EN_RUN_READER,
     {Alias(kMeasureObject), Alias(kMeasureObject), kMeasure},
     {kFalse},
     CanBeInterruptetBy},
    {"SystemGetMeasurePriority", EN_RUN_READER, {}, {Number(-1)}, SystemGetMeasurePriority},
    {"SystemGetMeasureName", EN_RUN_READER, {}, {Text("???")}, SystemGetMeasureName},
    {"SetExclusiveMeasure",
     EN_RUN_WORLD,
     {Alias(kMeasureObject), kMeasure, kOptInt},
     {kFalse},
     SetExclusiveMeasure},
    {"ForbidMeasure",
     EN_RUN_WORLD,
     {Alias(kMeasureObject), kMeasure, kOptInt},
     {kFalse},
     ForbidMeasure},
    {"AllowMeasure",
     EN_RUN_WORLD,
     {Alias(kMeasureObject), kMeasure, kOptInt},
     {kFalse},
     AllowMeasure},
    {"AllowAllMeasures", EN_RUN_WORLD, {Alias(kMeasureObject)}, {kFalse}, AllowAllMeasures},
    {"ClearMeasureCache", EN_RUN_WORLD, {Alias(kMeasureObject)}, {kFalse}, ClearMeasureCache},
    {"MeasureRun",
     EN_RUN_WORLD,
     {Alias(kMeasureObject), OptAlias(kNode), kMeasure, kOptBool},
     {Text("InvalidMeasure")},
     MeasureRun},
    {"MeasureCreate", EN_RUN_WORLD, {kString}, {kFalse}, MeasureCreate},
    {"MeasureAddAlias",
     EN_RUN_WORLD,
     {Alias(kAIMeasureRole), kString, Alias(kSerializeableRole)},
     {kFalse},
     MeasureAddAlias},
    {"MeasureAddData",
     EN_RUN_WORLD,
     {Alias(kAIMeasureRole), kString, kAny},
     {kFalse},
     MeasureAddData},
    {"MeasureStart",
     EN_RUN_WORLD,
     {Alias(kAIMeasureRole), Alias(kMeasureObject), OptAlias(kNode), kMeasure, kOptBool},
     {kFalse},
     MeasureStart},
    // repeat timers
    {"GetMeasureRepeat",
     EN_RUN_READER,
     {Alias(kObject), kMeasure, OptAlias(kSimObject)},
     {Number(-1)},
     GetMeasureRepeat},
    {"SetMeasureRepeat", EN_RUN_WORLD, {kFloat, OptAlias(kSimObject)}, {kFalse}, SetMeasureRepeat},
    {"GetMeasureRepeatName", EN_RUN_READER, {OptAlias(kSimObject)}, {}, GetMeasureRepeatName},
    {"GetMeasureRepeatName2",
     EN_RUN_READER,
     {kMeasure, OptAlias(kSimObject)},
     {},
     GetMeasureRepeatName2},
    {"ReadyToRepeat", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, ReadyToRepeat},
    {"GetRepeatTimerLeft",
     EN_RUN_READER,
     {Alias(kObject), kString},
     {Number(-1)},
     GetRepeatTimerLeft},
    {"GetRepeatTimerEndtime",
     EN_RUN_READER,
     {Alias(kObject), kString},
     {Number(-1)},
     GetRepeatTimerEndtime},
    {"SetRepeatTimer", EN_RUN_WORLD, {Alias(kObject), kString, kFloat}, {kFalse}, SetRepeatTimer},
    // actions
    {"CommitAction",
     EN_RUN_WORLD,
     {kAny, Alias(kObject), Alias(kObject), OptAlias(kNode), OptAlias(kSimObject), kOptString},
     {kFalse},
     CommitAction},
    {"StopAction", EN_RUN_WORLD, {kString, Alias(kObject)}, {kFalse}, StopAction},
    {"ActionLock", EN_RUN_WORLD, {Alias(kActionDataRole), kInt}, {kFalse}, ActionLock},
    {"ActionIsStopped", EN_RUN_READER, {OptAlias(kActionDataRole)}, {kTrue}, ActionIsStopped},
    // impacts
    {"AddImpact", EN_RUN_WORLD, {Alias(kObject), kImpact, kFloat, kFloat}, {kFalse}, AddImpact},
    {"AddObjectDependendImpact",
     EN_RUN_WORLD,
     {Alias(kObject), kInt, kImpact, kFloat},
     {kFalse},
     AddObjectDependendImpact},
    {"AddImpactDependendImpact",
     EN_RUN_WORLD,
     {Alias(kObject), kImpact, kImpact, kFloat},
     {kFalse},
     AddImpactDependendImpact},
    {"RemoveImpact",
     EN_RUN_WORLD,
     {Alias(kObject), kImpact, OptAlias(kSimObject)},
     {kFalse},
     RemoveImpact},
    {"RemoveAllImpactDependendImpacts",
     EN_RUN_WORLD,
     {Alias(kObject), kImpact},
     {kFalse},
     RemoveAllImpactDependendImpacts},
    {"RemoveAllObjectDependendImpacts",
     EN_RUN_WORLD,
     {Alias(kObject), kAny},
     {kFalse},
     RemoveAllObjectDependendImpacts},
    {"GetImpactValue", EN_RUN_READER, {Alias(kObject), kImpact}, {Number(0)}, GetImpactValue},
    {"ImpactGetMaxTimeleft",
     EN_RUN_READER,
     {Alias(kObject), kImpact},
     {Number(-1)},
     ImpactGetMaxTimeleft},
    // states
    {"SetState", EN_RUN_WORLD, {Alias(kObject), kInt, kBool}, {kFalse}, SetState},
    {"GetState", EN_RUN_READER, {Alias(kObject), kInt}, {kFalse}, GetState},
    {"SetStateImpact", EN_RUN_WORLD, {kString}, {kFalse}, SetStateImpact},
    {"ClearStateImpact", EN_RUN_WORLD, {kString}, {kFalse}, ClearStateImpact},
    {"GetStateImpact", EN_RUN_READER, {Alias(kObject), kString}, {kFalse}, GetStateImpact},
    // objects in general
    {"IsType", EN_RUN_READER, {Alias(kNode), kString}, {kFalse}, IsType},
    {"IsTypeExact", EN_RUN_READER, {Alias(kNode), kString}, {kFalse}, IsTypeExact},
    {"CopyAlias", EN_RUN_READER, {Alias(kSerializeableRole), kAny}, {kFalse}, CopyAlias},
    {"SetContext", EN_RUN_WORLD, {Alias(kMover), kString}, {kFalse}, SetContext},
    {"CanBeControlled",
     EN_RUN_READER,
     {Alias(kObject), Alias(kDynasty)},
     {kFalse},
     CanBeControlled},
    {"SetInvisible", EN_RUN_WORLD, {Alias(kObject), kBool}, {kFalse}, SetInvisible},
    {"HideObject", EN_RUN_LOCAL, {Alias(kObject), kAny}, {kFalse}, HideObject},
    {"ShowObject", EN_RUN_LOCAL, {Alias(kObject), kAny}, {kFalse}, ShowObject},
    {"InternalRemove", EN_RUN_WORLD, {Alias(kObject)}, {kTrue}, InternalRemove},
    {"SetDestroyed", EN_RUN_WORLD, {Alias(kSimObject)}, {kFalse}, SetDestroyed},
    {"SetProcessProgress", EN_RUN_WORLD, {Alias(kObject), kFloat}, {}, SetProcessProgress},
    {"SetProcessMaxProgress", EN_RUN_WORLD, {Alias(kObject), kFloat}, {}, SetProcessMaxProgress},
    {"ResetProcessProgress", EN_RUN_WORLD, {Alias(kObject)}, {}, ResetProcessProgress},
    {"CommandStructure", EN_RUN_WORLD, {Alias(kSim), kBool}, {kFalse}, CommandStructure},
};

}  // namespace

// This unit's rows, then the time's and the scenario's; joined on first use, since those tables
// live in other translation units.
std::span<st_Function const> GetMeasureFunctions() {
  static std::vector<st_Function> const rows = [] {
    std::vector<st_Function> all(std::begin(kMeasureScriptFunctionsFunctions),
                                 std::end(kMeasureScriptFunctionsFunctions));
    for (std::span<st_Function const> part : {GetTimeFunctions(), GetScenarioFunctions()})
      all.insert(all.end(), part.begin(), part.end());
    return all;
  }();
  return rows;
}

}  // namespace yarvo::orvelgameobjects::script
