// The class module of the binding "playcore": the framework classes scripts may hold, each as one
// table of methods read by the generic wrapper (which checks self and the whole argument list and
// raises tolua's errors, ending the script), the stop constants, and the embedded script that
// builds the waiting forms of some global functions.
#include <cstdint>
#include <cstring>
#include <new>

#include "PlaycoreScript.h"
#include "ScriptLogNode.h"
#include "drawcore/SoundEngine.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "playcore/Game.h"
#include "playcore/InputGameModule.h"
#include "playcore/LoadingScreen.h"
#include "playcore/Measure.h"
#include "playcore/MusicGameModule.h"
#include "playcore/ScriptSimObject.h"
#include "playcore/SimCommand.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/Log.h"
#include "shellkit/ScriptBinding.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "tolua++.h"
}

namespace yarvo::playcore::script {

using shellkit::cl_ScriptCall;
using shellkit::kScriptNumber;
using shellkit::kScriptString;
using shellkit::ScriptObject;
using shellkit::st_ScriptClass;
using shellkit::tc_ScriptMethod;

namespace {

// "int32" and "SimObjectID" hold one 32-bit integer; an "int32" made here belongs to the script
// and is freed by the collector.
int32_t BoxedInt(cl_ScriptCall& call, int index) {
  // The index counts the arguments after self, as the generic wrapper does, while Lua counts self
  // as slot 1. So index 1 reads slot 2 and index 3, the last argument of WorldRand, reads slot 4.
  auto const* box =
      static_cast<int32_t const*>(tolua_tousertype(call.GetState(), index + 1, nullptr));
  // Anything that is no userdata, nil among it, gives a null pointer here and reads as 0, so
  // callers cannot tell a missing box from a box holding 0.
  return box ? *box : 0;
}

// Handed to tolua as the collector of "int32" in OpenPlaycoreClassModule. Lua calls it with the
// dying box in slot 1. It must match the new in PushCollectedInt32: same type, single object.
int CollectInt32(lua_State* state) {
  delete static_cast<int32_t*>(tolua_tousertype(state, 1, nullptr));
  return 0;
}

// Leaves exactly one value on the stack in every case. The nil pushed first is the result if the
// allocation fails; otherwise the box is pushed above it and then moved into its slot.
void PushCollectedInt32(cl_ScriptCall& call, int32_t value) {
  call.PushNil();
  auto* box = new (std::nothrow) int32_t(value);
  if (!box) return;
  lua_State* state = call.GetState();
  tolua_pushusertype(state, box, "int32");
  // This hands the box over to the script. Without it tolua treats the pointer as borrowed and the
  // collector never deletes it.
  tolua_register_gc(state, lua_gettop(state));
  // Pops the box and writes it over the nil just below, so the stack has grown by one value and
  // not by two.
  lua_replace(state, -2);
}

// ---- i_Game

void ChangeGameState(i_Game& game, cl_ScriptCall& call) { game.ChangeGameState(call.GetString(1)); }
void PushGameState(i_Game& game, cl_ScriptCall& call) { game.PushGameState(call.GetString(1)); }
void PopGameState(i_Game& game, cl_ScriptCall&) { game.PopGameState(); }
void AttachModule(i_Game& game, cl_ScriptCall& call) {
  game.AttachModule(call.GetString(1), call.GetString(2));
}
void DetachModule(i_Game& game, cl_ScriptCall& call) { game.DetachModule(call.GetString(1)); }
// Unlike attaching, detaching and disabling, enabling can be refused, and the script gets the
// game's answer as a boolean.
void EnableModule(i_Game& game, cl_ScriptCall& call) {
  call.PushBoolean(game.EnableModule(call.GetString(1), call.GetInt(2)));
}
void DisableModule(i_Game& game, cl_ScriptCall& call) { game.DisableModule(call.GetString(1)); }
void RegisterEventReceiver(i_Game& game, cl_ScriptCall& call) {
  game.RegisterEventReceiver(call.GetString(1), call.GetString(2), call.GetInt(3));
}
void UnregisterEventReceiver(i_Game& game, cl_ScriptCall& call) {
  game.UnregisterEventReceiver(call.GetString(1), call.GetString(2));
}
void UnregisterAllReceivers(i_Game& game, cl_ScriptCall& call) {
  game.UnregisterAllReceivers(call.GetString(1));
}
void SendCustomMessage(i_Game& game, cl_ScriptCall& call) {
  game.SendCustomMessage(call.GetString(1), call.GetString(2));
}
// Bound under the script name GetSettingString. Arguments are section, key and default, the same
// order in which the global function of that name passes them to the game.
void GameSettingString(i_Game& game, cl_ScriptCall& call) {
  call.PushString(game.GetSettingString(call.GetString(1), call.GetString(2), call.GetString(3)));
}
void GameSettingFloat(i_Game& game, cl_ScriptCall& call) {
  call.PushNumber(game.GetSettingFloat(call.GetString(1), call.GetString(2), call.GetFloat(3)));
}
void GameSettingInt(i_Game& game, cl_ScriptCall& call) {
  call.PushNumber(game.GetSettingInt(call.GetString(1), call.GetString(2), call.GetInt(3)));
}

// Each entry gives the script name, the argument types after self, and the handler. The wrapper
// checks the types before the handler runs, so a handler may read argument n without testing it,
// but only while its getters agree with the list: RegisterEventReceiver has a number in third
// place and reads it with GetInt(3). Change both together.
constexpr tc_ScriptMethod<i_Game> kGameMethods[] = {
    {"ChangeGameState", {kScriptString}, ChangeGameState},
    {"PushGameState", {kScriptString}, PushGameState},
    {"PopGameState", {}, PopGameState},
    {"AttachModule", {kScriptString, kScriptString}, AttachModule},
    {"DetachModule", {kScriptString}, DetachModule},
    {"EnableModule", {kScriptString, kScriptNumber}, EnableModule},
    {"DisableModule", {kScriptString}, DisableModule},
    {"RegisterEventReceiver", {kScriptString, kScriptString, kScriptNumber}, RegisterEventReceiver},
    {"UnregisterEventReceiver", {kScriptString, kScriptString}, UnregisterEventReceiver},
    {"UnregisterAllReceivers", {kScriptString}, UnregisterAllReceivers},
    {"SendCustomMessage", {kScriptString, kScriptString}, SendCustomMessage},
    {"GetSettingString", {kScriptString, kScriptString, kScriptString}, GameSettingString},
    {"GetSettingFloat", {kScriptString, kScriptString, kScriptNumber}, GameSettingFloat},
    {"GetSettingInt", {kScriptString, kScriptString, kScriptNumber}, GameSettingInt},
};

// ---- cl_SimWorld

void WorldRand(cl_SimWorld& world, cl_ScriptCall& call) {
  // Limit and last argument arrive as "int32" boxes and the result is a fresh box owned by the
  // script, not a Lua number. The global function Rand draws from the same world method but takes
  // and returns plain numbers. A box holding -1 becomes 4294967295 in the unsigned last argument.
  PushCollectedInt32(call, world.WorldRand(BoxedInt(call, 1), call.GetString(2),
                                           static_cast<unsigned>(BoxedInt(call, 3))));
}
void WorldRandf(cl_SimWorld& world, cl_ScriptCall& call) {
  // Only the last argument is boxed here; the first argument and the result are plain Lua numbers,
  // so nothing is allocated for the collector.
  call.PushNumber(world.WorldRandf(call.GetFloat(1), call.GetString(2),
                                   static_cast<unsigned>(BoxedInt(call, 3))));
}
void GetObjectByID(cl_SimWorld& world, cl_ScriptCall& call) {
  // Read directly and not through BoxedInt, because that would turn a missing box into 0 and look
  // up the object with ID 0. Slot 2 is the first argument after self.
  auto const* id = static_cast<int32_t const*>(tolua_tousertype(call.GetState(), 2, nullptr));
  call.PushObject(id ? world.GetObjectByID(*id) : nullptr, "cl_SimObject");
}
void GetObjectByName(cl_SimWorld& world, cl_ScriptCall& call) {
  call.PushObject(world.GetObjectByName(call.GetString(1)), "cl_SimObject");
}
// The world makes only simulated object classes; anything else is a script error.
void CreateNewObject(cl_SimWorld& world, cl_ScriptCall& call) {
  char const* className = call.GetString(1);
  st_ObjectCreateStruct* cs = cl_ClassRegistrar::FindCreateStruct(className);
  // Two cases end here: a name the registrar does not know, and a known class that does not derive
  // from cl_SimObject. The null test must come first, since IsKindOf works on the create struct.
  if (!cs || !cl_Root::IsKindOf(cs, &cl_SimObject::m_cs)) {
    ScriptError(call.GetState(), "CreateNewObject: %s is not a simulated object class", className);
    // The handler still owes the script a result after reporting the error, so a refused class
    // gives nil.
    call.PushNil();
    return;
  }
  // The property argument is null for the world when the object passed is no cl_PropertyHolder.
  // The new object is handed to the script under the type name cl_SimObject, whatever class was
  // asked for.
  call.PushObject(
      world.CreateNewObject(className, DynamicCast<kernel::cl_PropertyHolder>(call.GetObject(2))),
      "cl_SimObject");
}
void ProcessCommand(cl_SimWorld& world, cl_ScriptCall& call) {
  auto* command = DynamicCast<cl_SimCommand>(call.GetObject(1));
  // An object that is no cl_SimCommand gives false without reaching the world. True therefore
  // means both that the argument was a command and that the world accepted it.
  call.PushBoolean(command && world.ProcessCommand(*command));
}

// The "int32" and "SimObjectID" entries ask for userdata and not for numbers, because the handlers
// read them through tolua_tousertype, which yields null for a plain Lua number. Changing an entry
// to kScriptNumber alone would make WorldRand see a limit of 0.
constexpr tc_ScriptMethod<cl_SimWorld> kWorldMethods[] = {
    {"WorldRand", {ScriptObject("int32"), kScriptString, ScriptObject("int32")}, WorldRand},
    {"WorldRandf", {kScriptNumber, kScriptString, ScriptObject("int32")}, WorldRandf},
    {"GetObjectByID", {ScriptObject("SimObjectID")}, GetObjectByID},
    {"GetObjectByName", {kScriptString}, GetObjectByName},
    {"CreateNewObject", {kScriptString, ScriptObject("cl_PropertyHolder")}, CreateNewObject},
    {"ProcessCommand", {ScriptObject("cl_SimCommand")}, ProcessCommand},
};

// ---- modules, sound, loading screen

void SetInputMapping(cl_InputGameModule& module, cl_ScriptCall& call) {
  call.PushBoolean(module.SetInputMapping(call.GetString(1), call.GetInt(2), call.GetInt(3)));
}
void LoadInputMapping(cl_InputGameModule& module, cl_ScriptCall& call) {
  call.PushBoolean(module.LoadInputMapping(call.GetString(1)));
}
void SaveInputMapping(cl_InputGameModule& module, cl_ScriptCall& call) {
  call.PushBoolean(module.SaveInputMapping(call.GetString(1)));
}

constexpr tc_ScriptMethod<cl_InputGameModule> kInputMethods[] = {
    {"SetInputMapping", {kScriptString, kScriptNumber, kScriptNumber}, SetInputMapping},
    {"LoadInputMapping", {kScriptString}, LoadInputMapping},
    {"SaveInputMapping", {kScriptString}, SaveInputMapping},
};

void DoSingleShotSample(drawcore::i_SoundEngine& sound, cl_ScriptCall& call) {
  // The third argument is cast straight from int, so -1 arrives as 4294967295. The loading screen
  // handlers use Unsigned below instead, where a negative number becomes 0.
  call.PushBoolean(sound.DoSingleShotSample(call.GetString(1), call.GetFloat(2),
                                            static_cast<unsigned>(call.GetInt(3)),
                                            call.GetString(4)));
}

constexpr tc_ScriptMethod<drawcore::i_SoundEngine> kSoundMethods[] = {
    {"DoSingleShotSample",
     {kScriptString, kScriptNumber, kScriptNumber, kScriptString},
     DoSingleShotSample},
};

void SwapMute(cl_MusicGameModule& music, cl_ScriptCall&) { music.SwapMute(); }

constexpr tc_ScriptMethod<cl_MusicGameModule> kMusicMethods[] = {
    {"SwapMute", {}, SwapMute},
};

// Holds negative numbers at 0 before the conversion: 250 stays 250, while -3 gives 0 and not
// 4294967293. The sign is tested on the number itself, ahead of any rounding to int.
unsigned Unsigned(cl_ScriptCall& call, int index) {
  return static_cast<unsigned>(call.GetNumber(index) < 0 ? 0 : call.GetInt(index));
}

// Arguments 2 to 5 and 7 are whole, non-negative values; only argument 6 keeps its fraction. Seven
// arguments in all, which must stay in step with the type list in kLoadingMethods.
void ShowLoadingScreen(cl_LoadingScreen& screen, cl_ScriptCall& call) {
  screen.ShowLoadingScreen(call.GetString(1), Unsigned(call, 2), Unsigned(call, 3),
                           Unsigned(call, 4), Unsigned(call, 5), call.GetFloat(6),
                           Unsigned(call, 7));
}
void HideLoadingScreen(cl_LoadingScreen& screen, cl_ScriptCall& call) {
  screen.HideLoadingScreen(Unsigned(call, 1));
}
void SetProgress(cl_LoadingScreen& screen, cl_ScriptCall& call) {
  screen.SetProgress(call.GetFloat(1));
}

constexpr tc_ScriptMethod<cl_LoadingScreen> kLoadingMethods[] = {
    {"ShowLoadingScreen",
     {kScriptString, kScriptNumber, kScriptNumber, kScriptNumber, kScriptNumber, kScriptNumber,
      kScriptNumber},
     ShowLoadingScreen},
    {"HideLoadingScreen", {kScriptNumber}, HideLoadingScreen},
    {"SetProgress", {kScriptNumber}, SetProgress},
};

// Called on the class table, not on an object: cl_LoadingScreen:GetInstance().
int GetLoadingScreenInstance(lua_State* state) {
  // A plain Lua function and not a table entry, because the generic wrapper expects an object as
  // self and here slot 1 holds the class table.
  tolua_Error error;
  // The 0 means that slot 1 may not be left out, so the call needs the colon: with a dot and no
  // argument there is no class table to find. The second test refuses extra arguments.
  if (!tolua_isusertable(state, 1, "cl_LoadingScreen", 0, &error) ||
      !tolua_isnoobj(state, 2, &error)) {
    // The leading "#f" tells tolua to add the expected and the received type, which it takes from
    // the error record filled by the failed check. tolua_error raises a Lua error and does not
    // come back, so the return below it only satisfies the compiler.
    lua_pushstring(state, "#ferror in function 'GetInstance'.");
    tolua_error(state, lua_tostring(state, -1), &error);
    return 0;
  }
  // Pushed without tolua_register_gc: the script borrows the screen, and the collector does not
  // delete it when the last script reference goes.
  tolua_pushusertype(state, cl_LoadingScreen::GetInstance(), "cl_LoadingScreen");
  return 1;
}

// ---- the log node: what the embedded LogText reaches at "\LogSystem"

void LogMessage(cl_ScriptLogNode&, cl_ScriptCall& call) {
  // Script text is logged as it stands, never as a format.
  services::cl_LogSystem::GetInstance()->LogText(call.GetString(1), 0, call.GetString(2));
}

// The embedded LogText calls this method by name with the channel first and the text second, so a
// change to the name or the order has to be made in both places.
constexpr tc_ScriptMethod<cl_ScriptLogNode> kLogMethods[] = {
    {"LogMessage", {kScriptString, kScriptString}, LogMessage},
};

// The user types, in the order scripts meet them; bases come first where classes are declared.
constexpr char const* kUserTypes[] = {
    "int32",
    "cl_InputGameModule",
    "cl_SimCommand",
    "cl_SimObject",
    "i_AppLoop",
    "cl_ScriptSimObject",
    "cl_PropertyHolder",
    "i_SoundEngine",
    "cl_Root",
    "cl_LoadingScreen",
    "cl_MusicGameModule",
    "SimObjectID",
    "i_Game",
    "cl_SimWorld",
    "cl_CoreNode",
    "cl_GameModule",
    "cl_Measure",
    "cl_SimulationController",
};

// Pairs of class and base class. A base that is itself in the list stands before the classes built
// on it: i_AppLoop before i_Game, and cl_GameModule before the simulation controller, input and
// music modules. Keep that order when adding a class.
constexpr st_ScriptClass kClasses[] = {
    {"i_AppLoop", "cl_CoreNode"},     {"i_Game", "i_AppLoop"},
    {"cl_GameModule", "cl_CoreNode"}, {"cl_SimulationController", "cl_GameModule"},
    {"cl_SimWorld", "cl_CoreNode"},   {"cl_InputGameModule", "cl_GameModule"},
    {"cl_Measure", "cl_SimObject"},   {"cl_ScriptSimObject", "cl_SimObject"},
    {"i_SoundEngine", "cl_CoreNode"}, {"cl_MusicGameModule", "cl_GameModule"},
    {"cl_LoadingScreen", "cl_Root"},  {"cl_ScriptLogNode", "cl_CoreNode"},
};

// One number published to scripts under a global name.
struct st_Constant {
  char const* m_Name;
  int m_Value;
};

// OpenPlaycoreClassModule registers these while the unnamed module is open, so scripts see them as
// globals and not as fields of a class.
constexpr st_Constant kConstants[] = {
    {"STOP_MEASURE", 0}, {"STOP_CANCEL", 1},       {"STOP_NOSTOP", 2},
    {"STOP_NOMOVE", 3},  {"STOP_FORCE_DWORD", -1},
};

// The waiting forms of the global functions, and LogText. Run once as text, so its function
// names stay as they are.
constexpr char kEmbeddedScript[] = R"lua(
-- Sends a command and waits until it has been carried out.
function SendCommand(target, command, filter)
  local result = CSendCommand(target, command, filter)
  if result then WaitForMessage("WaitForCommand") end
  return result
end

function SendCommandNoWait(target, command, filter)
  return CSendCommand(target, command, filter)
end

-- Asks the player to select and waits for the selection.
function WaitForSelection(name, filter)
  local result = CWaitForSelection(name, filter)
  if result ~= -1 then WaitForMessage("WaitForGUI") end
  return result
end

-- Shows a panel and waits until the player has closed it.
function ShowPanel(name)
  if CShowPanel(name) then
    WaitForMessage("WaitForGUI")
    return true
  end
  return false
end

function ShowPanelNoWait(name)
  return CShowPanel(name)
end

-- The motions below wait as long as they take.
function GfxMoveToPosition(target, x, y, z, time, absolute)
  if GfxMoveToPositionNoWait(target, x, y, z, time, absolute) then
    Sleep(time)
    return true
  end
  return false
end

function GfxMoveTo(target, destination, time)
  if GfxMoveToNoWait(target, destination, time) then
    Sleep(time)
    return true
  end
  return false
end

function GfxRotateToAngle(target, x, y, z, time, absolute)
  if GfxRotateToAngleNoWait(target, x, y, z, time, absolute) then
    Sleep(time)
    return true
  end
  return false
end

function GfxRotateTo(target, destination, time)
  if GfxRotateToNoWait(target, destination, time) then
    Sleep(time)
    return true
  end
  return false
end

-- Writes a line on the log's channel "Scripting".
function LogText(text)
  local log = FindNode("\\LogSystem")
  if log then log:LogMessage("Scripting", text) end
end
)lua";

// Running the chunk only defines functions. The names they call, such as CSendCommand, are looked
// up when a script calls them, so it does no harm that RegisterPlaycoreBinding registers the
// global functions after this has run.
void RunEmbeddedScript(lua_State* state) {
  int const top = lua_gettop(state);
  // Compiling and running share one failure path: each leaves its error message on top of the
  // stack, and the chunk is run only if it compiled. The text after the length is the chunk name
  // that shows up in error messages.
  if (luaL_loadbuffer(state, kEmbeddedScript, std::strlen(kEmbeddedScript),
                      "tolua: embedded Lua code") != 0 ||
      lua_pcall(state, 0, 0, 0) != 0) {
    // A failure is logged and not raised, so the binding still opens, but without the waiting
    // forms and LogText. Lua allows error values that are no strings, hence the test before
    // reading the text.
    services::cl_LogSystem::GetInstance()->LogError(
        "@Script #E playcore: the embedded script failed: %s",
        lua_isstring(state, -1) ? lua_tostring(state, -1) : "");
  }
  // Drops the error message of a failed run, so the caller finds the stack as it left it.
  lua_settop(state, top);
}

}  // namespace

// The order matters. The type names are made known first, then the constants and the two value
// types, then the class tables, then the methods that go into those tables, and last the script.
// RegisterPlaycoreBinding calls this before it registers the global functions.
int OpenPlaycoreClassModule(lua_State* state) {
  shellkit::OpenScriptBinding(state);
  for (char const* type : kUserTypes) tolua_usertype(state, type);
  // A null name stands for the global table, so what is declared up to the matching
  // tolua_endmodule becomes global.
  tolua_module(state, nullptr, 0);
  tolua_beginmodule(state, nullptr);
  for (st_Constant const& constant : kConstants)
    tolua_constant(state, constant.m_Name, constant.m_Value);
  // Only "int32" gets a collector, since its boxes can be made here by PushCollectedInt32.
  // "SimObjectID" is registered without one. The empty base name means that neither type inherits
  // anything.
  tolua_cclass(state, "int32", "int32", "", CollectInt32);
  tolua_cclass(state, "SimObjectID", "SimObjectID", "", nullptr);
  tolua_endmodule(state);
  // Has to come before the methods are bound, because they are stored in the class tables this
  // creates. The names given to BindScriptMethods must match the list letter for letter.
  shellkit::DeclareScriptClasses(state, kClasses);
  shellkit::BindScriptMethods(state, "i_Game", kGameMethods);
  shellkit::BindScriptMethods(state, "cl_SimWorld", kWorldMethods);
  shellkit::BindScriptMethods(state, "cl_InputGameModule", kInputMethods);
  shellkit::BindScriptMethods(state, "i_SoundEngine", kSoundMethods);
  shellkit::BindScriptMethods(state, "cl_MusicGameModule", kMusicMethods);
  shellkit::BindScriptMethods(state, "cl_LoadingScreen", kLoadingMethods);
  shellkit::BindScriptMethods(state, "cl_ScriptLogNode", kLogMethods);
  // Opens the global table and then the class table inside it, so that GetInstance becomes a
  // member of cl_LoadingScreen. Each tolua_beginmodule leaves a table on the stack that its own
  // tolua_endmodule takes off.
  tolua_beginmodule(state, nullptr);
  tolua_beginmodule(state, "cl_LoadingScreen");
  tolua_function(state, "GetInstance", GetLoadingScreenInstance);
  tolua_endmodule(state);
  tolua_endmodule(state);
  RunEmbeddedScript(state);
  return 1;
}

}  // namespace yarvo::playcore::script
