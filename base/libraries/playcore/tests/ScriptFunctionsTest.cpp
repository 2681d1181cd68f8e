// The framework's script functions and their argument rules, driven by the case scripts of
// "Test/Binding/" in a headless game.
#include "ScriptBindingFixture.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "services/Random.h"
#include "services/SyncLogger.h"
#include "playcore/EventDispatcher.h"
#include "playcore/GameEvent.h"

#include <cstdio>
#include <string>

namespace bindingtest {

namespace {

// A panel whose module refuses to be enabled.
class cl_RefusingPanel : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  bool Enable(int) override { return false; }
};
YARVO_IMPLEMENT_CLASS(cl_RefusingPanel, cl_GameModule, 0)

// A class that is no game module and counts what is made of it.
class cl_CountedThing : public yarvo::kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_CountedThing() { ++ms_Made; }
  static inline int ms_Made = 0;
};
YARVO_IMPLEMENT_CLASS(cl_CountedThing, yarvo::kernel::cl_CoreNode, 0)

// Runs a script for the scene's owner in every physics frame, as a measure a frame's command
// starts would: its math.random is the simulation's.
class cl_FrameDrawer : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  cl_FrameDrawer() { SetStdEvent(cl_PhysicsFrameEvent::m_cs, 0); }
  EventReturnType PhysicsFrame(float, float) override {
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(
        "frameDraw = math.random(1000) frameFloat = math.random()", nullptr, Scene().m_spOwner,
        nullptr);
    return EVENT_NOT_HANDLED;
  }
};
YARVO_IMPLEMENT_CLASS(cl_FrameDrawer, cl_GameModule, 0)

}  // namespace

// math.random inside a physics frame draws from the world of the script's object; outside the
// frame it is the presentation generator and leaves the world alone.
TEST_F(ScriptBindingTest, MathRandomIsTheWorldsInsidePhysicsFrames) {
  RunInGame([](cl_TestGame& game) {
    yarvo::services::cl_Random expected;
    expected.SetState(Scene().m_spWorld->GetRandom().GetState());
    auto* manager = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    manager->StartStringScript("outside = math.random(1000)", nullptr, Scene().m_spOwner, nullptr);
    EXPECT_EQ(Scene().m_spWorld->GetRandom().GetState(), expected.GetState());
    cl_SmartPointer<cl_FrameDrawer> drawer = new cl_FrameDrawer();
    drawer->Init(&game);
    drawer->Enable(0);
    game.DispatchEvent(*new cl_PhysicsFrameEvent(nullptr, 0.0f, 0.1f));
    game.GetEventDispatcher()->DispatchEvents();
    drawer->Disable();
    int const first = 1 + expected.Rand(1000);
    char second[64];
    std::snprintf(second, sizeof second, "%.17g", expected.Next() * (1.0 / 4294967296.0));
    EXPECT_EQ(Scene().m_spWorld->GetRandom().GetState(), expected.GetState());
    std::string const compare = "sameDraws = frameDraw == " + std::to_string(first) +
                                " and string.format('%.17g', frameFloat) == '" + second + "'";
    manager->StartStringScript(compare.c_str(), nullptr, nullptr, nullptr);
    auto check = manager->StartStringScript("function probe() return sameDraws end", "probe",
                                            nullptr, nullptr);
    yarvo::services::cl_Variant same;
    ASSERT_TRUE(check->GetReturnValue(same));
    bool value = false;
    EXPECT_TRUE(same.GetBool(value) && value);
  });
}

TEST_F(ScriptBindingTest, ArgumentReadersAndCallContext) {
  RunInGame([](cl_TestGame&) {
    EXPECT_EQ(RunCases("Test/Binding/Helpers.lua", Scene().m_spContext), "");
  });
}

TEST_F(ScriptBindingTest, ScriptWithoutRunContextSeesNoAliases) {
  RunInGame([](cl_TestGame& game) {
    EXPECT_EQ(RunCases("Test/Binding/NoContext.lua", &game, true), "");
  });
}

TEST_F(ScriptBindingTest, FrameworkFunctions) {
  RunInGame([](cl_TestGame&) {
    EXPECT_EQ(RunCases("Test/Binding/Functions.lua", Scene().m_spContext), "");
    // A whole number replaced the float property, a fraction the integer one.
    yarvo::kernel::cl_Property* gold = Scene().m_spOwner->GetProperty("Gold");
    yarvo::kernel::cl_Property* silver = Scene().m_spOwner->GetProperty("Silver");
    ASSERT_TRUE(gold && silver);
    EXPECT_EQ(gold->GetCreateStruct(), &yarvo::kernel::cl_IntProperty::m_cs);
    EXPECT_EQ(silver->GetCreateStruct(), &yarvo::kernel::cl_FloatProperty::m_cs);
  });
}

// Rand draws from the world's generator, logging its limit; GFXRand never touches it.
TEST_F(ScriptBindingTest, RandomNumbers) {
  RunInGame([](cl_TestGame&) {
    yarvo::services::cl_Random expected;
    expected.SetState(Scene().m_spWorld->GetRandom().GetState());
    int const first = expected.Rand(10);
    int const second = expected.Rand(7);
    std::string const setup =
        "expectedFirst = " + std::to_string(first) + " expectedSecond = " + std::to_string(second);
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(setup.c_str(), nullptr,
                                                                       nullptr, nullptr);
    auto* sync = yarvo::services::cl_SyncLogger::GetInstance();
    sync->Reset();
    yarvo::services::cl_SyncLogger::SetGlobalActive(true);
    sync->SetActive(true);
    EXPECT_EQ(RunCases("Test/Binding/Random.lua", Scene().m_spContext), "");
    sync->SetActive(false);
    yarvo::services::cl_SyncLogger::SetGlobalActive(false);
    EXPECT_EQ(Scene().m_spWorld->GetRandom().GetState(), expected.GetState());
    // Each Rand logs its limit (type 1), then the world logs its draw.
    std::vector<int> values;
    for (int id = 1; id <= sync->GetLastID(); ++id) {
      int type = 0, value = 0, line = 0;
      char const* file = nullptr;
      ASSERT_TRUE(sync->GetLog(id, type, value, file, line));
      EXPECT_EQ(type, 1);
      values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<int>{10, first, 7, second, 0, 0}));
  });
}

// A measure a state started on the owner runs its cases in its own "Run"; the test drives
// physics frames (the scheduled scripts, then the world's objects) until the cases are done.
TEST_F(ScriptBindingTest, MeasureFunctions) {
  RunInGame([](cl_TestGame&) {
    st_Scene& scene = Scene();
    scene.m_spOther->SetValueInt("Health", 10);
    // The house refuses to take part in measures without a table row (entry -1), like this one.
    scene.m_spHouse->AllowAllMeasures();
    scene.m_spHouse->MeasureDisable(-1, EN_MEASURE_DISABLE_TARGET);
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    ASSERT_TRUE(measure->InitSmall("Test/Binding.lua", "BindingCases", 25));
    cl_AliasDataHolder* holder = measure->GetDataHolder();
    holder->AddAlias("Other", scene.m_spOther, true);
    holder->AddAlias("House", scene.m_spHouse, true);

    auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    mgr->StartStringScript("failures = nil physicsFrame = 0", nullptr, nullptr, nullptr);
    Warnings().Clear();
    ASSERT_TRUE(scene.m_spOwner->StartMeasure(*measure, nullptr, 1, EN_MEASURE_DRIVER_STATE,
                                              nullptr, false));
    float time = 0;
    for (int frame = 1; frame <= 40 && Failures() == "(no result)"; ++frame) {
      float const length = 0.5f;
      time += length;
      mgr->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, length);
      std::vector<cl_SmartPointer<cl_SimObject>> objects;
      for (auto const& [id, object] : scene.m_spWorld->GetObjects()) objects.push_back(object);
      for (auto const& object : objects) object->ProcessPhysicsEvent(time, length);
      mgr->StartStringScript(("physicsFrame = " + std::to_string(frame)).c_str(), nullptr, nullptr,
                             nullptr);
    }
    EXPECT_EQ(Failures(), "");
    // Clearing the runtime data refilled the holder the measure's scripts hold.
    EXPECT_EQ(measure->GetDataHolder(), holder);
    // StopMeasure stopped the measure and ended its script at the call.
    EXPECT_FALSE(measure->IsStarted());
    EXPECT_EQ(scene.m_spOwner->GetCurrentMeasure(), nullptr);
    EXPECT_EQ(LuaText("afterStop and 'set' or 'unset'"), "unset");
  });
}

TEST_F(ScriptBindingTest, StopScheduledScriptEndsItsCoroutine) {
  RunInGame([](cl_TestGame&) {
    auto* mgr = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    cl_SmartPointer<yarvo::shellkit::cl_LuaScript> script = mgr->StartScript(
        "Test/Binding/Stopping.lua", "Run", Scene().m_spContext,
        yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, static_cast<char const*>(nullptr));
    ASSERT_TRUE(script);
    for (int i = 0; i < 4; ++i)
      mgr->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, 1.5f);
    EXPECT_EQ(LuaText("stoppingStage"), "before");
    EXPECT_EQ(script->GetState(), yarvo::shellkit::i_Script::EN_SCRIPT_STOPPED);
  });
}

// A panel is a game module made from "cl_" + its name; one that cannot be enabled is taken off
// again, and a class that is no game module is never made.
TEST_F(ScriptBindingTest, ShowPanel) {
  RunInGame([](cl_TestGame& game) {
    cl_CountedThing::ms_Made = 0;
    EXPECT_EQ(RunCases("Test/Binding/Panels.lua", Scene().m_spContext, true), "");
    EXPECT_EQ(game.GetModuleByName("RefusingPanel"), nullptr);
    EXPECT_EQ(game.GetModuleByName("CountedThing"), nullptr);
    EXPECT_EQ(cl_CountedThing::ms_Made, 0);
  });
}

// User types, constants and the bound methods; an argument error of a method ends the script.
TEST_F(ScriptBindingTest, BoundClassesAndConstants) {
  RunInGame([](cl_TestGame& game) {
    cl_CountedThing::ms_Made = 0;
    lua_State* state = yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->GetLuaState();
    for (char const* type :
         {"int32", "cl_InputGameModule", "cl_SimCommand", "cl_SimObject", "i_AppLoop",
          "cl_ScriptSimObject", "cl_PropertyHolder", "i_SoundEngine", "cl_Root", "cl_LoadingScreen",
          "cl_MusicGameModule", "SimObjectID", "i_Game", "cl_SimWorld", "cl_CoreNode",
          "cl_GameModule", "cl_Measure", "cl_SimulationController"}) {
      luaL_getmetatable(state, type);
      EXPECT_TRUE(lua_istable(state, -1)) << type;
      lua_pop(state, 1);
    }
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    core->RegisterNode(*Scene().m_spWorld, "\\World", false);
    EXPECT_EQ(RunCases("Test/Binding/Classes.lua", &game), "");
    core->UnregisterNode("\\World");
    bool logged = false, ended = false;
    for (auto const& record : Warnings().GetRecords()) {
      logged |= record.m_Channel == "Scripting" && record.m_Text == "hello %s";
      ended |= record.m_Text.find("EnableModule") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(ended);
    EXPECT_EQ(game.GetModuleByName("Thing"), nullptr);
    EXPECT_EQ(cl_CountedThing::ms_Made, 0);
  });
}

}  // namespace bindingtest
