// The generic wrapper of the game's script functions and the call object its bodies read.
#include "orvelgameobjects/ScriptFrame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/Market.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Room.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/Position.h"
#include "playcore/ScriptHelpers.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
#include "lua_orvel.h"
}

namespace yarvo::orvelgameobjects::script {

namespace {

// A sim stands for the office it holds.
cl_RootRef* NarrowToOffice(cl_RootRef* object) {
  // The cast is tried first, so an alias that already names an office is returned as it is. AsSim
  // and SimOffice are reached only when that cast fails.
  if (auto* office = yarvo::DynamicCast<cl_Office>(object)) return office;
  return SimOffice(AsSim(object));
}

cl_RootRef* NarrowToSim(cl_RootRef* object) { return SimObject(AsSim(object)); }

int MeasureByName(char const* name) { return playcore::lookup::measure::Name2ID(name); }
int SkillByName(char const* name) { return playcore::lookup::skill::Name2ID(name); }
int ImpactByName(char const* name) { return playcore::lookup::impact::Name2ID(name); }
int ItemByName(char const* name) { return playcore::lookup::item::Name2ID(name); }

// Truncated toward zero and held within int's range; NaN gives 0.
int ToInt(double value) {
  // NaN is the only value that differs from itself. It would fail both range tests below and reach
  // the cast, where converting it to int is undefined.
  if (!(value == value)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to int is
  // undefined. So 3e9 gives 2147483647 and -2.7 gives -2.
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// A string counts when Lua can convert it, so "12" is numeric and "abc" is not.
bool IsNumeric(lua_State* state, int index) {
  int const type = lua_type(state, index);
  return (type == LUA_TNUMBER || type == LUA_TSTRING) && lua_isnumber(state, index);
}

bool IsText(lua_State* state, int index) {
  int const type = lua_type(state, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER;
}

// An object that was removed from the world (or is being removed) is no longer the one the
// alias was given for: its world link and its place in the lookups are gone.
bool HasLeftWorld(cl_RootRef* object) {
  // The test applies to sim objects only. Anything that fails the cast is reported as still
  // present, because it has no world link to lose.
  auto* simObject = yarvo::DynamicCast<playcore::cl_SimObject>(object);
  return simObject && (simObject->IsDestroyed() || !simObject->GetWorld());
}

char const* KindText(en_ArgKind kind) {
  switch (kind) {
    case EN_ARG_ALIAS:
      return "alias";
    case EN_ARG_STRING:
    case EN_ARG_NAME:
      return "string";
    case EN_ARG_INT:
      return "integer";
    case EN_ARG_FLOAT:
      return "float";
    case EN_ARG_NUMBER:
      return "number";
    case EN_ARG_BOOL:
      return "boolean";
    default:
      return "value";
  }
}

// How many values a row takes at most (-1: any number) and at least; the result is how many of
// its arguments are checked one by one (those before its end or its rest or pairs argument).
int CountLimits(st_Function const& row, int& most, int& least) {
  // Example: a required alias followed by an optional integer gives most 2, least 1 and result 2.
  // A required alias followed by a rest argument gives most -1, least 1 and result 1.
  most = 0;
  least = 0;
  int i = 0;
  for (; i < kMaxArgs && row.m_Args[i].m_Kind != EN_ARG_END; ++i) {
    st_Arg const& arg = row.m_Args[i];
    if (arg.m_Kind == EN_ARG_REST || arg.m_Kind == EN_ARG_PAIRS) {
      most = -1;
      return i;
    }
    most = i + 1;
    // The minimum is the position of the last required argument, not a count of required ones. An
    // optional argument placed before a required one must therefore still be passed, if only as
    // nil.
    if (!arg.m_bOptional) least = i + 1;
  }
  // A row that ends in an argument of any kind takes what follows as well.
  if (most > 0 && row.m_Args[most - 1].m_Kind == EN_ARG_ANY) most = -1;
  return i;
}

}  // namespace

// ReadArgument calls a role's function on the object found under an alias. A null result means the
// object cannot play that role, which fails a required argument.
st_AliasRole const kObject{"Object", &NarrowTo<cl_OrvelObject>};
st_AliasRole const kSimObject{"SimObject", &NarrowTo<playcore::cl_SimObject>};
st_AliasRole const kMeasureObject{"MeasureObject", &NarrowTo<playcore::cl_MeasureSimObject>};
st_AliasRole const kNode{"Node", &NarrowTo<kernel::cl_CoreNode>};
st_AliasRole const kSim{"Sim", &NarrowToSim};
st_AliasRole const kDynasty{"Dynasty", &NarrowTo<cl_Dynasty>};
st_AliasRole const kBuilding{"Building", &NarrowTo<cl_Building>};
st_AliasRole const kSettlement{"Settlement", &NarrowTo<cl_Settlement>};
st_AliasRole const kCart{"Cart", &NarrowTo<cl_Cart>};
st_AliasRole const kShip{"Ship", &NarrowTo<cl_Ship>};
st_AliasRole const kOffice{"Office", &NarrowToOffice};
st_AliasRole const kRoom{"Room", &NarrowTo<cl_Room>};
st_AliasRole const kPosition{"Position", &NarrowTo<playcore::cl_Position>};
st_AliasRole const kMover{"Mover", &NarrowTo<cl_MovingSimObject>};
st_AliasRole const kMarket{"Market", &NarrowTo<cl_Market>};

st_NameKind const kMeasureName{"measure", &MeasureByName, "invalid measure found (%s)."};
st_NameKind const kSkillName{"skill", &SkillByName, "invalid skill found (%s)."};
st_NameKind const kImpactName{"impact", &ImpactByName, "invalid impact found (%s)."};
// There is no message for this kind, so an unknown upgrade name gives the identifier -1 without a
// report, unlike its neighbours.
st_NameKind const kUpgradeName{"upgrade", &BuildingUpgradeID, nullptr};
st_NameKind const kItemName{"item", &ItemByName, "invalid item found (%s)."};

// Without a script manager the answer depends on world setup alone. CallFunction asks this before
// it looks at any argument of a row marked EN_RUN_WORLD.
bool MayChangeWorld() {
  shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::PeekInstance();
  return (manager && manager->IsInSimulation()) || cl_WorldPrepare::IsSettingUp();
}

bool CanYield(lua_State* state) {
  shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::FromLuaState(state);
  // Three conditions must hold besides a running script: it is scheduled, the call came in on that
  // script's own Lua state and not on another coroutine, and Lua itself can yield at this point.
  shellkit::cl_LuaScript* script = manager ? manager->GetRunningScript() : nullptr;
  return script && script->GetScheduleType() != shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED &&
         script->GetLuaState() == state && lua_orvel_canyield(state);
}

// ---- the call object

int cl_Call::GetArgCount() const { return m_Top; }

// An explicit nil counts as absent, the same as an argument beyond the end of the list.
bool cl_Call::Has(int index) const {
  return index >= 1 && index <= m_Top && !lua_isnil(m_pState, index);
}

// The slots are numbered from 1 like Lua's arguments, and CallFunction fills them before the body
// runs. An index outside 1 to kMaxArgs gives null instead of reading past the array.
cl_RootRef* cl_Call::GetObject(int index) const {
  return index >= 1 && index <= kMaxArgs ? m_apObjects[index] : nullptr;
}

// The default is returned when the argument is absent or not numeric. That is how an optional
// argument of the wrong type, which ReadArgument lets through, ends up as the default.
int cl_Call::GetInt(int index, int def) const {
  return index <= m_Top && IsNumeric(m_pState, index) ? ToInt(lua_tonumber(m_pState, index)) : def;
}

float cl_Call::GetFloat(int index, float def) const {
  return index <= m_Top && IsNumeric(m_pState, index)
             ? static_cast<float>(lua_tonumber(m_pState, index))
             : def;
}

double cl_Call::GetNumber(int index, double def) const {
  return index <= m_Top && IsNumeric(m_pState, index) ? lua_tonumber(m_pState, index) : def;
}

// Only a real Lua boolean is read. Lua's own truth rule would turn 0 or a string into true,
// whereas here both give the default.
bool cl_Call::GetBool(int index, bool def) const {
  return index <= m_Top && lua_type(m_pState, index) == LUA_TBOOLEAN
             ? lua_toboolean(m_pState, index) != 0
             : def;
}

// lua_tostring turns a number into a string in its stack slot. The returned pointer belongs to Lua
// and holds only while that value stays on the stack.
char const* cl_Call::GetString(int index, char const* def) const {
  return index <= m_Top && IsText(m_pState, index) ? lua_tostring(m_pState, index) : def;
}

int cl_Call::GetID(int index) const { return index >= 1 && index <= kMaxArgs ? m_aIDs[index] : -1; }

shellkit::cl_LuaScript* cl_Call::GetScript() const { return playcore::GetRunningScript(); }
cl_RootRef* cl_Call::GetContextObject() const { return playcore::GetContextObject(); }
playcore::cl_AliasDataHolder* cl_Call::GetDataHolder() const { return playcore::GetDataHolder(); }
playcore::cl_Measure* cl_Call::GetMeasure() const { return playcore::GetMeasure(); }

cl_OrvelWorld* cl_Call::GetWorld() const {
  cl_RootRef* object = playcore::GetContextObject();
  // The search goes from the nearest source to the widest: the context object itself, then the
  // world that object belongs to, and last the node \World under the core. The result is null if
  // all three fail.
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object)) return world;
  if (auto* game = yarvo::DynamicCast<cl_OrvelObject>(object)) {
    if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(game->GetWorld())) return world;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

void cl_Call::PushBool(bool value) {
  lua_pushboolean(m_pState, value ? 1 : 0);
  // m_Results must rise with each value pushed, because CallFunction returns it to Lua as the
  // number of results and pops that many when an alias name is refused.
  ++m_Results;
}

void cl_Call::PushNumber(double value) {
  lua_pushnumber(m_pState, value);
  ++m_Results;
}

void cl_Call::PushString(char const* value) {
  // Lua pushes nil for a null pointer, so the empty string keeps the result a string for the
  // script.
  lua_pushstring(m_pState, value ? value : "");
  ++m_Results;
}

void cl_Call::PushNil() {
  lua_pushnil(m_pState);
  ++m_Results;
}

bool cl_Call::AcceptAliasName(char const* name) {
  if (!name) return false;
  if (std::strlen(name) <= kMaxAliasName) return true;
  // The flag limits the report to one per call, however often the body asks for the name. It also
  // makes CallFunction discard the body's results afterwards.
  if (!m_bNameRefused)
    Report("the alias name %.24s... is longer than %zu characters", name, kMaxAliasName);
  m_bNameRefused = true;
  return false;
}

char const* cl_Call::GetAliasName(int nameIndex) {
  char const* name = GetString(nameIndex, nullptr);
  return AcceptAliasName(name) ? name : nullptr;
}

bool cl_Call::StoreAlias(int nameIndex, kernel::cl_Serializeable* object) {
  // The name is read before the object is tested, so a name that is too long marks the call as
  // refused even when there is no object to store.
  char const* name = GetAliasName(nameIndex);
  playcore::cl_AliasDataHolder* holder = GetDataHolder();
  if (!object || !name || !holder) return false;
  holder->AddAlias(name, object, false);
  return true;
}

bool cl_Call::HandBack(int nameIndex, kernel::cl_Serializeable* object) {
  bool const handed = StoreAlias(nameIndex, object);
  PushBool(handed);
  return handed;
}

void cl_Call::PushFailure() {
  for (st_Value const& value : m_Row.m_Failure.m_Values) {
    switch (value.m_Kind) {
      case EN_VALUE_NONE:
        // The first EN_VALUE_NONE ends the list, so a row whose list starts with it returns no
        // values. A break here would leave only the switch and carry on with the next entry.
        return;
      case EN_VALUE_NIL:
        PushNil();
        break;
      case EN_VALUE_BOOL:
        PushBool(value.m_Number != 0.0);
        break;
      case EN_VALUE_NUMBER:
        PushNumber(value.m_Number);
        break;
      case EN_VALUE_STRING:
        PushString(value.m_Text);
        break;
    }
  }
}

void cl_Call::Report(char const* format, ...) {
  va_list args;
  va_start(args, format);
  char text[512];
  // The text is cut to fit the buffer, always with its terminating zero. It is then passed on as
  // an argument of "%s: %s", so a percent sign that came from a script is not read as a format.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  playcore::ScriptError(m_pState, "%s: %s", m_Row.m_Name, text);
}

bool cl_Call::Yield(double code, double argument) {
  // Nothing has been pushed when this returns false, so the body can still push ordinary results
  // instead.
  if (!CanYield(m_pState)) return false;
  // The two values are not counted in m_Results. CallFunction hands exactly two to lua_yield once
  // m_bYield is set, so both must be on top of the stack when the body returns.
  lua_pushnumber(m_pState, code);
  lua_pushnumber(m_pState, argument);
  m_bYield = true;
  return true;
}

bool cl_Call::Yield(double code, char const* message) {
  if (!CanYield(m_pState)) return false;
  lua_pushnumber(m_pState, code);
  lua_pushstring(m_pState, message ? message : "");
  m_bYield = true;
  return true;
}

// ---- the wrapper

namespace {

// Checks argument `index` against its row entry and resolves it into the call; false (reported)
// when the call must fail.
bool ReadArgument(cl_Call& call, lua_State* state, int top, int index, st_Arg const& arg,
                  cl_RootRef*& object, int& id) {
  // The value's type is asked once; the checks below read it (a string's numeric test still asks
  // Lua). Nothing before the checks converts the value.
  int const type = index <= top ? lua_type(state, index) : LUA_TNONE;
  bool const given = type != LUA_TNONE && type != LUA_TNIL;
  bool const text = type == LUA_TSTRING || type == LUA_TNUMBER;
  auto numeric = [&] {
    return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(state, index));
  };
  switch (arg.m_Kind) {
    case EN_ARG_ALIAS: {
      if (!given || !text) {
        // An optional alias of the wrong type is accepted as if it were missing, and the object
        // slot is left as it was.
        if (arg.m_bOptional) return true;
        call.Report("wrong parameter %d - 'alias' expected.", index);
        return false;
      }
      char const* name = lua_tostring(state, index);
      cl_RootRef* found = nullptr;
      // The empty string stands for the context object of the running script, so it needs no entry
      // in the data holder.
      if (*name) {
        if (playcore::cl_AliasDataHolder* holder = playcore::GetDataHolder())
          found = holder->GetAlias(name);
      } else {
        found = playcore::GetContextObject();
      }
      if (!found) {
        if (arg.m_bOptional) return true;
        call.Report("no alias object with the name %s found", name);
        return false;
      }
      // This fails the call even for an optional argument: the script did name an object, and the
      // body must not work on one that is gone.
      if (HasLeftWorld(found)) {
        call.Report("the object of the alias %s has left the world", name);
        return false;
      }
      object = arg.m_pRole ? arg.m_pRole->m_Narrow(found) : found;
      // An object of another class counts as missing, without a report.
      return object || arg.m_bOptional;
    }
    case EN_ARG_STRING:
      // Numbers pass as strings because Lua converts them when GetString reads them.
      if (given && text) return true;
      break;
    case EN_ARG_INT:
    case EN_ARG_FLOAT:
    case EN_ARG_NUMBER:
      if (given && numeric()) return true;
      break;
    case EN_ARG_BOOL:
      if (given && type == LUA_TBOOLEAN) return true;
      break;
    case EN_ARG_NAME:
      // The slot is set first, so an argument that is missing or of the wrong type leaves -1 for
      // GetID.
      id = -1;
      // A number, or a string that reads as one, is taken as the identifier without a lookup: "7"
      // gives 7.
      if (given && numeric()) {
        id = ToInt(lua_tonumber(state, index));
        return true;
      }
      if (given && type == LUA_TSTRING) {
        char const* name = lua_tostring(state, index);
        id = arg.m_pNameKind ? arg.m_pNameKind->m_Lookup(name) : -1;
        // An unknown name is reported but does not fail the call. The body runs and must deal with
        // the identifier -1 itself.
        if (id == -1 && arg.m_pNameKind && arg.m_pNameKind->m_Unknown)
          call.Report(arg.m_pNameKind->m_Unknown, name);
        return true;
      }
      break;
    case EN_ARG_ANY:
      // Position alone counts here, so an explicit nil is accepted while a missing argument is
      // not.
      if (index <= top) return true;
      break;
    default:
      return true;
  }
  if (arg.m_bOptional) return true;
  call.Report("wrong parameter %d - '%s' expected.", index, KindText(arg.m_Kind));
  return false;
}

}  // namespace

int CallFunction(lua_State* state) {
  // The row travels as the closure's upvalue, which lets this one C function serve each name that
  // RegisterFunctions installs.
  auto const& row = *static_cast<st_Function const*>(lua_touserdata(state, lua_upvalueindex(1)));
  playcore::cl_ScriptFunctionScope scope(state, __FILE__, __LINE__);
  cl_Call call(state, row);
  int const top = lua_gettop(state);
  // The argument count is fixed before anything is pushed. The getters compare against it, so
  // results lying above the arguments are never read as arguments.
  call.m_Top = top;
  if (row.m_Run == EN_RUN_WORLD && !MayChangeWorld()) {
    call.Report("changes the world outside the simulation step");
    call.PushFailure();
    return call.GetResultCount();
  }
  int most = 0, least = 0;
  int const checked = CountLimits(row, most, least);
  // The count includes nils passed explicitly. With least 2, the call f(a, nil) gets past this
  // test, and ReadArgument then judges the nil by its kind.
  if (top < least) {
    call.Report("too few arguments (%d given, %d expected)", top, least);
    call.PushFailure();
    return call.GetResultCount();
  }
  if (most >= 0 && top > most) {
    call.Report("too many arguments (%d given, at most %d expected)", top, most);
    call.PushFailure();
    return call.GetResultCount();
  }
  for (int i = 0; i < checked; ++i) {
    st_Arg const& arg = row.m_Args[i];
    // The first argument that fails ends the call before the body runs, so a body can rely on its
    // required arguments having passed their checks.
    if (!ReadArgument(call, state, top, i + 1, arg, call.m_apObjects[i + 1], call.m_aIDs[i + 1])) {
      call.PushFailure();
      return call.GetResultCount();
    }
  }
  row.m_Body(call);
  // lua_yield has to be the return value of the C function. Results the body pushed earlier are
  // not passed on, since only the top two values are taken.
  if (call.IsYielding()) return lua_yield(state, 2);
  if (call.IsNameRefused()) {
    // Whatever the body made of the call, the script asked for an alias it cannot have.
    lua_pop(state, call.m_Results);
    // The count must go back to zero along with the pop. PushFailure adds to it, and a stale count
    // would make Lua return the script's arguments as results too.
    call.m_Results = 0;
    call.PushFailure();
  }
  return call.GetResultCount();
}

void RegisterFunctions(lua_State* state, std::span<st_Function const> functions) {
  for (st_Function const& function : functions) {
    // Only the row's address is stored, so the table behind the span must outlive the Lua state.
    // The closure takes the pointer off the stack and lua_setglobal takes the closure, which
    // leaves the stack level after each row.
    lua_pushlightuserdata(state, const_cast<st_Function*>(&function));
    lua_pushcclosure(state, &CallFunction, 1);
    lua_setglobal(state, function.m_Name);
  }
}

}  // namespace yarvo::orvelgameobjects::script
