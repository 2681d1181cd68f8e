#include "playcore/Task.h"

#include <string>
#include <utility>
#include <vector>

#include "kernel/SerializeStream.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Measure.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptRunContext.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(i_Task, kernel::cl_CoreNode, 0)

char const* const i_Task::ms_WaitForTask = "WaitForTask";

namespace {

constexpr char const* kAIScript = "Library/ai.lua";
constexpr char const* kMoveError = "ShowMoveError";

// The sub-tasks as they stand: a task's own work may add or replace tasks of its parent.
std::vector<std::pair<kernel::cl_String, cl_SmartPointer<i_Task>>> Snapshot(
    i_Task::t_TaskMap const& tasks) {
  return {tasks.begin(), tasks.end()};
}

// The name a replaced task waits under: the smallest number that is neither a sub-task's name nor
// the name of the task taking its place. It follows from the saved sub-tasks alone, so every peer,
// and a world loaded from a save, picks the same; a process-wide object number would differ
// between them and reach the savegame.
kernel::cl_String FreeNumberName(i_Task::t_TaskMap const& tasks, kernel::cl_String const& coming) {
  for (int number = 0;; ++number) {
    kernel::cl_String name = std::to_string(number).c_str();
    if (name != coming && tasks.find(name) == tasks.end()) return name;
  }
}

}  // namespace

i_Task::i_Task() { SetName("UNDEFINED"); }
i_Task::~i_Task() { CleanUp(); }

bool i_Task::Init(cl_MeasureSimObject* owner, cl_Measure* measure, shellkit::cl_LuaScript* script,
                  char const* resultName) {
  if (!owner) return false;
  m_pOwner = owner;
  m_wpScript = script;
  m_wpMeasure = measure;
  m_bActive = true;
  if (resultName) m_ResultName = resultName;
  return true;
}

void i_Task::CleanUp() { m_Tasks.clear(); }

bool i_Task::AddTask(i_Task* task) {
  if (!task || !task->GetName() || !*task->GetName()) return false;
  cl_SmartPointer<i_Task> const added = task;
  kernel::cl_String const name = task->GetName();
  auto it = m_Tasks.find(name);
  if (it != m_Tasks.end()) {
    // The replaced task ends and stays, under a name of its own, until the next Process drops it.
    cl_SmartPointer<i_Task> const old = it->second;
    m_Tasks.erase(it);
    if (old) {
      old->Finalize(false);
      kernel::cl_String const renamed = FreeNumberName(m_Tasks, name);
      old->SetName(renamed.GetBuffer());
      m_Tasks[renamed] = old;
    }
  }
  m_Tasks[name] = added;
  added->SetParent(this);
  return true;
}

i_Task* i_Task::GetTask(kernel::cl_String const& name) const {
  auto it = m_Tasks.find(name);
  return it == m_Tasks.end() ? nullptr : it->second.Get();
}

void i_Task::Process(float step) {
  if (!m_bActive) return;
  cl_SmartPointer<i_Task> const keep = this;
  for (auto const& [name, task] : Snapshot(m_Tasks)) {
    if (!task) continue;
    if (!task->IsFinalized()) task->Process(step);
    if (!task->IsFinalized()) continue;
    auto it = m_Tasks.find(name);
    if (it != m_Tasks.end() && it->second == task.Get()) m_Tasks.erase(it);
  }
}

void i_Task::Finalize(bool aborted) {
  cl_SmartPointer<i_Task> const keep = this;
  for (auto const& [name, task] : Snapshot(m_Tasks)) {
    if (task) task->Finalize(false);
  }
  if (m_bFinalized) return;
  if (!m_ResultName.IsEmpty()) {
    int const state = GetState();
    if (aborted && m_pOwner) {
      // The AI library shows why a move failed; the task only hands it the state.
      cl_SmartPointer<cl_AliasDataHolder> const scratch = new cl_AliasDataHolder();
      cl_SmartPointer<cl_ScriptRunContext> const context =
          new cl_ScriptRunContext(m_pOwner, scratch, nullptr);
      if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance()) {
        scripts->StartScript(kAIScript, kMoveError, context,
                             shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED, "f",
                             static_cast<double>(state));
      }
    }
    if (m_pOwner) m_pOwner->SetValueFloat(m_ResultName.GetBuffer(), static_cast<float>(state));
  }
  if (shellkit::cl_LuaScript* script = m_wpScript.Get()) script->SignalMessage(ms_WaitForTask);
  m_bFinalized = true;
}

void i_Task::RemoveTasksByMeasure(cl_Measure* measure) {
  if (!measure) return;
  cl_SmartPointer<i_Task> const keep = this;
  for (auto const& [name, task] : Snapshot(m_Tasks)) {
    if (task) task->RemoveTasksByMeasure(measure);
  }
  if (m_wpMeasure.Get() == measure) Finalize(true);
}

cl_Measure* i_Task::GetMeasure() const { return m_wpMeasure.Get(); }
shellkit::cl_LuaScript* i_Task::GetScript() const { return m_wpScript.Get(); }

// ---- savegame

bool i_Task::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  for (auto const& [name, task] : m_Tasks) {
    if (task) task->CollectObjects(stream);
  }
  if (m_pOwner) m_pOwner->CollectObjects(stream);
  if (shellkit::cl_LuaScript* script = m_wpScript.Get()) script->CollectObjects(stream);
  if (cl_Measure* measure = m_wpMeasure.Get()) measure->CollectObjects(stream);
  return true;
}

bool i_Task::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Tasks.size()));
  for (auto const& [name, task] : m_Tasks) {
    stream << name;
    stream.WriteLinkID(task);
  }
  stream.WriteLinkID(m_pOwner);
  stream.WriteLinkID(m_wpScript.Get());
  stream.WriteLinkID(m_wpMeasure.Get());
  stream << m_ResultName << m_bFinalized << m_bActive;
  return true;
}

bool i_Task::Load(kernel::cl_SerializeStream& stream) {
  m_bLinksRead = false;
  m_LoadedNames.clear();
  if (!cl_CoreNode::Load(stream)) return false;
  unsigned const size = stream._LocalMapLoadSize();
  // A damaged size (no map tag, or more entries than bytes) fails the task whole. Each entry
  // holds at least a text length and a link.
  if (size == 0xFFFFFFFFu || static_cast<long>(size) * 8 > static_cast<long>(stream.BytesLeft()))
    return false;
  for (unsigned i = 0; i < size; ++i) {
    kernel::cl_String name;
    stream >> name;
    stream.ReadLinkID();
    m_LoadedNames.push_back(name);
  }
  stream.ReadLinkID();
  stream.ReadLinkID();
  stream.ReadLinkID();
  stream >> m_ResultName >> m_bFinalized >> m_bActive;
  m_bLinksRead = true;
  return true;
}

bool i_Task::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  m_Tasks.clear();
  for (kernel::cl_String const& name : m_LoadedNames) {
    if (auto* task = yarvo::DynamicCast<i_Task>(stream.LinkSerializeable())) {
      m_Tasks[name] = task;
      task->SetParent(this);
    }
  }
  m_LoadedNames.clear();
  m_pOwner = yarvo::DynamicCast<cl_MeasureSimObject>(stream.LinkSerializeable());
  m_wpScript = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
  m_wpMeasure = yarvo::DynamicCast<cl_Measure>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::playcore
