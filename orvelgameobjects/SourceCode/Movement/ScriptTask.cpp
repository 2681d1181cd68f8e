#include "orvelgameobjects/ScriptTask.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptRunContext.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ScriptTask, playcore::i_Task, 0)

namespace {
// The state's ID, which the state script's functions read from the script's data.
constexpr char kStateData[] = "__STATE";
}  // namespace

cl_ScriptTask::cl_ScriptTask() : m_spAliases(new playcore::cl_AliasDataHolder()) {
  SetName("UnstartedScriptTask");
  m_spRunContext = new playcore::cl_ScriptRunContext(nullptr, m_spAliases, nullptr);
}

cl_ScriptTask::~cl_ScriptTask() { i_Task::CleanUp(); }

bool cl_ScriptTask::Start(char const* name, kernel::cl_String const& scriptFile, uint64_t stateMask, float timeout) {
  if (!m_pOwner) return false;
  SetName(name ? name : "");
  m_fTimeout = timeout;
  m_ScriptFile = scriptFile;
  m_StateMask = stateMask;
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  if (!scripts) {
    Finalize(false);
    return false;
  }
  m_spRunContext = new playcore::cl_ScriptRunContext(m_pOwner, m_spAliases, nullptr);
  m_spAliases->AddAlias("Owner", m_pOwner, true);
  if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(m_pOwner))) {
    if (cl_Dynasty* dynasty = object->GetDynasty()) m_spAliases->AddAlias("Dynasty", dynasty, false);
  }
  float state = 0.0f;
  if (GetValueFloat(kStateData, state)) m_spAliases->SetDataFloat(kStateData, state);
  char const* file = m_ScriptFile.GetBuffer();
  if (scripts->FunctionExists(file, "Init")) {
    scripts->StartScript(file, "Init", m_spRunContext, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED,
                         static_cast<char const*>(nullptr));
  }
  if (scripts->FunctionExists(file, "Run")) {
    m_spScript = scripts->StartScript(file, "Run", m_spRunContext, shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
                                      static_cast<char const*>(nullptr));
    if (!m_spScript) {
      Finalize(false);
      return false;
    }
  }
  return true;
}

void cl_ScriptTask::Process(float step) {
  i_Task::Process(step);
  if (m_bEnded) return;
  if (!m_spScript || m_spScript->GetState() == shellkit::i_Script::EN_SCRIPT_STOPPED) {
    Finalize(false);
    return;
  }
  if (m_fTimeout >= 0.0f) {
    m_fTimeout -= step;
    if (m_fTimeout < 0.0f) {
      Finalize(false);
      m_fTimeout = -1.0f;
    }
  }
}

void cl_ScriptTask::Finalize(bool /*aborted*/) {
  if (m_bEnded) return;
  m_bEnded = true;
  i_Task::Finalize(false);
  if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(m_pOwner))) object->SetState(m_StateMask, false);
  if (m_spScript && m_spScript->GetState() != shellkit::i_Script::EN_SCRIPT_STOPPED) m_spScript->Stop();
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  char const* file = m_ScriptFile.GetBuffer();
  if (scripts && m_spRunContext && !m_ScriptFile.IsEmpty() && scripts->FunctionExists(file, "CleanUp")) {
    scripts->StartScript(file, "CleanUp", m_spRunContext, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED,
                         static_cast<char const*>(nullptr));
  }
  m_spScript = nullptr;
  if (m_spRunContext) m_spRunContext->SetGfx(nullptr);
  m_spRunContext = nullptr;
  m_spAliases = nullptr;
}

}  // namespace yarvo::orvelgameobjects
