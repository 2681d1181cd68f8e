// Measures in savegames: unique identifiers after loading, the records of older builds, and
// measures suspended in their scripts that go on in a fresh process and end with CleanUp.
#include <cstdlib>
#include <fstream>

#include "kernel/SerializeStream.h"
#include "MeasureRoadFixture.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/MeasureCommands.h"
#include "playcore/MessageAliasDataHolder.h"
#include "services/MemStream.h"
#include "SimFixture.h"

namespace roadtest {

YARVO_IMPLEMENT_CLASS(cl_RoadSavegame, yarvo::kernel::cl_Serializeable, 0)

namespace {

using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_MemStream;

constexpr char const* kSavegameVariable = "ORVELII_MEASURE_SAVEGAME";

TEST(MeasureSavegame, LoadedMeasuresKeepTheirIdsAndRaiseTheUniqueIdentifiers) {
  cl_Measure::ResetCountersForTest();
  std::vector<cl_SmartPointer<cl_Measure>> made;
  while (made.empty() || made.back()->GetMeasureUniqueId() < 10)
    made.emplace_back(new cl_Measure());
  ASSERT_EQ(made.back()->GetMeasureUniqueId(), 10);
  cl_SmartPointer<cl_Measure> other = made[0];
  made.back()->SetID(7);
  other->SetID(3);

  cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(*made.back());
  out.AddSerializeable(*other);
  cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));

  cl_Measure::ResetCountersForTest();  // as a fresh process
  cl_MemStream source(memory.GetData(), memory.GetSize());
  cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  auto* ten = yarvo::DynamicCast<cl_Measure>(in.GetSerializeable(0));
  auto* two = yarvo::DynamicCast<cl_Measure>(in.GetSerializeable(1));
  ASSERT_NE(ten, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(ten->GetMeasureUniqueId(), 10);
  EXPECT_EQ(two->GetMeasureUniqueId(), 2);
  // Their simulated-object identifiers are the saved ones, whatever this process loaded before.
  EXPECT_EQ(ten->GetID(), 7);
  EXPECT_EQ(two->GetID(), 3);
  EXPECT_EQ(cl_SmartPointer<cl_Measure>(new cl_Measure())->GetMeasureUniqueId(), 12);
  // The initial holder is not saved: clearing the run-time data changes nothing.
  EXPECT_EQ(ten->GetInitDataHolder(), nullptr);
  ten->SetDataString("Kept", "yes");
  ten->ClearRuntimeData();
  EXPECT_STREQ(ten->GetDataString("Kept"), "yes");
}

TEST(MeasureSavegame, RecordsOfOlderBuildsLoad) {
  struct {
    unsigned version;
    bool restartable;   // from 3
    char const* panel;  // from 6
    int stopMode;       // from 9
    bool holder;        // the current holder's link from 3
  } const cases[] = {
      {2, true, "", 0, false},
      {3, false, "", 0, true},
      {6, false, "Panel", 0, true},
      {9, false, "Panel", 3, true},
  };
  for (auto const& c : cases) {
    cl_SmartPointer<cl_Measure> measure = new cl_Measure();
    ASSERT_FALSE(measure->InitSmall("Test/Missing.lua", "Old", 4));
    measure->SetRestart(false);
    measure->SetPanelName("Panel");
    measure->SetStopMode(3);
    measure->SetTargetFilterID(6);
    measure->SetDataString("Goal", "mill");
    cl_SmartPointer<cl_Measure> loaded;
    simtest::WithVersion(cl_Measure::m_cs, c.version,
                         [&] { loaded = simtest::RoundTrip<cl_Measure>(*measure); });
    ASSERT_NE(loaded, nullptr) << c.version;
    EXPECT_EQ(loaded->GetMeasureUniqueId(), measure->GetMeasureUniqueId()) << c.version;
    EXPECT_EQ(loaded->GetInterruptValue(), 4) << c.version;
    EXPECT_EQ(loaded->GetRuntype(), 1) << c.version;  // a flag before 4
    EXPECT_STREQ(loaded->GetMeasureName().GetBuffer(), "Old") << c.version;
    EXPECT_EQ(loaded->GetCurrentState(), EN_MEASURE_STATE_READY) << c.version;
    EXPECT_EQ(loaded->IsRestart(), c.restartable) << c.version;
    EXPECT_EQ(loaded->GetTargetFilterID(), c.version >= 3 ? 6 : 0) << c.version;
    EXPECT_STREQ(loaded->GetPanelName().GetBuffer() ? loaded->GetPanelName().GetBuffer() : "",
                 c.panel)
        << c.version;
    EXPECT_EQ(loaded->GetStopMode(), c.stopMode) << c.version;
    ASSERT_NE(loaded->GetDataHolder(), nullptr) << c.version;
    EXPECT_EQ(loaded->GetDataString("Goal") != nullptr, c.holder) << c.version;
    int oldAliases = -1;
    EXPECT_EQ(loaded->GetValueInt("OLD_ALIAS_SIZE", oldAliases), c.version < 3) << c.version;
  }
}

// Four walkers and a helper: one whose Run sleeps inside a nested call of local functions,
// one whose Run waits for its task, one whose player's measure waits in Init for a selection,
// and one whose Run waits for the errand it sent the helper on.
class SuspendedFixture : public RoadFixture {
 protected:
  void Suspend() {
    m_spWalker->SetName("sleeper");
    m_spTasker = AddWalker("tasker");
    m_spChooser = AddWalker("chooser");
    m_spCommander = AddWalker("commander");
    AddWalker("helper");
    cl_SmartPointer<cl_Measure> sleep = Make(5);
    cl_SmartPointer<cl_Measure> task = Make(6);
    cl_SmartPointer<cl_Measure> select = Make(7);
    cl_SmartPointer<cl_Measure> command = Make(9);
    ASSERT_TRUE(
        m_spWalker->StartMeasure(*sleep, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr, false));
    ASSERT_TRUE(
        m_spTasker->StartMeasure(*task, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr, false));
    ASSERT_TRUE(
        m_spChooser->StartMeasure(*select, nullptr, -1, EN_MEASURE_DRIVER_GUI, nullptr, false));
    ASSERT_TRUE(m_spCommander->StartMeasure(*command, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr,
                                            false));
    FrameAll();
    ASSERT_EQ(Trace(), "Sleep.Run;Sleep.nap;Task.Run;Select.Init;Command.Run;Command.Errand;");
    ASSERT_TRUE(select->IsWaitingForSelection());
    ASSERT_EQ(command->GetWaitingScripts().size(), 1u);
  }
  cl_SmartPointer<cl_Walker> AddWalker(char const* name) {
    cl_SmartPointer<cl_Walker> walker = new cl_Walker();
    walker->SetName(name);
    EXPECT_TRUE(walker->Init(m_spWorld, nullptr));
    m_spWorld->AttachObject(*walker);
    return walker;
  }
  void FrameAll(float length = 0.5f) {
    m_Time += length;
    cl_LuaScriptMgr::GetInstance()->Frame(i_Script::EN_SCHEDULE_PHYSICSFRAME, length);
    for (auto const& [id, object] : m_spWorld->GetObjects())
      object->ProcessPhysicsEvent(m_Time, length);
  }
  cl_Walker* Find(char const* name) {
    return yarvo::DynamicCast<cl_Walker>(m_spWorld->GetObjectByName(name));
  }

  cl_SmartPointer<cl_Walker> m_spTasker;
  cl_SmartPointer<cl_Walker> m_spChooser;
  cl_SmartPointer<cl_Walker> m_spCommander;
};

TEST_F(SuspendedFixture, SuspendedMeasuresGoOnInAFreshProcess) {
  Suspend();
  cl_SmartPointer<cl_RoadSavegame> root = new cl_RoadSavegame();
  root->m_spWorld = m_spWorld;
  cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME);
  out.AddSerializeable(*root);
  cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  std::string const path = (std::filesystem::temp_directory_path() /
                            ("orvelii-measures-" + std::to_string(getpid()) + ".sav"))
                               .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<char const*>(memory.GetData()),
             static_cast<std::streamsize>(memory.GetSize()));
  bool const passed = RunInFreshProcess("SuspendedFixture.Continue", kSavegameVariable, path);
  std::filesystem::remove(path);
  EXPECT_TRUE(passed);
}

// Run by the test above in a process of its own.
TEST_F(SuspendedFixture, Continue) {
  char const* path = std::getenv(kSavegameVariable);
  if (!path) GTEST_SKIP() << "runs inside SuspendedMeasuresGoOnInAFreshProcess";
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  m_spWalker = nullptr;
  m_spWorld->Exit();
  cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  cl_SerializeStream in;
  ASSERT_TRUE(in.Load(source));
  auto* root = yarvo::DynamicCast<cl_RoadSavegame>(in.GetSerializeable(0));
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->m_spWorld, nullptr);
  m_spWorld = root->m_spWorld;
  cl_Walker* sleeper = Find("sleeper");
  cl_Walker* tasker = Find("tasker");
  cl_Walker* chooser = Find("chooser");
  cl_Walker* commander = Find("commander");
  cl_Walker* helper = Find("helper");
  ASSERT_TRUE(sleeper && tasker && chooser && commander && helper);
  cl_SmartPointer<cl_Measure> sleep = sleeper->GetCurrentMeasure();
  cl_SmartPointer<cl_Measure> task = tasker->GetCurrentMeasure();
  cl_SmartPointer<cl_Measure> select = chooser->GetInitMeasure();
  cl_SmartPointer<cl_Measure> command = commander->GetCurrentMeasure();
  ASSERT_TRUE(sleep && task && select && command);
  EXPECT_EQ(helper->GetCurrentMeasure(), command);
  EXPECT_EQ(sleep->GetID(), 0);  // the identifier it was saved with
  EXPECT_EQ(sleep->GetAlias("Owner"), sleeper);
  EXPECT_TRUE(select->IsWaitingForSelection());
  // A fresh Lua state, but the scripts' globals came back with the savegame: the trace they had
  // written when it was saved. From here on only what runs after the load is traced.
  EXPECT_EQ(Trace(), "Sleep.Run;Sleep.nap;Task.Run;Select.Init;Command.Run;Command.Errand;");
  RunLua("simtrace = ''");

  // The sleeper wakes after its two seconds and the errand after its one; the task ends; the
  // player's choice arrives as the user-input command the relay executes on the chooser.
  ASSERT_NE(tasker->GetTaskManager()->GetTask("Walk"), nullptr);
  tasker->GetTaskManager()->GetTask("Walk")->Finalize(false);
  cl_SimUserInputCommand input;
  input.SetMeasureUniqueID(static_cast<unsigned>(select->GetMeasureUniqueId()));
  input.SetCheck(false);
  input.GetDataHolder()->AddAlias("_SELECTION_", tasker, true);
  chooser->ProcessCommand(input);
  EXPECT_TRUE(input.GetResult());
  EXPECT_FALSE(select->IsWaitingForSelection());
  EXPECT_EQ(select->GetDataHolder()->GetAlias("Chosen"), tasker);
  for (int i = 0; i < 6; ++i) FrameAll();

  // Each measure's own steps, in its order (the four interleave).
  std::string const trace = Trace();
  for (char const* const steps :
       {"Sleep.awake;Sleep.RunEnd;Sleep.CleanUp;", "Task.Done;Task.CleanUp;",
        "Select.Selected;Select.Run;Select.CleanUp;",
        "Command.ErrandDone;Command.Done;Command.CleanUp;"}) {
    std::string own;
    std::string const prefix = std::string(steps).substr(0, std::string(steps).find('.') + 1);
    for (size_t at = trace.find(prefix); at != std::string::npos; at = trace.find(prefix, at + 1)) {
      own += trace.substr(at, trace.find(';', at) - at + 1);
    }
    EXPECT_EQ(own, steps) << trace;
  }
  for (cl_Measure* measure : {sleep.Get(), task.Get(), select.Get(), command.Get()}) {
    EXPECT_EQ(measure->GetCurrentState(), EN_MEASURE_STATE_IDLE)
        << measure->GetMeasureName().GetBuffer();
  }
  // Each told its object that it ended.
  EXPECT_EQ(sleeper->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(tasker->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(chooser->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(chooser->GetInitMeasure(), nullptr);
  EXPECT_EQ(commander->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(helper->GetCurrentMeasure(), nullptr);
  EXPECT_EQ(tasker->GetValueFloat("WalkResult"), -1.0f);
}

}  // namespace
}  // namespace roadtest

namespace roadtest {
namespace {

// The counter travels with the world: a peer that received the world hands out the same next
// identifier as the host, whatever its own process made before.
TEST_F(RoadFixture, UniqueIdentifiersTravelWithTheWorld) {
  auto* core = yarvo::kernel::cl_Core::GetInstance();
  ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
  cl_SmartPointer<cl_Measure> measure = Make(5);
  ASSERT_TRUE(
      m_spWalker->StartMeasure(*measure, nullptr, -1, EN_MEASURE_DRIVER_STATE, nullptr, false));
  for (int i = 0; i < 3; ++i) cl_SmartPointer<cl_Measure>(new cl_Measure());
  int const last = m_spWorld->GetValueInt(cl_Measure::ms_pUniqueIDProperty);
  EXPECT_EQ(last, measure->GetMeasureUniqueId() + 3);
  core->UnregisterNode("\\World");

  cl_SmartPointer<cl_SimWorld> received = simtest::RoundTrip<cl_SimWorld>(*m_spWorld);
  ASSERT_NE(received, nullptr);
  // The joining peer's process has made measures of its own before.
  for (int i = 0; i < 20; ++i) cl_SmartPointer<cl_Measure>(new cl_Measure());
  ASSERT_TRUE(core->RegisterNode(*received, "\\World"));
  EXPECT_EQ(cl_SmartPointer<cl_Measure>(new cl_Measure())->GetMeasureUniqueId(), last + 1);
  core->UnregisterNode("\\World");
  ASSERT_TRUE(core->RegisterNode(*m_spWorld, "\\World"));
  EXPECT_EQ(cl_SmartPointer<cl_Measure>(new cl_Measure())->GetMeasureUniqueId(), last + 1);
  core->UnregisterNode("\\World");

  // A world saved before it carried the counter takes it from the measures it holds.
  m_spWorld->RemoveProperty(cl_Measure::ms_pUniqueIDProperty);
  cl_SmartPointer<cl_SimWorld> older = simtest::RoundTrip<cl_SimWorld>(*m_spWorld);
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->GetValueInt(cl_Measure::ms_pUniqueIDProperty), measure->GetMeasureUniqueId());
  received->Exit();
  older->Exit();
}

}  // namespace
}  // namespace roadtest

namespace roadtest {

// A measure whose script sent a command and waits for it, as SendCommand leaves it.
class cl_CommandingMeasure : public cl_Measure {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_CommandingMeasure"; }
  void Send(cl_LuaScript& caller, cl_LuaScript& command, int callerName) {
    command.SetValueInt(ms_pNotifyAfterCommand, callerName);
    m_WaitingScripts.emplace_back(&caller);
    m_RunningScripts.emplace_back(&command);
  }
};
YARVO_IMPLEMENT_CLASS(cl_CommandingMeasure, cl_Measure, 0)

namespace {

// A command names the script waiting for it by the caller's order ID, which the caller's record
// keeps and every peer gives alike. Records of version 12 named it by the caller's identifier in
// the process that saved it: the load names it by its order ID instead.
TEST(MeasureSavegame, ACommandStillFindsTheScriptWaitingForItAfterLoading) {
  constexpr uint32_t kCallerOrder = 7;
  for (unsigned version : {12u, 13u}) {
    cl_SmartPointer<cl_CommandingMeasure> measure = new cl_CommandingMeasure();
    cl_SmartPointer<cl_LuaScript> caller = new cl_LuaScript();
    cl_SmartPointer<cl_LuaScript> command = new cl_LuaScript();
    caller->SetScriptOrderID(kCallerOrder);
    command->SetScriptOrderID(kCallerOrder + 2);
    measure->Send(*caller, *command,
                  static_cast<int>(version == 12 ? caller->GetOID() : kCallerOrder));
    cl_SmartPointer<cl_CommandingMeasure> loaded;
    simtest::WithVersion(cl_Measure::m_cs, version,
                         [&] { loaded = simtest::RoundTrip<cl_CommandingMeasure>(*measure); });
    ASSERT_NE(loaded, nullptr) << version;
    ASSERT_EQ(loaded->GetWaitingScripts().size(), 1u) << version;
    ASSERT_EQ(loaded->GetRunningScripts().size(), 1u) << version;
    EXPECT_EQ(loaded->GetWaitingScripts()[0]->GetScriptOrderID(), kCallerOrder) << version;
    EXPECT_EQ(loaded->GetRunningScripts()[0]->GetValueInt(cl_Measure::ms_pNotifyAfterCommand),
              static_cast<int>(kCallerOrder))
        << version;
  }
}

}  // namespace
}  // namespace roadtest
