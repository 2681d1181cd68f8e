#include "playcore/AIScriptPlan.h"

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

void cl_AIScriptPlan::InitValues(char const* name, char const* scriptFile, int id, int father, int character) {
  cl_AIPlan::InitValues(name, scriptFile, id, father, character);
  m_ScriptFile = "";
  if (!scriptFile || !*scriptFile) return;
  // Names come from file listings and data tables: they may not leave the scripts folder.
  if (!shellkit::cl_LuaScriptMgr::IsConfinedName(scriptFile)) {
    cl_LogSystem::GetInstance()->LogError("@AI #E AI plan '%s': script '%s' lies outside the scripts folder",
                                          GetName(), scriptFile);
    return;
  }
  m_ScriptFile = scriptFile;
}

void cl_AIScriptPlan::Init() {
  if (m_spScript || m_ScriptFile.IsEmpty()) return;
  m_spScript = shellkit::cl_LuaScriptMgr::GetInstance()->CreateScript(m_ScriptFile);
}

bool cl_AIScriptPlan::HasScript() const { return m_spScript && m_spScript->GetVersion(); }

bool cl_AIScriptPlan::Run(char const* function, cl_AIPlanExecute& record, services::cl_Variant& result) {
  if (!HasScript()) return false;
  // A function that returns nothing must not be read as the last call's result.
  m_spScript->GetResult().Clear();
  shellkit::cl_LuaScriptMgr::GetInstance()->RunScript(m_spScript, function, record.GetScriptContext());
  result = m_spScript->GetResult();
  return true;
}

float cl_AIScriptPlan::GetWeight(cl_AIPlanExecute& record) {
  services::cl_Variant result;
  float weight = 0.0f;
  if (!Run("Weight", record, result) || !result.GetFloat(weight)) return 0.0f;
  return weight;
}

bool cl_AIScriptPlan::Execute(cl_AIPlanExecute& record) {
  services::cl_Variant result;
  if (!Run("Execute", record, result)) return false;
  bool done = true;
  // Only an explicit false fails the plan; a function without a result has done its work.
  if (result.GetBool(done) && !done) return false;
  return true;
}

}  // namespace yarvo::playcore
