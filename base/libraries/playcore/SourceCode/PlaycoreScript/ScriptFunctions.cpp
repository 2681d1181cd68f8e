// The framework's global script functions: properties, object lists, searches, measure control,
// aliases and data values, object flags, database and settings, random numbers and the cursor.
// Argument faults are reported through ScriptError and replaced by defaults; a missing context
// gives the neutral result. The graphics functions live beside, in ScriptGfxFunctions.cpp.
#include <cmath>

#include "PlaycoreScript.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/String.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/FilterManager.h"
#include "playcore/Game.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptHelpers.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/WinConstants.h"
#include "playcore/WindowManager.h"
#include "services/Database.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "services/Table.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::playcore::script {

using kernel::cl_CoreNode;

// For a simulated object its own world is the answer even if that is null; the second cast is not
// tried then. Unlike the random source in PlaycoreBinding.cpp, there is no fallback to the node
// "\World", so callers have to test for null.
cl_SimWorld* GetContextWorld() {
  cl_RootRef* object = GetContextObject();
  if (auto* sim = DynamicCast<cl_SimObject>(object)) return sim->GetWorld();
  return DynamicCast<cl_SimWorld>(object);
}

// Uses PeekInstance and tests it, so a call without a core gives null. Nothing is cached: the node
// is looked up on each call.
i_Game* GetGame() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? DynamicCast<i_Game>(core->FindNode("\\Application\\Game")) : nullptr;
}

// Returns 1, the number of results Lua is to take from the stack, so that a script function can
// end with "return PushBool(...)". PushNumber follows the same pattern.
int PushBool(lua_State* state, bool value) {
  lua_pushboolean(state, value);
  return 1;
}

int PushNumber(lua_State* state, double value) {
  lua_pushnumber(state, value);
  return 1;
}

namespace {

shellkit::cl_LuaScriptMgr* ScriptManager() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? DynamicCast<shellkit::cl_LuaScriptMgr>(core->FindNode("\\ScriptMgr")) : nullptr;
}

// Resolves the alias in the given argument and casts it to the class the caller needs. An alias
// that resolves to nothing and an object of another class both end as null, so a caller needs a
// single test.
template <class T>
T* AliasOf(lua_State* state, unsigned int index) {
  return DynamicCast<T>(GetParamAlias(state, index, nullptr, true));
}

// ---- object properties

int SetProperty(lua_State* state) {
  // The kind of property follows the Lua value: whole numbers become int properties, other numbers
  // float properties, everything else a string property. The type test is strict, so the text "5"
  // is stored as a string and the number 5 as an int. False means that the node or the name was
  // missing.
  auto* node = AliasOf<cl_CoreNode>(state, 1);
  if (!node) return PushBool(state, false);
  char const* name = GetParamString(state, 2, nullptr, true);
  if (!name) return PushBool(state, false);
  kernel::cl_Property* existing = node->GetProperty(name);
  // An existing property of another kind is removed before the new value is set, so the stored
  // kind follows the value. If a name holds the int 5 and the script sets 2.5, the int property
  // goes and SetValueFloat starts without it. A property of the right kind stays and only changes
  // its value.
  auto replaceUnless = [&](st_ObjectCreateStruct const* kind) {
    if (existing ? existing->GetCreateStruct() != kind : kind == &kernel::cl_StringProperty::m_cs)
      node->RemoveProperty(name);
  };
  if (lua_type(state, 3) == LUA_TNUMBER) {
    double const value = lua_tonumber(state, 3);
    // Whether a number is whole is decided after narrowing to float. 3 goes the int way and 2.5
    // the float way, but 16777216.5 also counts as whole, since float has no fractions at that
    // size.
    float const narrow = static_cast<float>(value);
    if (narrow == std::floor(narrow)) {
      replaceUnless(&kernel::cl_IntProperty::m_cs);
      node->SetValueInt(name, GetParamInt(state, 3, 0, false));
    } else {
      replaceUnless(&kernel::cl_FloatProperty::m_cs);
      node->SetValueFloat(name, narrow);
    }
  } else {
    char const* text = GetParamString(state, 3, "", false);
    replaceUnless(&kernel::cl_StringProperty::m_cs);
    node->SetValueString(name, text);
  }
  return PushBool(state, true);
}

int GetProperty(lua_State* state) {
  auto* node = AliasOf<cl_CoreNode>(state, 1);
  char const* name = GetParamString(state, 2, "default", true);
  kernel::cl_Property* property = node ? node->GetProperty(name) : nullptr;
  float number = 0;
  kernel::cl_String text;
  // The number is tried before the text, so a property that can be read as a float reaches the
  // script as a number. Nil is left for a missing node, a missing property and one that gives
  // neither.
  if (property && property->GetValueFloat(number)) return PushNumber(state, number);
  if (property && property->GetValueString(text)) {
    lua_pushstring(state, text.GetBuffer() ? text.GetBuffer() : "");
    return 1;
  }
  lua_pushnil(state);
  return 1;
}

int HasProperty(lua_State* state) {
  auto* node = AliasOf<cl_CoreNode>(state, 1);
  char const* name = GetParamString(state, 2, "default", true);
  // A missing node and a missing property both give false; the script cannot tell them apart.
  return PushBool(state, node && node->GetProperty(name) != nullptr);
}

int RemoveProperty(lua_State* state) {
  auto* node = AliasOf<cl_CoreNode>(state, 1);
  char const* name = GetParamString(state, 2, "default", true);
  return PushBool(state, node && node->RemoveProperty(name));
}

// ---- object lists

int ListNew(lua_State* state) {
  char const* name = GetParamString(state, 1, "default", true);
  if (cl_AliasDataHolder* holder = GetDataHolder()) holder->ObtainAliasedList(name);
  return 0;
}

int ListAdd(lua_State* state) {
  auto* list = AliasOf<cl_CoreNode>(state, 1);
  cl_RootRef* object = GetParamAlias(state, 2, nullptr, true);
  // The test for an existing link keeps each object in the list once, so adding it again changes
  // nothing. ListMerge keeps the same rule.
  if (list && object && !list->IsLink(*object)) list->AddLink(*object);
  return 0;
}

int ListMerge(lua_State* state) {
  auto* list = AliasOf<cl_CoreNode>(state, 1);
  auto* other = AliasOf<cl_CoreNode>(state, 2);
  // Merging a list with itself would add nothing, as all its elements are already in it, so it
  // ends here together with the missing lists.
  if (!list || !other || list == other) return 0;
  for (int i = 0; i < other->GetLinkCnt(); ++i) {
    cl_RootRef* element = other->GetLinkAt(i);
    // Empty links are skipped, and elements already present are not linked twice. The other list
    // is only read and keeps its elements.
    if (element && !list->IsLink(*element)) list->AddLink(*element);
  }
  return 0;
}

int ListRemove(lua_State* state) {
  auto* list = AliasOf<cl_CoreNode>(state, 1);
  cl_RootRef* object = GetParamAlias(state, 2, nullptr, true);
  if (list && object) {
    list->RemoveLink(*object);
    list->Resize();
  }
  return 0;
}

int ListClear(lua_State* state) {
  if (auto* list = AliasOf<cl_CoreNode>(state, 1)) list->RemoveAllLinks();
  return 0;
}

int ListSize(lua_State* state) {
  auto* list = AliasOf<cl_CoreNode>(state, 1);
  // An alias that is no list counts as size 0, the same answer as for an empty list.
  return PushNumber(state, list ? list->GetLinkCnt() : 0);
}

int ListGetElement(lua_State* state) {
  auto* list = AliasOf<cl_CoreNode>(state, 1);
  int const index = GetParamInt(state, 2, 0, true);
  char const* name = GetParamString(state, 3, "default", true);
  cl_AliasDataHolder* holder = GetDataHolder();
  // The index counts from 0: a list of 3 takes 0, 1 and 2. For anything else the function gives
  // false and leaves the alias name as it was, so a script can count up until the answer is false.
  if (!list || !holder || index < 0 || index >= list->GetLinkCnt()) return PushBool(state, false);
  // Links can hold any cl_RootRef, but the holder is given a cl_Serializeable. An empty link or an
  // element of another class gives false.
  auto* element = DynamicCast<kernel::cl_Serializeable>(list->GetLinkAt(index));
  if (!element) return PushBool(state, false);
  holder->AddAlias(name, element, false);
  return PushBool(state, true);
}

int ListContains(lua_State* state) {
  auto* list = AliasOf<cl_CoreNode>(state, 1);
  cl_RootRef* object = GetParamAlias(state, 2, nullptr, true);
  return PushBool(state, list && object && list->IsLink(*object));
}

// ---- search

enum class en_Search { EN_TEXT, EN_ID, EN_NAME };

// Shared by the three search functions. Only EN_ID takes a path of its own; text and name searches
// both read argument 2 as filter text and go through Find. The result is the number found, with 0
// also standing for a missing filter manager, data holder or start object.
int Search(lua_State* state, en_Search kind) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* filters = core ? DynamicCast<cl_FilterManager>(core->FindNode("\\FilterManager")) : nullptr;
  cl_AliasDataHolder* holder = GetDataHolder();
  if (!filters || !holder) return PushNumber(state, 0);
  char const* what = GetParamString(state, 1, "", true);
  // The smart pointer keeps the node alive for the search and frees it on the early return below.
  // It outlives this function only if something else takes a reference to it.
  cl_SmartPointer<cl_CoreNode> results = new cl_CoreNode();
  results->SetName("FilterNode");
  cl_CoreNode* candidates = nullptr;
  // "WORLD", in upper or lower case, leaves the candidates null, so the search is not tied to one
  // object. Any other text is read as the alias of a single object.
  if (!kernel::EqualsNoCase(what, "WORLD")) {
    cl_RootRef* object = GetParamAlias(state, 1, nullptr, true);
    if (!object) return PushNumber(state, 0);
    results->AddLink(*object);
    // The same node serves as input and output: it goes in holding the one object to test and is
    // filled with the results. The filter manager is therefore handed the same pointer twice.
    candidates = results;
  }
  kernel::cl_String filter;
  int filterID = 0;
  if (kind == en_Search::EN_ID)
    filterID = GetParamInt(state, 2, 0, true);
  else
    filter = GetParamString(state, 2, "", true);
  char const* resultName = GetParamString(state, 3, "", true);
  // The default of -1 is passed on when the script gives no limit.
  int const max = GetParamInt(state, 4, -1, true);
  cl_SimWorld* world = GetContextWorld();
  int const found = kind == en_Search::EN_ID
                        ? filters->FindByID(world, candidates, filterID, results, holder, max)
                        : filters->Find(world, candidates, filter, results, holder, max);
  // The result name is bound only when something was found. After a search without a hit, a name
  // that was already in use still refers to its earlier object, so scripts must test the count
  // before using it.
  if (found > 0) holder->AddAliasByNode(resultName, results);
  return PushNumber(state, found);
}

int Find(lua_State* state) { return Search(state, en_Search::EN_TEXT); }
int FindByID(lua_State* state) { return Search(state, en_Search::EN_ID); }
int FindByName(lua_State* state) { return Search(state, en_Search::EN_NAME); }

// ---- measures, commands and panels

// A filter text whose integer value is 1 or more stands for a filter ID.
int FilterID(char const* filter) { return filter ? kernel::cl_String(filter).ToInteger() : 0; }

// Behind both SendCommand and SendCommandNoWait in the embedded script. The first goes on to wait
// for "WaitForCommand" when this gives true, so false has to mean that no command was sent.
int CSendCommand(lua_State* state) {
  cl_RootRef* target = GetParamAlias(state, 1, nullptr, true);
  char const* command = GetParamString(state, 2, "", false);
  char const* filter = GetParamString(state, 3, "", false);
  cl_Measure* measure = GetMeasure();
  if (!measure || !target) return PushBool(state, false);
  int const id = FilterID(filter);
  // The filter picks the overload: "12" sends the command with filter ID 12, while a text without
  // a positive number goes on as filter text.
  return PushBool(state, id >= 1 ? measure->SendCommand(target, command, id)
                                 : measure->SendCommand(target, command, filter));
}

int BlockChar(lua_State* state) {
  cl_RootRef* object = GetParamAlias(state, 1, nullptr, true);
  cl_Measure* measure = GetMeasure();
  // All three must hold: a running measure, a target, and the measure's consent. Without the first
  // two the measure is not asked.
  return PushBool(state, measure && object && measure->BlockChar(object));
}

int CWaitForSelection(lua_State* state) {
  char const* filter = GetParamString(state, 2, "", true);
  // Argument 2 is read before argument 1, because the default of the alias name depends on it:
  // "default" for a filter text, an empty name for a filter ID.
  int const id = FilterID(filter);
  char const* alias = GetParamString(state, 1, id >= 1 ? "" : "default", true);
  cl_Measure* measure = GetMeasure();
  // The embedded WaitForSelection waits for "WaitForGUI" on every result other than -1. Without a
  // measure -1 has to be the answer, or the script would wait for a selection nobody was asked
  // for.
  if (!measure) return PushNumber(state, -1);
  return PushNumber(state, id >= 1 ? measure->WaitForSelection(alias, id)
                                   : measure->WaitForSelection(alias, filter));
}

// Ends the calling scheduled script at once: it is suspended with "sleep 1" and, being stopped
// or ended by its measure, never resumed. Only a script running on this very coroutine can be.
int EndScheduledScript(lua_State* state, bool stop) {
  shellkit::cl_LuaScriptMgr* manager = ScriptManager();
  shellkit::cl_LuaScript* script = manager ? manager->GetRunningScript() : nullptr;
  // Three things rule the script out: none is running, it was not scheduled and so has nobody to
  // resume it, or the call comes from another coroutine, where a yield would suspend only that
  // one. In these cases the function gives no result and the script simply runs on.
  if (!script || script->GetScheduleType() == shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED ||
      script->GetLuaState() != state)
    return 0;
  // Must come before the yield, as nothing after lua_yield runs in this function.
  if (stop) script->Stop();
  lua_pushnumber(state, 1);
  lua_pushnumber(state, 1);
  // lua_yield suspends the coroutine only as the return value of the C function Lua called. That
  // is why StopMeasure and StopScheduledScript return this function's result directly; any work
  // they need to do has to be done before the call.
  return lua_yield(state, 2);
}

int StopMeasure(lua_State* state) {
  // Only an object that can own measures can stop one. For any other context the function does
  // nothing, and the script is not suspended either.
  auto* owner = DynamicCast<cl_MeasureSimObject>(GetContextObject());
  if (!owner) return 0;
  // The measure is named by its unique ID and stopped through its owner, not directly. The script
  // itself is then only suspended, since ending it comes with the end of the measure.
  if (cl_Measure* measure = GetMeasure()) owner->StopMeasure(measure->GetMeasureUniqueId());
  return EndScheduledScript(state, false);
}

// Stops the script alone and leaves its measure untouched, unlike StopMeasure above.
int StopScheduledScript(lua_State* state) { return EndScheduledScript(state, true); }

int MsgDebugMeasure(lua_State* state) {
  char const* text = GetParamString(state, 1, "default", true);
  if (cl_Measure* measure = GetMeasure()) measure->SetDebugMessage(text);
  return 0;
}

int MeasureSetPriority(lua_State* state) {
  int const priority = GetParamInt(state, 1, 0, false);
  cl_Measure* measure = GetMeasure();
  // A priority has to be 1 or more. An argument that is no number is replaced by the default 0 and
  // so is refused here as well.
  if (!measure || priority <= 0) return PushBool(state, false);
  measure->SetInterruptValue(priority);
  return PushBool(state, true);
}

int MeasureGetPriority(lua_State* state) {
  cl_Measure* measure = GetMeasure();
  // -1 stands for no measure. It cannot come from MeasureSetPriority, which refuses values below
  // 1.
  return PushNumber(state, measure ? measure->GetInterruptValue() : -1);
}

int MeasureSetNotRestartable(lua_State*) {
  if (cl_Measure* measure = GetMeasure()) measure->SetRestart(false);
  return 0;
}

int MeasureClearRuntimeData(lua_State*) {
  if (cl_Measure* measure = GetMeasure()) measure->ClearRuntimeData();
  return 0;
}

int MeasureSetStopMode(lua_State* state) {
  // Fractions are cut off, so 1.9 sets mode 1. No check against the stop constants is made here:
  // whatever integer comes out is handed to the measure.
  int const mode = GetParamTruncated(state, 1, 0);
  if (cl_Measure* measure = GetMeasure()) measure->SetStopMode(mode);
  return 0;
}

// Looks at the object named in argument 1, whereas the functions above act on the measure of the
// calling script. Null covers an unknown alias, an object that cannot have measures and one that
// has none at the moment.
cl_Measure* CurrentMeasureOf(lua_State* state) {
  auto* owner = AliasOf<cl_MeasureSimObject>(state, 1);
  return owner ? owner->GetCurrentMeasure() : nullptr;
}

int GetCurrentMeasureName(lua_State* state) {
  cl_Measure* measure = CurrentMeasureOf(state);
  // Returns no value at all, which a script sees as nil in an assignment. GetCurrentMeasureID
  // answers 0 in the same case.
  if (!measure) return 0;
  kernel::cl_String const& name = measure->GetMeasureName();
  lua_pushstring(state, name.GetBuffer() ? name.GetBuffer() : "");
  return 1;
}

int GetCurrentMeasureID(lua_State* state) {
  cl_Measure* measure = CurrentMeasureOf(state);
  return PushNumber(state, measure ? measure->GetEntryId() : 0);
}

int GetCurrentMeasurePriority(lua_State* state) {
  auto* owner = AliasOf<cl_MeasureSimObject>(state, 1);
  // Asks the owner and not its current measure, so an owner without a running measure still gives
  // its own answer. 0 is only the reply for a missing owner.
  return PushNumber(state, owner ? owner->GetMeasurePriority() : 0);
}

int IsDriven(lua_State* state, EN_MEASURE_DRIVER driver) {
  cl_Measure* measure = GetMeasure();
  // Without a measure the answer is false for every driver, so a script cannot conclude from two
  // false answers that the third must be true.
  return PushBool(state, measure && measure->GetDriver() == driver);
}

int IsAIDriven(lua_State* state) { return IsDriven(state, EN_MEASURE_DRIVER_AI); }
int IsGUIDriven(lua_State* state) { return IsDriven(state, EN_MEASURE_DRIVER_GUI); }
int IsStateDriven(lua_State* state) { return IsDriven(state, EN_MEASURE_DRIVER_STATE); }

// The panel is a game module of class "cl_" + name under the node name; the game makes only
// game module classes from a name.
int CShowPanel(lua_State* state) {
  char const* name = GetParamString(state, 1, "default", true);
  cl_Measure* measure = GetMeasure();
  shellkit::cl_LuaScript* script = GetRunningScript();
  i_Game* game = GetGame();
  // All of these are needed before anything is attached: the panel gets the measure and the script
  // as links, so that it can reach them. An empty name is refused because it would leave just the
  // prefix as the class name.
  if (!*name || !measure || !script || !game) return PushBool(state, false);
  kernel::cl_String className("cl_");
  className += name;
  // The bare name is the node name and the prefixed one the class: the panel "Trade" becomes a
  // module "Trade" of class "cl_Trade". AttachModule reports nothing here, so the lookup that
  // follows decides whether it worked.
  game->AttachModule(name, className.GetBuffer());
  cl_GameModule* module = game->GetModuleByName(name);
  if (!module) return PushBool(state, false);
  // Both links are set before the module is enabled, so they are already in place when it starts
  // up.
  module->AddLink(*measure);
  module->AddLink(*script);
  if (game->EnableModule(name, 10)) return PushBool(state, true);
  // A panel that cannot be enabled is taken down again, so no unused module stays attached under
  // this name. The false that follows keeps the embedded ShowPanel from waiting for a panel that
  // never opened.
  game->DisableModule(name);
  game->DetachModule(name);
  return PushBool(state, false);
}

// ---- aliases and data values

int ChangeAlias(lua_State* state) {
  char const* from = GetParamString(state, 1, "", true);
  char const* to = GetParamString(state, 2, "default", true);
  cl_AliasDataHolder* holder = GetDataHolder();
  // Without a data holder the answer is false and nothing is renamed.
  return PushBool(state, holder && holder->ChangeAlias(from, to));
}

int RemoveAlias(lua_State* state) {
  char const* name = GetParamString(state, 1, "", true);
  // With a measure running, the alias is removed through the measure. "Owner", in any case, is the
  // exception and goes to the data holder, as every name does when there is no measure.
  if (cl_Measure* measure = GetMeasure(); measure && !kernel::EqualsNoCase(name, "Owner"))
    return PushBool(state, measure->RemoveAlias(name));
  cl_AliasDataHolder* holder = GetDataHolder();
  return PushBool(state, holder && holder->RemoveAlias(name));
}

int AliasExists(lua_State* state) {
  cl_AliasDataHolder* holder = GetDataHolder();
  // The type is tested by hand so that an argument of another type just gives false and reports no
  // fault. The test is strict: a number is refused, although Lua could convert it to text.
  if (lua_type(state, 1) != LUA_TSTRING || !holder) return PushBool(state, false);
  char const* name = lua_tostring(state, 1);
  // An empty name stands for the context object itself, so the question becomes whether there is
  // one.
  return PushBool(state, *name ? holder->GetAlias(name) != nullptr : GetContextObject() != nullptr);
}

int GetAliasByID(lua_State* state) {
  int const id = GetParamInt(state, 1, -1, true);
  char const* name = GetParamString(state, 2, "default", true);
  cl_SimWorld* world = GetContextWorld();
  cl_AliasDataHolder* holder = GetDataHolder();
  cl_SimObject* object = world ? world->GetObjectByID(id) : nullptr;
  // Nothing is bound unless both the object and the holder are there; after false, the alias name
  // still means what it meant before.
  if (!object || !holder) return PushBool(state, false);
  holder->AddAlias(name, object, false);
  return PushBool(state, true);
}

int SetData(lua_State* state) {
  char const* name = GetParamString(state, 1, "default", true);
  cl_AliasDataHolder* holder = GetDataHolder();
  if (lua_type(state, 2) == LUA_TNUMBER) {
    // Numbers are kept as float, so 16777217 is stored as 16777216. Text made of digits is no
    // number here and is stored as a string.
    float const value = static_cast<float>(lua_tonumber(state, 2));
    if (holder) holder->SetDataFloat(name, value);
  } else {
    char const* value = GetParamString(state, 2, "default", true);
    if (holder) holder->SetDataString(name, value);
  }
  return 0;
}

int RemoveData(lua_State* state) {
  char const* name = GetParamString(state, 1, "default", true);
  if (cl_AliasDataHolder* holder = GetDataHolder()) holder->RemoveData(name);
  return 0;
}

int GetData(lua_State* state) {
  char const* name = GetParamString(state, 1, "", true);
  cl_AliasDataHolder* holder = GetDataHolder();
  // The neutral answer is the number 0, given only for an empty name or a missing holder. For a
  // name that has no float value the string is read instead, and the result is text even if there
  // is none, so scripts should ask HasData first.
  if (!*name || !holder) return PushNumber(state, 0);
  if (holder->IsDataFloat(name)) return PushNumber(state, holder->GetDataFloat(name));
  char const* text = holder->GetDataString(name);
  lua_pushstring(state, text ? text : "");
  return 1;
}

int HasData(lua_State* state) {
  char const* name = GetParamString(state, 1, "", true);
  cl_AliasDataHolder* holder = GetDataHolder();
  return PushBool(state, holder && holder->HasData(name));
}

// ---- simulated objects

template <void (cl_SimObject::*Set)()>
int SetFlag(lua_State* state) {
  // The flag's method is a template argument, so each one gets a plain function of its own that
  // fits the function table. An alias that is no simulated object is passed over without a result.
  if (auto* object = AliasOf<cl_SimObject>(state, 1)) (object->*Set)();
  return 0;
}

// The reading side of the same pattern. A missing object gives false for each flag, so "not
// destroyed" does not prove that the object exists.
template <bool (cl_SimObject::*Is)() const>
int IsFlag(lua_State* state) {
  auto* object = AliasOf<cl_SimObject>(state, 1);
  return PushBool(state, object && (object->*Is)());
}

int GetID(lua_State* state) {
  auto* object = DynamicCast<cl_SimObject>(GetParamAlias(state, 1, nullptr, false));
  // -1 stands for no simulated object, so a script can tell it from the ID 0.
  return PushNumber(state, object ? object->GetID() : -1);
}

int CalcDistance(lua_State* state) {
  auto* first = AliasOf<cl_SimObject>(state, 1);
  auto* second = AliasOf<cl_SimObject>(state, 2);
  // Positions are compared only within one move area. Two objects in different areas give -1, as a
  // missing object does, and no distance between their coordinates is worked out.
  if (!first || !second || first->GetMoveAreaID() != second->GetMoveAreaID())
    return PushNumber(state, -1);
  return PushNumber(state, (first->GetPosition() - second->GetPosition()).Scalar());
}

// ---- database and settings

int GetDatabaseValue(lua_State* state) {
  char const* table = GetParamString(state, 1, "", true);
  int const id = GetParamInt(state, 2, 0, true);
  char const* column = GetParamString(state, 3, "", true);
  services::cl_Database* database = services::cl_Database::GetInstance();
  // Each step is tried only if the one before gave something, so a missing database, table or
  // record all end in the same empty text.
  services::cl_Table* found = database ? database->GetTable(table) : nullptr;
  services::cl_Record* record = found ? found->GetRecord(id) : nullptr;
  if (!record || !*column) {
    lua_pushstring(state, "");
    return 1;
  }
  // The type of the result follows the column: text if the record has a string for it, else a
  // number. A script that expects a number still gets a string when the record is missing.
  if (char const* text = record->GetString(column)) {
    lua_pushstring(state, text);
    return 1;
  }
  return PushNumber(state, record->GetFloat(column));
}

int GetSettingString(lua_State* state) {
  char const* section = GetParamString(state, 1, "default", true);
  char const* key = GetParamString(state, 2, "default", true);
  char const* def = GetParamString(state, 3, "default", true);
  i_Game* game = GetGame();
  // Without a game the script's own default comes back, so a setting can be read at any time.
  lua_pushstring(state, game ? game->GetSettingString(section, key, def) : def);
  return 1;
}

int GetSettingNumber(lua_State* state) {
  char const* section = GetParamString(state, 1, "default", true);
  char const* key = GetParamString(state, 2, "default", true);
  float const def = GetParamFloat(state, 3, 0.0f, true);
  i_Game* game = GetGame();
  return PushNumber(state, game ? game->GetSettingFloat(section, key, def) : def);
}

// ---- random numbers and the cursor

// Drawn from the world's generator and written to the sync log, so every peer draws alike.
int Rand(lua_State* state) {
  int const limit = GetParamTruncated(state, 1, 0);
  cl_SimWorld* world = GetContextWorld();
  // Tested before the log entry is written: a call without a world draws nothing and so must leave
  // no trace in the log either.
  if (!world) return PushNumber(state, 0);
  services::cl_SyncLogger::GetInstance()->AddLog(1, limit, __FILE__, __LINE__);
  shellkit::cl_LuaScript* script = GetRunningScript();
  // The script's file name goes along with the draw. Both the script and its file name may be
  // missing, and then an empty text takes their place, as WorldRand is handed a plain character
  // pointer.
  char const* file = script && script->GetFile().GetBuffer() ? script->GetFile().GetBuffer() : "";
  return PushNumber(state, world->WorldRand(limit, file, 1));
}

// Presentation only: differs between peers and never touches the world's generator.
int GFXRand(lua_State* state) {
  int const limit = GetParamTruncated(state, 1, 0);
  // The test also keeps the remainder from dividing by zero. With a limit of 6, a draw of 20 gives
  // 2; a limit of 0 or less gives 0 without drawing.
  return PushNumber(state, limit > 0 ? services::cl_LocalRand::Rand() % limit : 0);
}

bool SetCursorTexture(char const* texture) {
  // Peeks and does not create: without a window manager the cursor stays as it is and the script
  // gets false.
  cl_WindowManager* windows = cl_WindowManager::PeekInstance();
  return windows && windows->SetInputCursorTexture(texture, EN_TEXTUREMODE_TEXTURESIZE);
}

int SetMouseCursorTexture(lua_State* state) {
  char const* texture = GetParamString(state, 1, "default", true);
  return PushBool(state, SetCursorTexture(texture));
}

int ResetMouseCursorTexture(lua_State* state) {
  // Goes the same way as setting a texture, so the default cursor gets the same texture mode as
  // one chosen by a script.
  return PushBool(state, SetCursorTexture(cl_WinConstants::DEFAULT_INPUT_CURSOR_TEXTURE));
}

// The names on the left are the script's global names. CSendCommand, CWaitForSelection and
// CShowPanel are called by the embedded script in PlaycoreClassModule.cpp, so renaming one of them
// breaks its waiting form, and that shows only when a script calls it.
constexpr st_ScriptFunction kFunctions[] = {
    {"SetProperty", SetProperty},
    {"GetProperty", GetProperty},
    {"HasProperty", HasProperty},
    {"RemoveProperty", RemoveProperty},
    {"ListNew", ListNew},
    {"ListAdd", ListAdd},
    {"ListMerge", ListMerge},
    {"ListRemove", ListRemove},
    {"ListClear", ListClear},
    {"ListSize", ListSize},
    {"ListGetElement", ListGetElement},
    {"ListContains", ListContains},
    {"Find", Find},
    {"FindByID", FindByID},
    {"FindByName", FindByName},
    {"CSendCommand", CSendCommand},
    {"BlockChar", BlockChar},
    {"CWaitForSelection", CWaitForSelection},
    {"StopMeasure", StopMeasure},
    {"StopScheduledScript", StopScheduledScript},
    {"MsgDebugMeasure", MsgDebugMeasure},
    {"MeasureSetPriority", MeasureSetPriority},
    {"MeasureGetPriority", MeasureGetPriority},
    {"MeasureSetNotRestartable", MeasureSetNotRestartable},
    {"MeasureClearRuntimeData", MeasureClearRuntimeData},
    {"MeasureSetStopMode", MeasureSetStopMode},
    {"GetCurrentMeasureName", GetCurrentMeasureName},
    {"GetCurrentMeasureID", GetCurrentMeasureID},
    {"GetCurrentMeasurePriority", GetCurrentMeasurePriority},
    {"IsAIDriven", IsAIDriven},
    {"IsGUIDriven", IsGUIDriven},
    {"IsStateDriven", IsStateDriven},
    {"CShowPanel", CShowPanel},
    {"ChangeAlias", ChangeAlias},
    {"RemoveAlias", RemoveAlias},
    {"AliasExists", AliasExists},
    {"GetAliasByID", GetAliasByID},
    {"SetData", SetData},
    {"RemoveData", RemoveData},
    {"GetData", GetData},
    {"HasData", HasData},
    {"SetInit", SetFlag<&cl_SimObject::SetInit>},
    {"SetReady", SetFlag<&cl_SimObject::SetReady>},
    {"SetDestroyed", SetFlag<&cl_SimObject::SetDestroyed>},
    {"IsInit", IsFlag<&cl_SimObject::IsInit>},
    {"IsReady", IsFlag<&cl_SimObject::IsReady>},
    {"IsDestroyed", IsFlag<&cl_SimObject::IsDestroyed>},
    {"GetID", GetID},
    {"CalcDistance", CalcDistance},
    {"GetDatabaseValue", GetDatabaseValue},
    {"GetSettingString", GetSettingString},
    {"GetSettingNumber", GetSettingNumber},
    {"Rand", Rand},
    {"GFXRand", GFXRand},
    {"SetMouseCursorTexture", SetMouseCursorTexture},
    {"ResetMouseCursorTexture", ResetMouseCursorTexture},
};

}  // namespace

// The span points into the table without copying it. The table lives as long as the program, so
// the span stays valid after the call.
std::span<st_ScriptFunction const> GetFrameworkFunctions() { return kFunctions; }

}  // namespace yarvo::playcore::script
