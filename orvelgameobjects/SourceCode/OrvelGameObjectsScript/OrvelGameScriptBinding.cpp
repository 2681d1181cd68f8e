// The binding "orvelgameobjects": the package (user types, constants and the wrapper functions
// written in Lua), then the sub-bindings' tables in their order, the main binding's last.
#include <cstring>
#include <vector>

#include "ScriptTables.h"
#include "kernel/Core.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptCallEvent.h"
#include "orvelgameobjects/ScriptSupport.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimSchedule.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/AliasDataHolder.h"
#include "services/Log.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"
#include "shellkit/ScriptBinding.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "tolua++.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

// ---- the package

constexpr st_Constant kConstants[] = {
    {"PT_ITEM", 0},
    {"PT_MEASURE", 1},
    {"EN_POSTYPE_NONE", 0},
    {"EN_POSTYPE_GROUND", 1},
    {"EN_POSTYPE_WATER", 2},
    {"EN_POSTYPE_BOTH", 3},
    {"BM_NORMAL", 0},
    {"BM_CAPTURE", 1},
    {"BM_STARTUP", 2},
    {"TRANSFER_RESULT_UNKNOWN", 0},
    {"TRANSFER_SUCCESS", 1},
    {"TRANSFER_ERROR_ILLEGAL", 2},
    {"TRANSFER_ERROR_NO_MARKET", 3},
    {"TRANSFER_ERROR_ILLEGAL_ITEM", 4},
    {"TRANSFER_ERROR_OUT_OF_RANGE", 5},
    {"TRANSFER_ERROR_ILLEGAL_EXECUTER", 6},
    {"TRANSFER_ERROR_NO_ITEM_AT_SOURCE", 7},
    {"TRANSFER_ERROR_NO_SPACE_AT_DEST", 8},
    {"TRANSFER_ERROR_ACCESS_DENIED", 9},
    {"TRANSFER_ERROR_NOT_COMPLETE_TRANSFER", 10},
    {"TRANSFER_ERROR_NOT_ENOUGH_MONEY", 11},
    {"TRANSFER_ERROR_INVALID_ITEM", 12},
    {"FILTER_IS_BUYABLE", 0},
    {"FILTER_ISNOT_BUYABLE", 1},
    {"FILTER_IGNORE", 2},
    {"FILTER_NO_DYNASTY", 3},
    {"FILTER_HAS_DYNASTY", 4},
    {"SQUAD_UNKNOWN", -1},
    {"SQUAD_INITIALISING", 0},
    {"SQUAD_EXECUTING", 1},
    {"SQUAD_SHUTDOWN", 2},
    {"RELIGION_NONE", -1},
    {"RELIGION_CATHOLIC", 0},
    {"RELIGION_EVANGELIC", 1},
    {"RELIGION_PAGAN", 2},
    {"PENALTY_UNKNOWN", -1},
    {"PENALTY_PRISON", 0},
    {"PENALTY_PILLORY", 1},
    {"PENALTY_MONEY", 2},
    {"PENALTY_DEATH", 3},
    {"PENALTY_TITLE", 4},
    {"PENALTY_FUGITIVE", 5},
    {"PENALTY_LAST", 6},
    {"EN_RANK_UNDEFINED", 0},
    {"EN_RANK_DESTITUTE", 1},
    {"EN_RANK_POOR", 2},
    {"EN_RANK_MIDDLE", 3},
    {"EN_RANK_RICH", 4},
    {"EN_RANK_WEALTHY", 5},
    {"EN_SEASON_UNDEFINED", -1},
    {"EN_SEASON_SPRING", 0},
    {"EN_SEASON_SUMMER", 1},
    {"EN_SEASON_AUTUMN", 2},
    {"EN_SEASON_WINTER", 3},
    {"DIP_FOE", 0},
    {"DIP_NEUTRAL", 1},
    {"DIP_NAP", 2},
    {"DIP_ALLIANCE", 3},
    {"ITEM_CATEGORY_NOT_TRADED", 0},
    {"ITEM_CATEGORY_RESOURCE", 1},
    {"ITEM_CATEGORY_FOOD", 2},
    {"ITEM_CATEGORY_SMITHY", 3},
    {"ITEM_CATEGORY_TEXTILE", 4},
    {"ITEM_CATEGORY_ALCHEMIST", 5},
    {"ITEM_CATEGORY_HANDICRAFT", 7},  // no category has the value 6
    {"ITEM_TYPE_UNDEFINED", -1},
    {"ITEM_TYPE_NOT_TRADED", 0},
    {"ITEM_TYPE_RESOURCE", 1},
    {"ITEM_TYPE_INTERSTAGEPRODUCT", 2},
    {"ITEM_TYPE_NEED", 3},
    {"ITEM_TYPE_SUPPLY", 4},
    {"ITEM_TYPE_ARTIFACT", 5},
    {"ITEM_TYPE_ANIMAL", 6},
    {"ITEM_TYPE_PRODBYMEASURE", 7},
    {"ITEM_TYPE_GATHERING", 8},
    {"ITEM_TYPE_QUESTITEM", 9},
    // The skills: the identifiers of the skill lookup.
    {"CONSTITUTION", 1},
    {"DEXTERITY", 2},
    {"CHARISMA", 3},
    {"FIGHTING", 4},
    {"CRAFTSMANSHIP", 5},
    {"SHADOW_ARTS", 6},
    {"RHETORIC", 7},
    {"EMPATHY", 8},
    {"BARGAINING", 9},
    {"SECRET_KNOWLEDGE", 10},
    {"EN_CT_SMALL", 0},
    {"EN_CT_MIDDLE", 1},
    {"EN_CT_OX", 2},
    {"EN_CT_HORSE", 3},
    {"EN_CT_FISHERBOOT", 4},
    {"EN_CT_MERCHANTMAN_SMALL", 5},
    {"EN_CT_MERCHANTMAN_BIG", 6},
    {"EN_CT_WARSHIP", 7},
    {"EN_CT_CORSAIR", 8},
    {"NOBILITY_NONE", 0},
    {"NOBILITY_UNFREIER", 1},
    {"NOBILITY_GEMEINER", 2},
    {"NOBILITY_BUERGER", 3},
    {"NOBILITY_PATRIZIER", 4},
    {"NOBILITY_EDELMANN", 5},
    {"NOBILITY_LANDGRAF", 6},
    {"NOBILITY_FREIHERR", 7},
    {"NOBILITY_DOCTOR", 20},
    {"EDULEVEL_NONE", 0},
    {"EDULEVEL_SCHOOL", 1},
    {"EDULEVEL_UNIVERSITY1", 2},
    {"EDULEVEL_UNIVERSITY2", 3},
    {"INVENTORY_STD", 0},
    {"INVENTORY_SELL", 1},
    {"INVENTORY_EQUIPMENT", 2},
    {"MUSIC_MARRIAGE", 13},
    {"MUSIC_BIRTH", 14},
    {"MUSIC_DEATH", 15},
    {"MUSIC_EXECUTION", 16},
    {"MUSIC_DUNGEON", 17},
    {"MUSIC_POSITIVE_EVENT", 18},
    {"MUSIC_NEGATIVE_EVENT", 19},
    {"MUSIC_FIGHT", 20},
    {"MUSIC_ACCUSED", 21},
    {"MUSIC_EPIDEMIC", 22},
    {"MUSIC_PARTY", 26},
    {"MUSIC_ENEMY_SHIP_PLUNDERED", 30},
    {"MUSIC_ENEMY_SHIP_SUNK_SMALL", 31},
    {"MUSIC_ENEMY_SHIP_SUNK_MED", 32},
    {"MUSIC_ENEMY_SHIP_SUNK_BIG", 33},
    {"MUSIC_SHIP_PLUNDERED", 34},
    {"MUSIC_SHIP_SUNK", 35},
};

// The wrappers that wait: each fills the shared argument list or calls its "C" function and
// then sleeps or waits for a message in Lua, where the script can be suspended. Run once as
// text, so their names stay as they are.
constexpr char kEmbeddedScript[] = R"lua(
function SquadWait(SquadAlias)
  if not SquadIsReady(SquadAlias) then
    WaitForMessage("WaitForSquad" .. (GetID(SquadAlias) or ""))
  end
end

function SquadWaitSim(SimAlias)
  WaitForMessage("WaitForSquad" .. (GetID(SimAlias) or ""))
end

function PlayAnimationNoWait(Object, Name, Layer, Speed)
  return CPlayAnimation(Object, Name, Layer, Speed)
end

function PlayAnimation(Object, Name, Layer, Speed)
  local time = CPlayAnimation(Object, Name, Layer, Speed)
  Sleep(time)
  return time
end

function MsgSay(Speaker, Label, ...)
  GetVariableParameters({...})
  local result, index, fadeOut = CMsgSay(0, Speaker, 0, "", true, Label)
  if result then
    if fadeOut == 0 then
      WaitForMessage("WaitForGUI")
    elseif fadeOut and fadeOut > 0 then
      Sleep(fadeOut)
    end
    return index
  end
  return -1
end

function MsgSayNoWait(Speaker, Label, ...)
  GetVariableParameters({...})
  return CMsgSay(0, Speaker, 0, "", false, Label)
end

function MsgSayInteraction(Target, Speaker, JumpToTarget, PanelParam, AIFunc, Label, ...)
  local arg = {...}
  if not DynastyIsAI(Target) then
    GetVariableParameters(arg)
    local result, index, fadeOut = CMsgSay(Target, Speaker, JumpToTarget, PanelParam, true, Label)
    if result then
      if fadeOut == 0 then
        WaitForMessage("WaitForGUI")
      elseif fadeOut and fadeOut > 0 then
        SetData("LastButton", "C")
        Sleep(fadeOut)
      else
        return "C"
      end
    end
    return GetData("LastButton")
  end
  if LuaType(AIFunc) == "function" then
    return AIFunc(arg)
  end
  return "C"
end

function MsgSayInteractionNoWait(Target, Speaker, JumpToTarget, PanelParam, AIFunc, Label, ...)
  local arg = {...}
  if not DynastyIsAI(Target) then
    GetVariableParameters(arg)
    if CMsgSay(Target, Speaker, JumpToTarget, PanelParam, false, Label) > -1 then
      WaitForMessage("WaitForGUI")
    end
    return ""
  end
  if LuaType(AIFunc) == "function" then
    return AIFunc(arg)
  end
  return "C"
end

function LoopAnimation(Object, Name, Looptime, Layer)
  Looptime = Looptime or 0
  if CLoopAnimation(Object, Name, Layer) > 0 and Looptime > 0 then
    Sleep(Looptime)
    CLoopAnimation(Object, 0, 0)
  end
  return Looptime
end

function ChangeAnimation(Object, Name, Layer)
  return CChangeAnimation(Object, Name, Layer)
end

function ExitCurrentBuildingNoWait(Alias)
  return CExitCurrentBuilding(Alias)
end

function IncrementXP(Alias, XP)
  return CIncrementXP(Alias, XP) > 0
end

function MsgNews(Destination, JumpToTarget, PanelParam, AIFunc, MessageClass, TimeOut, HeaderText, BodyText, ...)
  local arg = {...}
  if Destination == 0 or Destination == "All" or not DynastyIsAI(Destination) then
    GetVariableParameters(arg)
    if CMsgNews(Destination, JumpToTarget, PanelParam, true, MessageClass, TimeOut, HeaderText, BodyText) then
      WaitForMessage("WaitForGUI")
      return GetData("LastButton")
    end
  end
  if LuaType(AIFunc) == "function" then
    return AIFunc(arg)
  end
  return "C"
end

function MsgNewsNoWait(Destination, JumpToTarget, PanelParam, MessageClass, TimeOut, HeaderText, BodyText, ...)
  GetVariableParameters({...})
  return CMsgNews(Destination, JumpToTarget, PanelParam, false, MessageClass, TimeOut, HeaderText, BodyText)
end

-- Without values the list is emptied, so that a message never shows the values of the last one.
function GetVariableParameters(arg)
  if arg[1] == nil then
    SetArg(1, nil)
    return
  end
  local i = 1
  while arg[i] ~= nil do
    SetArg(i, arg[i])
    i = i + 1
  end
end
)lua";

void RunEmbeddedScript(lua_State* state) {
  int const top = lua_gettop(state);
  if (luaL_loadbuffer(state, kEmbeddedScript, std::strlen(kEmbeddedScript),
                      "tolua: embedded Lua code") != 0 ||
      lua_pcall(state, 0, 0, 0) != 0) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@Script #E orvelgameobjects: the embedded script failed: %s",
        lua_isstring(state, -1) ? lua_tostring(state, -1) : "");
  }
  lua_settop(state, top);
}

// User types for the type checks of other bindings (no function here pushes one), the
// constants and the wrappers.
void OpenPackage(lua_State* state) {
  shellkit::OpenScriptBinding(state);
  tolua_usertype(state, "cl_MeasureSimObject");
  tolua_usertype(state, "cl_Building");
  tolua_module(state, nullptr, 0);
  tolua_beginmodule(state, nullptr);
  tolua_cclass(state, "cl_Building", "cl_Building", "cl_MeasureSimObject", nullptr);
  tolua_beginmodule(state, "cl_Building");
  tolua_endmodule(state);
  for (st_Constant const& constant : kConstants)
    tolua_constant(state, constant.m_Name, constant.m_Value);
  RunEmbeddedScript(state);
  tolua_endmodule(state);
}

// ---- scheduled script calls

// A script file a script names stays in the scripts folder.
bool CheckScriptFile(cl_Call& call, char const* file) {
  if (cl_ScriptCallEvent::IsScriptName(kernel::cl_String(file))) return true;
  call.Report("the script %s is not in the scripts folder", file);
  return false;
}

// CreateScriptcall(string Name, float Hours, string File, string Function, alias SimObject Owner,
// [alias SimObject Destination], [string Param = ""]): the call runs after Hours (in whole game
// minutes, truncated) on the world's schedule.
void CreateScriptcall(cl_Call& call) {
  char const* name = call.GetString(1);
  char const* file = call.GetString(3);
  cl_OrvelWorld* world = call.GetWorld();
  cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr;
  if (!schedule || !*name || !CheckScriptFile(call, file)) return call.PushBool(false);
  auto* destination = call.Get<playcore::cl_SimObject>(6);
  cl_SmartPointer<cl_ScriptCallEvent> event =
      new cl_ScriptCallEvent(*world, name, cl_ScriptCallEvent::EN_KIND_DELAYED);
  event->m_Script = file;
  event->m_Function = call.GetString(4);
  event->m_StringParam = call.GetString(7, "");
  event->m_iOwnerID = call.Get<playcore::cl_SimObject>(5)->GetID();
  event->m_iDestinationID = destination ? destination->GetID() : -1;
  event->m_iDelay = cl_OrvelTime::Hours2Total(call.GetFloat(2));
  cl_OrvelTime when = world->GetTime();
  when.AddMinutes(event->m_iDelay);
  call.PushBool(schedule->AddEvent(name, nullptr, when, EN_SCHEDULE_ONCE, 0, event, nullptr));
}

// RemoveScriptcall(string Name): every entry of that exact name, whatever its object.
void RemoveScriptcall(cl_Call& call) {
  cl_OrvelWorld* world = call.GetWorld();
  cl_SimSchedule* schedule = world ? world->GetSchedule() : nullptr;
  if (!schedule) return call.PushBool(false);
  schedule->RemoveEventsByName(nullptr, call.GetString(1));
  call.PushBool(true);
}

// NotifyOnStateChange(alias Object, int State, string File, string Function): the function runs
// whenever the state is set or cleared, before the change is stored.
void NotifyOnStateChange(cl_Call& call) {
  auto* object = call.Get<cl_OrvelObject>(1);
  int const state = call.GetInt(2);
  char const* file = call.GetString(3);
  if (!CheckScriptFile(call, file)) return call.PushBool(false);
  // A state is a bit of a 64-bit mask: another number names no state and can never fire.
  if (state < 0 || state >= 64) {
    call.Report("%d is no state", state);
    return call.PushBool(false);
  }
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object->GetWorld());
  cl_SmartPointer<cl_ScriptCallEvent> event =
      world
          ? new cl_ScriptCallEvent(*world, "state_change", cl_ScriptCallEvent::EN_KIND_STATE_CHANGE)
          : new cl_ScriptCallEvent(cl_ScriptCallEvent::EN_KIND_STATE_CHANGE);
  event->m_Script = file;
  event->m_Function = call.GetString(4);
  char const* stateName = cl_OrvelObject::en_State2String(uint64_t(1) << state);
  event->m_StringParam = stateName ? stateName : "";
  event->m_iIntParam = state;
  event->m_iOwnerID = object->GetID();
  object->AddScriptCallback(event);
  call.PushBool(true);
}

// SetArg(int Index, value): Index 1 empties the shared list first, an Index outside 0..127 does
// nothing; a number (or numeric string) is appended truncated to an integer, another string as
// text, any other value not at all. Pushes nothing.
void SetArg(cl_Call& call) {
  int const index = call.GetInt(1);
  if (index < 0 || index > 127) return;
  std::vector<services::cl_Variant>& list = GetSharedArguments();
  if (index == 1) list.clear();
  lua_State* state = call.GetState();
  int const type = lua_type(state, 2);
  if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(state, 2))) {
    list.emplace_back(static_cast<int32_t>(call.GetInt(2)));
  } else if (type == LUA_TSTRING) {
    list.emplace_back(lua_tostring(state, 2));
  }
}

constexpr st_Function kOrvelGameScriptBindingFunctions[] = {
    {"CreateScriptcall",
     EN_RUN_WORLD,
     {kString, kFloat, kString, kString, Alias(kSimObject), OptAlias(kSimObject), kOptString},
     {kFalse},
     CreateScriptcall},
    {"RemoveScriptcall", EN_RUN_WORLD, {kString}, {kFalse}, RemoveScriptcall},
    {"NotifyOnStateChange",
     EN_RUN_WORLD,
     {Alias(kObject), kInt, kString, kString},
     {kFalse},
     NotifyOnStateChange},
    // The shared list is no simulated state: messages read it on every peer alike.
    {"SetArg", EN_RUN_LOCAL, {kInt, kAny}, {}, SetArg},
};

}  // namespace

// The main binding's own rows, then its topics' units; joined on first use, since the units' tables
// live in other translation units.
std::span<st_Function const> GetMainFunctions() {
  static std::vector<st_Function> const rows = [] {
    std::vector<st_Function> all(std::begin(kOrvelGameScriptBindingFunctions),
                                 std::end(kOrvelGameScriptBindingFunctions));
    for (std::span<st_Function const> unit :
         {GetMeasureFunctions(), GetSimFunctions(), GetWorkplaceFunctions(), GetDynastyFunctions(),
          GetMovementFunctions(), GetQuestFunctions(), GetPresentationFunctions(),
          GetMessageFunctions(), GetTownFunctions(), GetJusticeFunctions(), GetCutsceneFunctions()})
      all.insert(all.end(), unit.begin(), unit.end());
    return all;
  }();
  return rows;
}

std::span<st_SubBinding const> GetScriptBindings() {
  // The units' tables are spans of other translation units: filled in on first use.
  static st_SubBinding const bindings[] = {
      {"building", GetBuildingFunctions()}, {"weather", GetWeatherFunctions()},
      {"camera", GetCameraFunctions()},     {"office", GetOfficeFunctions()},
      {"main", GetMainFunctions()},
  };
  return bindings;
}

std::span<st_Constant const> GetScriptConstants() { return kConstants; }

}  // namespace yarvo::orvelgameobjects::script

namespace yarvo::orvelgameobjects {

bool OrvelGameObjects_ScriptBinding(void* L) {
  if (!L) return true;
  auto* state = static_cast<lua_State*>(L);
  script::OpenPackage(state);
  for (script::st_SubBinding const& binding : script::GetScriptBindings())
    script::RegisterFunctions(state, binding.m_Functions);
  return true;
}

}  // namespace yarvo::orvelgameobjects
