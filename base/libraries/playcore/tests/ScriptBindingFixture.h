// A headless game whose start runs Lua case scripts of "Test/Binding/" against the binding
// "playcore": a world with a measure-running owner, a second object and a house, the owner's
// measure and its run context, and a few test-only script functions that echo the argument
// readers and the measure's settings, move objects into areas and hand the log's warnings to the
// script. A case script sets the global "failures" to the rows
// that failed, one per line.
#pragma once

#include <string>
#include <vector>

#include "GameFixture.h"
#include "kernel/PropertyHolder.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Animation.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptHelpers.h"
#include "playcore/ScriptRunContext.h"
#include "playcore/SimWorld.h"
#include "services/Log.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "tolua++.h"
}

namespace bindingtest {

using namespace gametest;
using yarvo::kernel::cl_CoreNode;

// A measure whose driver a test chooses.
class cl_DrivenMeasure : public cl_Measure {
 public:
  void SetDriver(EN_MEASURE_DRIVER driver) { m_Driver = driver; }
};

// What the case scripts run against, made in the game's start.
struct st_Scene {
  cl_SmartPointer<cl_SimWorld> m_spWorld;
  cl_SmartPointer<cl_MeasureSimObject> m_spOwner;  // "Owner": runs the measure, at (0, 0, 0)
  cl_SmartPointer<cl_MeasureSimObject> m_spOther;  // "Other", at (3, 4, 0)
  cl_SmartPointer<cl_MeasureSimObject> m_spHouse;  // "House", at (10, 0, 0): a move area
  cl_SmartPointer<cl_DrivenMeasure> m_spMeasure;
  cl_SmartPointer<cl_ScriptRunContext> m_spContext;
  // A second context of the other object with its own holder (no measure).
  cl_SmartPointer<cl_AliasDataHolder> m_spInnerHolder;
  cl_SmartPointer<cl_ScriptRunContext> m_spInnerContext;
};

inline st_Scene& Scene() {
  static st_Scene scene;
  return scene;
}

inline yarvo::services::cl_LogCapture& Warnings() {
  static yarvo::services::cl_LogCapture capture;
  return capture;
}

// ---- test-only script functions, behind the same wrapper as the binding's own

inline bool Mandatory(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

inline int EchoNumber(lua_State* state) {
  lua_pushnumber(state, GetParamNumber(state, 1, -1, Mandatory(state, 2)));
  return 1;
}
inline int EchoInt(lua_State* state) {
  lua_pushnumber(state, GetParamInt(state, 1, -1, Mandatory(state, 2)));
  return 1;
}
inline int EchoFloat(lua_State* state) {
  lua_pushnumber(state, GetParamFloat(state, 1, -1, Mandatory(state, 2)));
  return 1;
}
inline int EchoBool(lua_State* state) {
  lua_pushboolean(state, GetParamBool(state, 1, false, Mandatory(state, 2)));
  return 1;
}
inline int EchoString(lua_State* state) {
  lua_pushstring(state, GetParamString(state, 1, "default", Mandatory(state, 2)));
  return 1;
}
// The name of the node the alias names, or nil.
inline int PushNodeName(lua_State* state, yarvo::cl_RootRef* object) {
  auto* node = yarvo::DynamicCast<cl_CoreNode>(object);
  if (!node) return 0;
  lua_pushstring(state, node->GetName(false));
  return 1;
}
inline int EchoAlias(lua_State* state) {
  return PushNodeName(state, GetParamAlias(state, 1, nullptr, true));
}

// The warnings logged since the last call, joined by "|".
inline int TakeWarnings(lua_State* state) {
  std::string text;
  for (auto const& record : Warnings().GetRecords()) {
    if (record.m_Level != yarvo::services::EN_LOG_LEVEL_WARNING) continue;
    if (!text.empty()) text += "|";
    text += record.m_Text;
  }
  Warnings().Clear();
  lua_pushstring(state, text.c_str());
  return 1;
}

// Runs "Inner" of "Test/Binding/Inner.lua" at once for the inner context, then resolves its
// own argument: in the caller's context, not the inner script's.
inline int CallInner(lua_State* state) {
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartScript(
      "Test/Binding/Inner.lua", "Inner", Scene().m_spInnerContext,
      yarvo::shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, static_cast<char const*>(nullptr));
  return PushNodeName(state, GetParamAlias(state, 1, nullptr, true));
}

// The class of the run context's animation, or nil.
inline int EchoAnimation(lua_State* state) {
  cl_ScriptRunContext* context = GetScriptRunContext();
  cl_Animation* animation = context ? context->GetGfx() : nullptr;
  if (!animation) return 0;
  lua_pushstring(state, animation->GetCreateStruct()->m_ClassName);
  return 1;
}

// PutInArea(alias, area alias): the object enters the area's move area; an empty area name
// takes it out of any.
inline int PutInArea(lua_State* state) {
  auto* object = yarvo::DynamicCast<cl_SimObject>(GetParamAlias(state, 1, nullptr, true));
  char const* areaName = lua_tostring(state, 2);
  auto* area = areaName && *areaName
                   ? yarvo::DynamicCast<cl_SimObject>(GetParamAlias(state, 2, nullptr, true))
                   : nullptr;
  lua_pushboolean(state, object && object->SetMoveArea(area, false));
  return 1;
}

// EchoMeasure(setting): "DebugMessage", "StopMode" or "Restart" of the script's measure.
inline int EchoMeasure(lua_State* state) {
  cl_Measure* measure = GetMeasure();
  std::string const setting = lua_isstring(state, 1) ? lua_tostring(state, 1) : "";
  if (!measure) return 0;
  if (setting == "DebugMessage") {
    lua_pushstring(state, measure->GetDebugMessage().GetBuffer()
                              ? measure->GetDebugMessage().GetBuffer()
                              : "");
  } else if (setting == "StopMode") {
    lua_pushnumber(state, measure->GetStopMode());
  } else if (setting == "Restart") {
    lua_pushboolean(state, measure->IsRestart());
  } else {
    return 0;
  }
  return 1;
}

// The integer an "int32" object holds; nil for anything else.
inline int Int32Value(lua_State* state) {
  tolua_Error error;
  if (!tolua_isusertype(state, 1, "int32", 0, &error) || lua_isnil(state, 1)) return 0;
  lua_pushnumber(state, *static_cast<int32_t*>(tolua_tousertype(state, 1, nullptr)));
  return 1;
}

inline constexpr st_ScriptFunction kTestFunctions[] = {
    {"Int32Value", Int32Value},       {"EchoNumber", EchoNumber},     {"EchoInt", EchoInt},
    {"EchoFloat", EchoFloat},         {"EchoBool", EchoBool},         {"EchoString", EchoString},
    {"EchoAlias", EchoAlias},         {"TakeWarnings", TakeWarnings}, {"CallInner", CallInner},
    {"EchoAnimation", EchoAnimation}, {"PutInArea", PutInArea},       {"EchoMeasure", EchoMeasure},
};

inline bool TestBinding(void* state) {
  RegisterScriptFunctions(static_cast<lua_State*>(state), kTestFunctions);
  return true;
}

inline cl_SmartPointer<cl_MeasureSimObject> MakeObject(cl_SimWorld& world, char const* name,
                                                       yarvo::services::cl_Vector3 position) {
  cl_SmartPointer<yarvo::kernel::cl_PropertyHolder> properties =
      new yarvo::kernel::cl_PropertyHolder();
  properties->SetValueString("Name", name);
  cl_SmartPointer<cl_MeasureSimObject> object = yarvo::DynamicCast<cl_MeasureSimObject>(
      world.CreateNewObject("cl_MeasureSimObject", properties));
  EXPECT_TRUE(object) << name;
  if (object) object->SetPosition(position);
  return object;
}

inline void BuildScene(cl_TestGame&) {
  st_Scene& scene = Scene();
  scene.m_spWorld = new cl_SimWorld();
  scene.m_spWorld->SetRenderable(false);
  EXPECT_TRUE(scene.m_spWorld->Init());
  scene.m_spWorld->SetRandomSeed(1234);
  scene.m_spOwner = MakeObject(*scene.m_spWorld, "Owner", {0, 0, 0});
  scene.m_spOther = MakeObject(*scene.m_spWorld, "Other", {3, 4, 0});
  scene.m_spHouse = MakeObject(*scene.m_spWorld, "House", {10, 0, 0});
  scene.m_spMeasure = new cl_DrivenMeasure();
  scene.m_spMeasure->InitSmall("", "TestMeasure", 25);
  scene.m_spMeasure->SetDriver(EN_MEASURE_DRIVER_GUI);
  cl_AliasDataHolder* holder = scene.m_spMeasure->GetDataHolder();
  holder->AddAlias("Owner", scene.m_spOwner, true);
  holder->AddAlias("Other", scene.m_spOther, true);
  holder->AddAlias("House", scene.m_spHouse, true);
  scene.m_spContext = new cl_ScriptRunContext(scene.m_spOwner, holder, scene.m_spMeasure);
  scene.m_spInnerHolder = new cl_AliasDataHolder();
  scene.m_spInnerContext = new cl_ScriptRunContext(scene.m_spOther, scene.m_spInnerHolder, nullptr);
}

inline void DropScene() {
  st_Scene& scene = Scene();
  scene.m_spInnerContext = nullptr;
  scene.m_spInnerHolder = nullptr;
  scene.m_spContext = nullptr;
  scene.m_spMeasure = nullptr;
  scene.m_spOther = nullptr;
  scene.m_spHouse = nullptr;
  scene.m_spOwner = nullptr;
  if (scene.m_spWorld) scene.m_spWorld->Exit();
  scene.m_spWorld = nullptr;
}

// A Lua expression's value as text, read by a script of its own; empty when it has none.
inline std::string LuaText(char const* expression) {
  std::string code = std::string("function probe_text() return \"\" .. (") + expression + ") end";
  auto script = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(
      code.c_str(), "probe_text", nullptr, nullptr);
  yarvo::services::cl_Variant value;
  yarvo::kernel::cl_String text;
  if (!script || !script->GetReturnValue(value) || !value.GetString(text) || !text.GetBuffer())
    return "";
  return text.GetBuffer();
}

// The global "failures" a case script left; "(no result)" when it ended before setting it.
inline std::string Failures() { return LuaText("failures or '(no result)'"); }

// Runs "Run" of the case file with `object` as its this-object and returns its failures. A
// scheduled run gets one physics frame: a script that waits leaves no result.
inline std::string RunCases(char const* file, yarvo::cl_RootRef* object, bool scheduled = false) {
  auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
  mgr->StartStringScript("failures = nil", nullptr, nullptr, nullptr);
  Warnings().Clear();
  auto const type = scheduled ? yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME
                              : yarvo::shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED;
  mgr->StartScript(file, "Run", object, type, static_cast<char const*>(nullptr));
  if (scheduled) mgr->Frame(type, 0.1f);
  return Failures();
}

class ScriptBindingTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    yarvo::services::cl_LogSystem::GetInstance()->Attach(&Warnings());
    g_Hooks.m_Construct = [](cl_TestGame&) {
      yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding("bindingtest", &TestBinding);
    };
  }
  void TearDown() override {
    yarvo::services::cl_LogSystem::GetInstance()->Detach(&Warnings());
    Warnings().Clear();
    GameTest::TearDown();
  }

  // Starts the game; `body` runs inside its start, on the built scene, and the game then ends.
  void RunInGame(std::function<void(cl_TestGame&)> body) {
    g_Hooks.m_Started = [body](cl_TestGame& game) {
      BuildScene(game);
      body(game);
      DropScene();
      game.SendCustomMessage("Game", "quit");
    };
    Start();
  }
};

}  // namespace bindingtest
