// Tasks: filing under names, replacing, advancing, ending once with the result and the
// "WaitForTask" wake-up, ending a measure's tasks, and the savegame form.
#include <cstring>

#include "kernel/SerializeStream.h"
#include "MeasureRoadFixture.h"
#include "services/Log.h"
#include "services/MemStream.h"
#include "services/PerfLog.h"

namespace roadtest {
namespace {

using yarvo::services::cl_LogCapture;

// A task that counts its steps and the times its state was asked for (once per ending).
class cl_StepTask : public i_Task {
 public:
  explicit cl_StepTask(char const* name, int state = 3) : m_State(state) { SetName(name); }
  void Process(float step) override {
    ++m_Steps;
    i_Task::Process(step);
  }
  int GetState() override {
    ++m_StateReads;
    return m_State;
  }
  int m_State;
  int m_Steps = 0;
  int m_StateReads = 0;
};

// A script waiting for its task, as the manager leaves one that called WaitForMessage.
cl_SmartPointer<cl_LuaScript> WaitingScript() {
  cl_SmartPointer<cl_LuaScript> script = new cl_LuaScript();
  script->SetMessage(i_Task::ms_WaitForTask);
  script->SetState(i_Script::EN_SCRIPT_WAITING);
  return script;
}

bool Woken(cl_LuaScript& script) { return script.GetState() == i_Script::EN_SCRIPT_SIGNALED; }

using TaskFixture = RoadFixture;

TEST_F(TaskFixture, ReplacingATaskEndsItAndKeepsItUnderANumberUntilTheNextStep) {
  i_Task* manager = m_spWalker->GetTaskManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->GetName(), "TaskManager");
  cl_SmartPointer<cl_LuaScript> script = WaitingScript();
  cl_SmartPointer<cl_StepTask> first = new cl_StepTask("Walk");
  ASSERT_TRUE(first->Init(m_spWalker, nullptr, script, "WalkResult"));
  ASSERT_TRUE(manager->AddTask(first));
  EXPECT_EQ(first->GetParent(), manager);

  cl_SmartPointer<cl_StepTask> second = new cl_StepTask("Walk");
  ASSERT_TRUE(second->Init(m_spWalker, nullptr, nullptr, nullptr));
  ASSERT_TRUE(manager->AddTask(second));
  EXPECT_TRUE(first->IsFinalized());
  EXPECT_TRUE(Woken(*script));
  EXPECT_EQ(m_spWalker->GetValueFloat("WalkResult"), 3.0f);
  EXPECT_EQ(manager->GetTask("Walk"), second.Get());
  // The number comes from the sub-tasks' names, never from the object, so that every peer and a
  // loaded world file the replaced task under the same name: the smallest one free.
  EXPECT_STREQ(first->GetName(), "0");
  EXPECT_EQ(manager->GetTask("0"), first.Get());
  cl_SmartPointer<cl_StepTask> third = new cl_StepTask("Walk");
  ASSERT_TRUE(third->Init(m_spWalker, nullptr, nullptr, nullptr));
  ASSERT_TRUE(manager->AddTask(third));
  EXPECT_STREQ(second->GetName(), "1");
  EXPECT_EQ(manager->GetTask("0"), first.Get());
  EXPECT_EQ(manager->GetTask("1"), second.Get());

  m_spWalker->ProcessTasks(0.1f);
  EXPECT_EQ(manager->GetTask("0"), nullptr);
  EXPECT_EQ(manager->GetTask("1"), nullptr);
  EXPECT_EQ(first->m_Steps, 0);  // an ended task takes no more steps
  EXPECT_EQ(second->m_Steps, 0);
  EXPECT_EQ(third->m_Steps, 1);
  // Once the waiting ones are dropped, the numbers are free again.
  cl_SmartPointer<cl_StepTask> fourth = new cl_StepTask("Walk");
  ASSERT_TRUE(fourth->Init(m_spWalker, nullptr, nullptr, nullptr));
  ASSERT_TRUE(manager->AddTask(fourth));
  EXPECT_STREQ(third->GetName(), "0");
  // A task named as a number replaces its namesake, which waits under the next number instead.
  cl_SmartPointer<cl_StepTask> numbered = new cl_StepTask("0");
  ASSERT_TRUE(numbered->Init(m_spWalker, nullptr, nullptr, nullptr));
  ASSERT_TRUE(manager->AddTask(numbered));
  EXPECT_EQ(manager->GetTask("0"), numbered.Get());
  EXPECT_STREQ(third->GetName(), "1");
  EXPECT_EQ(manager->GetTask("1"), third.Get());
  EXPECT_EQ(manager->GetTask("walk"), nullptr);  // names compare with case
  EXPECT_FALSE(manager->AddTask(nullptr));
  cl_SmartPointer<i_Task> unnamed = new i_Task();
  unnamed->SetName("");
  EXPECT_FALSE(manager->AddTask(unnamed));
}

TEST_F(TaskFixture, EndingEdgeCases) {
  cl_LogCapture capture;
  struct {
    char const* what;
    char const* resultName;  // null: none
    bool aborted;
    int state;
    bool moveError;  // "ShowMoveError" of the AI library ran
  } const cases[] = {
      {"finished", "Result", false, 3, false},
      {"aborted", "Result", true, 5, true},
      {"aborted without a result name", nullptr, true, 5, false},
  };
  for (auto const& c : cases) {
    capture.Clear();
    m_spWalker->RemoveProperty("Result");
    cl_SmartPointer<cl_LuaScript> script = WaitingScript();
    cl_SmartPointer<cl_StepTask> task = new cl_StepTask("T", c.state);
    ASSERT_TRUE(task->Init(m_spWalker, nullptr, script, c.resultName));
    task->Finalize(c.aborted);
    task->Finalize(c.aborted);  // a second ending passes nothing on
    EXPECT_TRUE(task->IsFinalized()) << c.what;
    EXPECT_TRUE(Woken(*script)) << c.what;
    EXPECT_EQ(task->m_StateReads, c.resultName ? 1 : 0) << c.what;
    float result = 0;
    EXPECT_EQ(m_spWalker->GetValueFloat("Result", result), c.resultName != nullptr) << c.what;
    if (c.resultName) {
      EXPECT_EQ(result, static_cast<float>(c.state)) << c.what;
    }
    std::string const line = "AI: move ended early, state " + std::to_string(c.state);
    EXPECT_EQ(capture.Contains(yarvo::services::EN_LOG_LEVEL_INFO, line.c_str()), c.moveError)
        << c.what;
  }

  // The base task's state is -1.
  capture.Clear();
  cl_SmartPointer<i_Task> plain = new i_Task();
  ASSERT_TRUE(plain->Init(m_spWalker, nullptr, nullptr, "Plain"));
  plain->Finalize(true);
  EXPECT_EQ(m_spWalker->GetValueFloat("Plain"), -1.0f);
  EXPECT_TRUE(
      capture.Contains(yarvo::services::EN_LOG_LEVEL_INFO, "AI: move ended early, state -1"));
  EXPECT_FALSE(cl_SmartPointer<i_Task>(new i_Task())->Init(nullptr, nullptr, nullptr, "X"));
}

TEST_F(TaskFixture, ProcessAndEndingReachTheSubTasks) {
  // An inactive task (never initialised) leaves its sub-tasks alone.
  cl_SmartPointer<i_Task> inactive = new i_Task();
  cl_SmartPointer<cl_StepTask> idle = new cl_StepTask("Idle");
  ASSERT_TRUE(inactive->AddTask(idle));
  inactive->Process(0.1f);
  EXPECT_EQ(idle->m_Steps, 0);

  // A finalized parent still ends its sub-tasks; they stay until the next step.
  cl_SmartPointer<cl_StepTask> parent = new cl_StepTask("Parent");
  ASSERT_TRUE(parent->Init(m_spWalker, nullptr, nullptr, nullptr));
  parent->Finalize(false);
  cl_SmartPointer<cl_StepTask> child = new cl_StepTask("Child");
  ASSERT_TRUE(parent->AddTask(child));
  parent->Finalize(false);
  EXPECT_TRUE(child->IsFinalized());
  EXPECT_TRUE(parent->HasTask());
  parent->Process(0.1f);
  EXPECT_FALSE(parent->HasTask());

  // A measure's tasks end as aborted, depth first; others go on. CleanUp ends nothing.
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  cl_SmartPointer<cl_Measure> other = new cl_Measure();
  i_Task* manager = m_spWalker->GetTaskManager();
  cl_SmartPointer<cl_StepTask> outer = new cl_StepTask("Outer");
  cl_SmartPointer<cl_StepTask> inner = new cl_StepTask("Inner");
  cl_SmartPointer<cl_StepTask> kept = new cl_StepTask("Kept");
  ASSERT_TRUE(outer->Init(m_spWalker, other, nullptr, nullptr));
  ASSERT_TRUE(inner->Init(m_spWalker, measure, nullptr, nullptr));
  ASSERT_TRUE(kept->Init(m_spWalker, other, nullptr, nullptr));
  outer->AddTask(inner);
  manager->AddTask(outer);
  manager->AddTask(kept);
  EXPECT_TRUE(m_spWalker->RemoveMeasureTasks(*measure));
  EXPECT_TRUE(inner->IsFinalized());
  EXPECT_FALSE(outer->IsFinalized());
  EXPECT_FALSE(kept->IsFinalized());
  manager->RemoveTasksByMeasure(nullptr);
  manager->CleanUp();
  EXPECT_FALSE(manager->HasTask());
  EXPECT_FALSE(outer->IsFinalized());
}

// A task that takes its object out of the world there and then, as game code run by a task
// may, and notes whether the object still lived right after.
class cl_LetGoTask : public i_Task {
 public:
  cl_LetGoTask() { SetName("LetGo"); }
  void Process(float step) override {
    cl_MeasureSimObject* owner = GetOwner();
    yarvo::cl_WeakPointer<cl_MeasureSimObject> const watched = owner;
    cl_SimWorld* world = owner->GetWorld();
    world->DetachObject(*owner);
    world->RemoveObjects();
    m_bOwnerLivedOn = static_cast<bool>(watched);
    i_Task::Process(step);
  }
  bool m_bOwnerLivedOn = false;
};

TEST_F(TaskFixture, AnObjectLetGoDuringItsOwnFrameLivesUntilTheFrameEnds) {
  cl_SmartPointer<cl_LetGoTask> task = new cl_LetGoTask();
  ASSERT_TRUE(task->Init(m_spWalker, nullptr, nullptr, nullptr));
  ASSERT_TRUE(m_spWalker->GetTaskManager()->AddTask(task));
  yarvo::cl_WeakPointer<cl_Walker> const walker = m_spWalker.Get();
  m_spWalker = nullptr;  // only the world holds it now
  ASSERT_TRUE(m_spWorld->ProcessUpdate(0.0f, 0.5f));
  EXPECT_TRUE(task->m_bOwnerLivedOn);
  EXPECT_FALSE(walker) << "the object outlived its frame";
  EXPECT_TRUE(m_spWorld->GetObjects().empty());
}

// The measure frame and the plain frame open their scopes only while the performance logger is
// on: on, they record as always, the plain frame's inside the measure frame's; off, nothing.
TEST_F(TaskFixture, TheFramesRecordTheirScopesWhileThePerformanceLoggerIsOn) {
  using yarvo::services::cl_PerfLog;
  using yarvo::services::PERFORMACELOGGER;
  using yarvo::services::TREELOGNODE;
  auto const& tree = PERFORMACELOGGER::ms_LogTree;
  // The calls of the node `name` under a node named `parent`, summed over the tree.
  auto calls = [&tree](char const* name, char const* parent) {
    int sum = 0;
    for (int i = 0; i < tree.GetNodeCount(); ++i) {
      TREELOGNODE const* node = tree.GetNode(i);
      TREELOGNODE const* above = tree.GetNode(node->parent);
      if (node->name && std::strcmp(node->name, name) == 0 && above && above->name &&
          std::strcmp(above->name, parent) == 0)
        sum += node->calls;
    }
    return sum;
  };
  char const* const measure = "MeasureSimObject_PhysicsEvent";
  char const* const plain = "SimObject_SetupRenderData";
  int const before = calls(plain, measure);
  cl_PerfLog::SetEnabled(true);
  ASSERT_TRUE(m_spWorld->ProcessUpdate(0.0f, 0.5f));
  cl_PerfLog::SetEnabled(false);
  int const recorded = calls(plain, measure);
  EXPECT_GT(recorded, before) << "the walker's frames, one inside the other";
  ASSERT_TRUE(m_spWorld->ProcessUpdate(0.5f, 0.5f));
  EXPECT_EQ(calls(plain, measure), recorded) << "nothing while the logger is off";
}

TEST_F(TaskFixture, SavegameFormAndADamagedCount) {
  cl_SmartPointer<cl_Measure> measure = new cl_Measure();
  cl_SmartPointer<i_Task> root = new i_Task();
  ASSERT_TRUE(root->Init(m_spWalker, measure, nullptr, "Root"));
  cl_SmartPointer<i_Task> sub = new i_Task();
  sub->SetName("Sub");
  ASSERT_TRUE(sub->Init(m_spWalker, measure, nullptr, nullptr));
  root->AddTask(sub);

  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_DEFAULT);
  out.AddSerializeable(*root);
  out.AddSerializeable(*measure);
  out.AddSerializeable(*m_spWalker);  // the owner holds its tasks, not they it
  yarvo::services::cl_MemStream memory;
  ASSERT_TRUE(out.Save(memory));
  {
    yarvo::services::cl_MemStream source(memory.GetData(), memory.GetSize());
    yarvo::kernel::cl_SerializeStream in;
    ASSERT_TRUE(in.Load(source));
    auto* loaded = yarvo::DynamicCast<i_Task>(in.GetSerializeable(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetResultName().GetBuffer(), "Root");
    EXPECT_TRUE(loaded->IsActive());
    ASSERT_NE(loaded->GetTask("Sub"), nullptr);
    EXPECT_EQ(loaded->GetTask("Sub")->GetParent(), loaded);
    ASSERT_NE(loaded->GetOwner(), nullptr);
    EXPECT_STREQ(loaded->GetOwner()->GetName(), "walker");
    EXPECT_EQ(loaded->GetMeasure(), in.GetSerializeable(1));
  }

  // The map size without its tag reads as negative: the task fails to load.
  std::vector<unsigned char> bytes(memory.GetData(), memory.GetData() + memory.GetSize());
  unsigned char const tag[] = {0x01, 0x00, 0x00, 0xCA};  // one entry
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
  ASSERT_NE(at, bytes.end());
  at[3] = 0x7F;
  yarvo::services::cl_MemStream damaged(bytes.data(), static_cast<int>(bytes.size()));
  yarvo::kernel::cl_SerializeStream in;
  in.Load(damaged);
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    auto* task = yarvo::DynamicCast<i_Task>(in.GetSerializeable(i));
    EXPECT_TRUE(task == nullptr || !task->HasTask());
  }
}

}  // namespace
}  // namespace roadtest
