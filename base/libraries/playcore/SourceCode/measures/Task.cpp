#include "playcore/Task.h"

#include "kernel/SerializeStream.h"
#include "playcore/Measure.h"
#include "shellkit/LuaScript.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(i_Task, kernel::cl_CoreNode, 0)

char const* const i_Task::ms_WaitForTask = "WaitForTask";

i_Task::i_Task() { SetName("UNDEFINED"); }
i_Task::~i_Task() { CleanUp(); }

bool i_Task::Init(cl_MeasureSimObject*, cl_Measure*, shellkit::cl_LuaScript*, char const*) { return false; }
void i_Task::CleanUp() { m_Tasks.clear(); }
void i_Task::Process(float) {}
void i_Task::Finalize(bool) { m_bFinalized = true; }
bool i_Task::AddTask(i_Task*) { return false; }
i_Task* i_Task::GetTask(kernel::cl_String const& name) const {
  auto it = m_Tasks.find(name);
  return it == m_Tasks.end() ? nullptr : it->second.Get();
}
void i_Task::RemoveTasksByMeasure(cl_Measure*) {}
cl_Measure* i_Task::GetMeasure() const { return m_wpMeasure.Get(); }
shellkit::cl_LuaScript* i_Task::GetScript() const { return m_wpScript.Get(); }
bool i_Task::CollectObjects(kernel::cl_SerializeStream& stream) { return cl_CoreNode::CollectObjects(stream); }
bool i_Task::Save(kernel::cl_SerializeStream& stream) { return cl_CoreNode::Save(stream); }
bool i_Task::Load(kernel::cl_SerializeStream& stream) { return cl_CoreNode::Load(stream); }
bool i_Task::LinkObjects(kernel::cl_SerializeStream& stream) { return cl_CoreNode::LinkObjects(stream); }

}  // namespace yarvo::playcore
