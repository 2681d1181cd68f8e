#include "playcore/AIScriptPlan.h"

#include <cstdint>

#include "playcore/AIPlanExecute.h"
#include "playcore/ScriptRunContext.h"
#include "services/Log.h"
#include "services/Variant.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

using services::cl_LogSystem;

YARVO_IMPLEMENT_CLASS(cl_AIScriptPlan, cl_AIPlan, 0)

cl_AIScriptPlan::cl_AIScriptPlan() = default;

cl_AIScriptPlan::~cl_AIScriptPlan() { m_spScript = nullptr; }

void cl_AIScriptPlan::InitValues(char const* name, char const* scriptFile, int id, int father,
                                 int character) {
  cl_AIPlan::InitValues(name, scriptFile, id, father, character);
  m_ScriptFile = "";
  if (!scriptFile || !*scriptFile) return;
  // Names come from file listings and data tables: they may not leave the scripts folder.
  if (!shellkit::cl_LuaScriptMgr::IsConfinedName(scriptFile)) {
    cl_LogSystem::GetInstance()->LogError(
        "@AI #E AI plan '%s': script '%s' lies outside the scripts folder", GetName(), scriptFile);
    return;
  }
  m_ScriptFile = scriptFile;
}

void cl_AIScriptPlan::Init() {
  if (m_spScript || m_ScriptFile.IsEmpty()) return;
  // The plan's script belongs to the plan tree, which each world builds anew and no savegame
  // holds; it runs only when a plan is weighed or executed, never in a frame's running order.
  // Made at a plan's first weighing, it would take order IDs in a game played straight but not
  // in the same game loaded after that weighing, and the two would number their later scripts
  // apart. So it takes none: the next order ID stays where it was, and the script's own ID is 0
  // (no place in the running order, and no clash with an ID given later).
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::GetInstance();
  uint32_t const nextOrderID = scripts->GetNextOrderID();
  m_spScript = scripts->CreateScript(m_ScriptFile);
  if (m_spScript) m_spScript->SetScriptOrderID(0);
  scripts->SetNextOrderID(nextOrderID);
}

bool cl_AIScriptPlan::HasScript() const { return m_spScript && m_spScript->GetVersion(); }

services::cl_Variant const* cl_AIScriptPlan::Run(char const* function, cl_AIPlanExecute& record) {
  if (!HasScript()) return nullptr;
  // A function that returns nothing must not be read as the last call's result.
  m_spScript->GetResult().Clear();
  shellkit::cl_LuaScriptMgr::GetInstance()->RunScript(m_spScript, function,
                                                      record.GetScriptContext());
  return &m_spScript->GetResult();
}

float cl_AIScriptPlan::GetWeight(cl_AIPlanExecute& record) {
  services::cl_Variant const* result = Run("Weight", record);
  float weight = 0.0f;
  if (!result || !result->GetFloat(weight)) return 0.0f;
  return weight;
}

bool cl_AIScriptPlan::Execute(cl_AIPlanExecute& record) {
  services::cl_Variant const* result = Run("Execute", record);
  if (!result) return false;
  bool done = true;
  // Only an explicit false fails the plan; a function without a result has done its work.
  if (result->GetBool(done) && !done) return false;
  return true;
}

}  // namespace yarvo::playcore
