// The support functions the game's script functions share.
#include "orvelgameobjects/ScriptSupport.h"

#include <limits>

#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelCameraCtrl.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/ScriptFrame.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Game.h"
#include "playcore/Lookup.h"
#include "playcore/Position.h"
#include "playcore/ScriptHelpers.h"

extern "C" {
#include "lua.h"
}

namespace yarvo::orvelgameobjects {

namespace {

// Owned by the library for the life of the process; main thread only.
std::vector<services::cl_Variant> g_SharedArguments;

bool ScriptSupportIsNumeric(lua_State* state, int index) {
  int const type = lua_type(state, index);
  return (type == LUA_TNUMBER || type == LUA_TSTRING) && lua_isnumber(state, index);
}

// Works like ToInt in the call wrapper: NaN gives 0, 5e9 gives 2147483647 and 3.9 gives 3. The
// range tests come first because the cast is undefined outside int32_t.
int32_t Truncated(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A number or name argument: the number, or the name's identifier through the lookup; an unknown
// name is reported with `unknown` (when given) and gives -1.
int ReadName(lua_State* state, int index, int (*lookup)(char const*), char const* unknown,
             bool missingIsUnknown) {
  // Numbers and numeric strings are returned as the identifier without asking the lookup whether
  // it exists.
  if (ScriptSupportIsNumeric(state, index))
    return playcore::GetParamInt(state, static_cast<unsigned>(index), 0, true);
  char const* name = playcore::GetParamString(state, static_cast<unsigned>(index), nullptr, true);
  if (!name) {
    // A missing name has two meanings. Measures and skills give -1 without a report, while impacts
    // and upgrades go on to look up the name "default".
    if (missingIsUnknown) return -1;
    name = "default";
  }
  int const id = lookup(name);
  if (id == -1 && unknown) playcore::ScriptError(state, unknown, name);
  return id;
}

int MeasureID(char const* name) { return playcore::lookup::measure::Name2ID(name); }
int SkillID(char const* name) { return playcore::lookup::skill::Name2ID(name); }
int ImpactID(char const* name) { return playcore::lookup::impact::Name2ID(name); }

}  // namespace

// Index 0 means the script's context object, other values name an alias argument. When the object
// is not a world and has none, the node \World is used, so a bad alias still yields the main world
// if there is one.
cl_OrvelWorld* GetWorld(lua_State* L, int Index) {
  cl_RootRef* object = Index != 0
                           ? playcore::GetParamAlias(L, static_cast<unsigned>(Index), nullptr, true)
                           : playcore::GetContextObject();
  if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(object)) return world;
  if (auto* game = yarvo::DynamicCast<cl_OrvelObject>(object)) {
    if (auto* world = yarvo::DynamicCast<cl_OrvelWorld>(game->GetWorld())) return world;
  }
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World", false)) : nullptr;
}

// Out is replaced, not extended, and a First below 1 starts at the first argument. The result is
// always true, so it tells nothing about arguments left out.
bool ParseArgVector(lua_State* L, int First, std::vector<services::cl_Variant>& Out) {
  Out.clear();
  int const top = lua_gettop(L);
  for (int index = First < 1 ? 1 : First; index <= top; ++index) {
    // Numbers are tested before strings, so "12" is stored as the integer 12. Values that are
    // neither are skipped and the later ones move up: ("a", nil, 3.9) gives "a" and 3.
    if (ScriptSupportIsNumeric(L, index)) {
      Out.emplace_back(Truncated(lua_tonumber(L, index)));
    } else if (lua_type(L, index) == LUA_TSTRING) {
      Out.emplace_back(lua_tostring(L, index));
    }
  }
  return true;
}

void AddToList(kernel::cl_CoreNode* List, kernel::cl_CoreNode* Object, bool Unique) {
  if (!List || !Object) return;
  // Without Unique the link is added even if the object is already in the list.
  if (Unique && List->IsLink(*Object)) return;
  List->AddLink(*Object);
}

cl_Office* GetOffice(lua_State* L, int Index) {
  cl_RootRef* object = playcore::GetParamAlias(L, static_cast<unsigned>(Index), nullptr, true);
  if (auto* office = yarvo::DynamicCast<cl_Office>(object)) return office;
  return SimOffice(AsSim(object));
}

// A missing argument gives -1 silently; only a name that was given and not found is reported.
int GetParamMeasure(lua_State* L, int Index) {
  return ReadName(L, Index, &MeasureID, "invalid measure found (%s).", true);
}

int GetParamSkill(lua_State* L, int Index) {
  return ReadName(L, Index, &SkillID, "invalid skill found (%s).", true);
}

// Unlike a measure or skill, a missing argument is looked up as "default" and reported under that
// name if the lookup does not know it.
int GetParamImpact(lua_State* L, int Index) {
  return ReadName(L, Index, &ImpactID, "invalid impact found (%s).", false);
}

int GetParamUpgrade(lua_State* L, int Index) {
  return ReadName(L, Index, &BuildingUpgradeID, nullptr, false);
}

// Each step may fail, and the result is then null: no core, no game node at that path, or a module
// of another class. Callers have to test it.
cl_OrvelCameraCtrl* GetCameraCtrl() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* game =
      core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\application\\game", false))
           : nullptr;
  return game ? yarvo::DynamicCast<cl_OrvelCameraCtrl>(game->GetModuleByName("CameraCtrl"))
              : nullptr;
}

// The result refers to one vector shared by its callers, so filling it through ParseArgVector
// discards what the previous user left there.
std::vector<services::cl_Variant>& GetSharedArguments() { return g_SharedArguments; }

namespace script {

// Null means no usable name or no data holder. A name that is too long also marks the call as
// refused, and CallFunction then replaces the body's results with the row's failure values.
kernel::cl_CoreNode* ObtainList(cl_Call& call, int nameIndex) {
  char const* name = call.GetAliasName(nameIndex);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  return name && holder ? holder->ObtainAliasedList(name) : nullptr;
}

bool HandBackPosition(cl_Call& call, int nameIndex, services::cl_Vector3 const& where, int area) {
  char const* name = call.GetAliasName(nameIndex);
  playcore::cl_AliasDataHolder* holder = call.GetDataHolder();
  // This is checked before the position is created, so a refused name leaves no unused child in
  // the holder. Either way exactly one boolean is pushed, and the body must not push its own for
  // this step.
  if (!name || !holder) {
    call.PushBool(false);
    return false;
  }
  // The smart pointer holds the new position while it is filled in, made a child of the data
  // holder and stored under the alias.
  cl_SmartPointer<playcore::cl_Position> position = new playcore::cl_Position();
  position->SetPosition(where);
  position->SetMoveAreaID(area);
  holder->AddChild(*position);
  return call.HandBack(nameIndex, position);
}

void ClearSharedArguments() {
  g_SharedArguments.clear();
  // clear destroys the values but keeps the capacity, so this also asks the vector to give its
  // memory back.
  g_SharedArguments.shrink_to_fit();
}

}  // namespace script

}  // namespace yarvo::orvelgameobjects
