#include "playcore/AIPlanExecute.h"

#include "playcore/AIPlan.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_AIPlanExecute, cl_Root, 0)

void cl_AIPlanExecute::Reset(cl_SimWorld* world, cl_ScriptRunContext* context) {
  m_Plans.clear();
  m_CurrentIndex = -1;
  m_StartingTime = -1.0f;
  m_pWorld = world;
  m_pScriptContext = context;
  if (cl_AliasDataHolder* holder = context ? context->GetDataHolder() : nullptr) holder->Clear(true, true);
}

void cl_AIPlanExecute::Add(cl_AIPlan* plan) {
  if (plan) m_Plans.push_back(plan);
}

cl_AIPlanExecute::en_PlanExecute cl_AIPlanExecute::Execute(float time) {
  m_CurrentIndex = -1;
  m_StartingTime = time;
  return Serve();
}

cl_AIPlanExecute::en_PlanExecute cl_AIPlanExecute::Serve() {
  int const count = static_cast<int>(m_Plans.size());
  for (;;) {
    if (m_CurrentIndex >= 0 && m_CurrentIndex < count && m_Plans[static_cast<size_t>(m_CurrentIndex)]->IsRunning(*this))
      return EN_PLAN_RUNNING;
    // Past the end the index stays there, however often a finished record is served.
    if (m_CurrentIndex + 1 >= count) {
      m_CurrentIndex = count;
      return EN_PLAN_FINISHED;
    }
    ++m_CurrentIndex;
    cl_AIPlan* plan = m_Plans[static_cast<size_t>(m_CurrentIndex)];
    plan->UpdateStatistic();
    if (!plan->Execute(*this)) return EN_PLAN_FAILED;
  }
}

char const* cl_AIPlanExecute::GetFullName(kernel::cl_String& out) const {
  out = "plan : ";
  for (cl_AIPlan const* plan : m_Plans) out += plan->GetName();
  return out.GetBuffer();
}

}  // namespace yarvo::playcore
