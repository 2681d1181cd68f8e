// The record of one decision of a computer player: the plans chosen, in order, the world, and
// the script context in which the plans' scripts run (its alias and data holder carries the
// decision's aliases and data values). It is reused from decision to decision; serving it runs
// the chosen plans again in order.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/RootRef.h"
#include "kernel/String.h"

namespace yarvo::playcore {

class cl_AIPlan;
class cl_ScriptRunContext;
class cl_SimWorld;

class cl_AIPlanExecute : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  enum en_PlanExecute : int32_t {
    EN_PLAN_FAILED = 0,    // an execution returned false
    EN_PLAN_FINISHED = 1,  // every plan executed and none still running
    EN_PLAN_RUNNING = 2,   // the current plan is still running
  };

  cl_AIPlanExecute() = default;
  char const* NameOfClass() const override { return "cl_AIPlanExecute"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Empties the list and every alias and data value of the context's holder; the caller fills in
  // the decision's values afterwards.
  void Reset(cl_SimWorld* world, cl_ScriptRunContext* context);
  // Reset for a caller that sets the alias `alias` and the float value `value` again at once:
  // both stay in the holder (a value only while it is a float) and everything else goes, so
  // the decision sees what Reset and the caller's settings would give it, and a holder filled
  // with the same names decision after decision allocates nothing.
  void ResetKeeping(cl_SimWorld* world, cl_ScriptRunContext* context, char const* alias,
                    char const* value);
  // Appends a plan (null is ignored).
  void Add(cl_AIPlan* plan);
  // Serves the list from its start, noting the time.
  en_PlanExecute Execute(float time);
  // Runs the plans from the current one on until one is still running, fails, or the list ends.
  en_PlanExecute Serve();
  // "plan : " and the names of the plans, run together.
  char const* GetFullName(kernel::cl_String& out) const;

  cl_SimWorld* GetWorld() const { return m_pWorld; }
  cl_ScriptRunContext* GetScriptContext() const { return m_pScriptContext; }
  float GetStartingTime() const { return m_StartingTime; }
  std::vector<cl_AIPlan*> const& GetPlans() const { return m_Plans; }
  int GetCurrentIndex() const { return m_CurrentIndex; }

 private:
  cl_AIPlanExecute(cl_AIPlanExecute const&) = delete;
  cl_AIPlanExecute& operator=(cl_AIPlanExecute const&) = delete;

  std::vector<cl_AIPlan*> m_Plans;  // not counted: the tree owns its plans
  int32_t m_CurrentIndex = -1;
  float m_StartingTime = -1.0f;
  cl_SimWorld* m_pWorld = nullptr;
  cl_ScriptRunContext* m_pScriptContext = nullptr;  // not counted: the caller's
};

}  // namespace yarvo::playcore
