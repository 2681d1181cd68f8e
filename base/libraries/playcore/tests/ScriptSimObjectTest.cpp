// Script-driven objects: which callbacks a script file gives an object, when they run, the
// function an event class calls, and script names that must stay inside the scripts folder.
#include <algorithm>

#include "kernel/PropertyHolder.h"
#include "kernel/SerializeStream.h"
#include "playcore/ScriptSimObject.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "SimFixture.h"

namespace simtest {

// An event class whose name holds "cl_" twice: both are taken out of the function name.
class cl_Tollcl_Gate : public i_SimEvent {
  YARVO_DECLARE_CLASS()
};
YARVO_IMPLEMENT_CLASS(cl_Tollcl_Gate, i_SimEvent, 0)

namespace {

using yarvo::kernel::cl_PropertyHolder;
using yarvo::services::cl_LogCapture;
using yarvo::services::EN_LOG_LEVEL_ERROR;

struct ScriptObjectFixture : ::testing::Test {
  cl_ScriptData data;
  cl_SmartPointer<cl_SimWorld> world = new cl_SimWorld();
  void SetUp() override {
    world->SetRenderable(false);
    ASSERT_TRUE(world->Init());
  }
  void TearDown() override { world->Exit(); }

  cl_ScriptSimObject* Create(char const* scriptName) {
    cl_SmartPointer<cl_PropertyHolder> properties = new cl_PropertyHolder();
    if (scriptName) properties->SetValueString("ScriptName", scriptName);
    return yarvo::DynamicCast<cl_ScriptSimObject>(
        world->CreateNewObject("cl_ScriptSimObject", properties));
  }
};

int Flag(cl_SimObject& object, char const* name) { return object.GetValueInt(name); }

TEST_F(ScriptObjectFixture, OnlyATimerCallback) {
  cl_ScriptSimObject* sim = Create("SimObjects/TimerOnly.lua");
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(Flag(*sim, "OnTimerEventExists"), 1);
  EXPECT_EQ(Flag(*sim, "CleanUpExists"), 0);
  EXPECT_EQ(Flag(*sim, "OnPhysicsEventExists"), 0);
  EXPECT_EQ(cl_ScriptData::Trace(), "");  // nothing runs at Init

  ASSERT_TRUE(sim->RegisterForTimerEvent(0.25f, false));
  EXPECT_TRUE(world->ProcessUpdate(0.0f, 1.0f));
  EXPECT_EQ(cl_ScriptData::Trace(), "OnTimerEvent;OnTimerEvent;OnTimerEvent;OnTimerEvent;");

  // Without a script "CleanUp" only the object's own clean-up happens.
  sim->FakeInitRenderData();
  EXPECT_TRUE(sim->CleanUp());
  EXPECT_FALSE(sim->IsRenderDataInit());
  EXPECT_EQ(cl_ScriptData::Trace(), "OnTimerEvent;OnTimerEvent;OnTimerEvent;OnTimerEvent;");
}

TEST_F(ScriptObjectFixture, EveryCallbackOfAFullScript) {
  cl_ScriptSimObject* sim = Create("simobjects\\WATCHER.lua");  // found case-blind
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(cl_ScriptData::Trace(), "Init;");
  for (char const* flag : {"CleanUpExists", "OnPhysicsEventExists", "OnTimerEventExists"})
    EXPECT_EQ(Flag(*sim, flag), 1) << flag;

  ASSERT_TRUE(sim->RegisterForSimEvent(0, 0));
  world->DispatchSimEvent(cl_SmartPointer<i_SimEvent>(new cl_SimException()));
  world->DispatchSimEvent(cl_SmartPointer<i_SimEvent>(new cl_Tollcl_Gate()));
  world->DispatchSimEvent(cl_SmartPointer<i_SimEvent>(new i_SimEvent()));  // no "Oni_SimEvent"
  EXPECT_TRUE(world->ProcessUpdate(0.0f, 0.1f));  // the physics step itself runs no script
  EXPECT_EQ(cl_ScriptData::Trace(), "Init;OnSimException event;OnTollGate event;");
  EXPECT_FALSE(sim->ProcessSimEvent(nullptr));

  world->DetachObject(*sim);
  world->ProcessUpdate(0.1f, 0.1f);
  EXPECT_EQ(cl_ScriptData::Trace(), "Init;OnSimException event;OnTollGate event;CleanUp;");
}

// An object that runs measures hears ordinary events through its script too, and they do not
// stop the frame: the queue is emptied, not kept for ever.
TEST_F(ScriptObjectFixture, AMeasureObjectPassesOrdinaryEventsToItsScript) {
  cl_SmartPointer<cl_PropertyHolder> properties = new cl_PropertyHolder();
  properties->SetValueString("ScriptName", "simobjects/Watcher.lua");
  cl_SimObject* sim = world->CreateNewObject("cl_MeasureSimObject", properties);
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(sim->RegisterForSimEvent(0, 0));
  world->DispatchSimEvent(cl_SmartPointer<i_SimEvent>(new cl_Tollcl_Gate()));
  EXPECT_TRUE(world->ProcessUpdate(0.0f, 0.1f));
  EXPECT_EQ(cl_ScriptData::Trace(), "Init;OnTollGate event;");
  EXPECT_TRUE(world->ProcessUpdate(0.1f, 0.1f));
  EXPECT_EQ(cl_ScriptData::Trace(), "Init;OnTollGate event;");
}

TEST(ScriptSimObject, EventFunctionNames) {
  struct {
    char const* className;
    char const* function;
  } const cases[] = {
      {"cl_SimException", "OnSimException"},
      {"cl_Tollcl_Gate", "OnTollGate"},  // not only a leading "cl_"
      {"cl_cl_Twice", "OnTwice"},
      {"i_SimEvent", "Oni_SimEvent"},
      {"", "On"},
  };
  for (auto const& c : cases)
    EXPECT_STREQ(cl_ScriptSimObject::EventFunctionName(c.className).GetBuffer(), c.function)
        << c.className;
}

// A script name from command data or a savegame names a file under the scripts folder or none.
TEST_F(ScriptObjectFixture, ScriptNamesStayInsideTheScriptsFolder) {
  cl_LogCapture capture;
  for (char const* name : {"../config.ini", "SimObjects/../../config.ini", "/etc/passwd",
                           "\\Windows\\x.lua", "C:x.lua"}) {
    cl_ScriptSimObject* sim = Create(name);
    ASSERT_NE(sim, nullptr) << name;  // the object lives on without a script
    EXPECT_TRUE(sim->GetScriptFileName().IsEmpty()) << name;
    EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "leaves the scripts folder")) << name;
    capture.Clear();
  }
  cl_ScriptSimObject* none = Create(nullptr);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->GetScriptFileName().IsEmpty());
  EXPECT_EQ(capture.Count(EN_LOG_LEVEL_ERROR), 0);

  // The same name in a savegame, bent to leave the folder ("SimObjects" → "../Objects").
  cl_SmartPointer<cl_ScriptSimObject> saved = new cl_ScriptSimObject();
  cl_SmartPointer<cl_PropertyHolder> properties = new cl_PropertyHolder();
  properties->SetValueString("ScriptName", "SimObjects/TimerOnly.lua");
  ASSERT_TRUE(saved->Init(nullptr, properties));
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(
      yarvo::kernel::EN_SERIALIZE_DEFAULT);  // uncompressed, so the name can be bent
  out.AddSerializeable(*saved);
  yarvo::services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  std::vector<unsigned char> bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  std::string const from = "SimObjects/TimerOnly.lua";
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end());
  std::copy_n("../", 3, at);

  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  yarvo::kernel::cl_SerializeStream in;
  EXPECT_TRUE(in.Load(source));
  ASSERT_EQ(in.GetSerializeableCnt(), 1);
  auto* loaded = yarvo::DynamicCast<cl_ScriptSimObject>(in.GetSerializeable(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->GetScriptFileName().IsEmpty());
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_ERROR, "\"../Objects/TimerOnly.lua\" from a savegame"));
  EXPECT_EQ(Flag(*loaded, "OnTimerEventExists"), 1);  // saved with it, but no script runs
  EXPECT_TRUE(loaded->ProcessTimerEvent(0.0f, 0.1f));
  EXPECT_EQ(cl_ScriptData::Trace(), "");
}

}  // namespace
}  // namespace simtest
