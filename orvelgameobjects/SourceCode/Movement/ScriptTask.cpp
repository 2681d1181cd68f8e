/*
 * Runs a Lua script as a task of a simulation object. Start binds the script to its owner and
 * calls the script's Init and then Run; Process watches the running script and the timeout, and
 * Finalize stops it, calls CleanUp and releases everything. The run context and the alias holder
 * are shared by these three script functions, so what one leaves in the aliases the next can read.
 * A task object serves a single run, because Finalize gives up the aliases that Start needs.
 */
#include "orvelgameobjects/ScriptTask.h"

#include <string>

#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OrvelObject.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/Lookup.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/ScriptRunContext.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScript.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ScriptTask, playcore::i_Task, 0)

namespace {
// The state's ID, which the state script's functions read from the script's data.
constexpr char kStateData[] = "__STATE";
// Script file names in a record are at most this long.
constexpr int kMaxScriptFileBytes = 1024;
}  // namespace

// The alias holder exists from the beginning, so aliases can be put in before Start. The context
// made here has no owner yet and is replaced in Start.
cl_ScriptTask::cl_ScriptTask() : m_spAliases(new playcore::cl_AliasDataHolder()) {
  SetName("UnstartedScriptTask");
  m_spRunContext = new playcore::cl_ScriptRunContext(nullptr, m_spAliases, nullptr);
}

cl_ScriptTask::~cl_ScriptTask() { i_Task::CleanUp(); }

bool cl_ScriptTask::Start(char const* name, kernel::cl_String const& scriptFile, uint64_t stateMask,
                          float timeout) {
  // Needs an owner and an active task; a refusal here leaves the task untouched, while the later
  // failures finalize it.
  if (!m_pOwner || !IsActive()) return false;
  SetName(name ? name : "");
  m_fTimeout = timeout;
  m_ScriptFile = scriptFile;
  m_StateMask = stateMask;
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  if (!scripts) {
    Finalize(false);
    return false;
  }
  // The new context knows the owner but keeps the same alias holder, so aliases added before Start
  // survive.
  m_spRunContext = new playcore::cl_ScriptRunContext(m_pOwner, m_spAliases, nullptr);
  // The aliases and the state value must be in place before Init is called, since the script looks
  // them up from its first statement on.
  m_spAliases->AddAlias("Owner", m_pOwner, true);
  if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(m_pOwner))) {
    if (cl_Dynasty* dynasty = object->GetDynasty())
      m_spAliases->AddAlias("Dynasty", DynastyObject(dynasty), false);
  }
  float state = 0.0f;
  if (GetValueFloat(kStateData, state)) m_spAliases->SetDataFloat(kStateData, state);
  char const* file = m_ScriptFile.GetBuffer();
  // Init is optional and its result is not looked at; only Run decides whether the task has a
  // script to wait for.
  if (scripts->FunctionExists(file, "Init")) {
    scripts->StartScript(file, "Init", m_spRunContext, shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED,
                         static_cast<char const*>(nullptr));
  }
  // A file without a Run function still starts successfully: m_spScript stays null and the first
  // Process finalizes the task.
  if (scripts->FunctionExists(file, "Run")) {
    m_spScript = scripts->StartScript(file, "Run", m_spRunContext,
                                      shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME,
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
  // The base step may already have ended the task, and then the script pointer is gone.
  if (m_bEnded) return;
  if (!m_spScript || m_spScript->GetState() == shellkit::i_Script::EN_SCRIPT_STOPPED) {
    Finalize(false);
    return;
  }
  // A negative timeout means no limit. With a timeout of 1.0 and steps of 0.4 the rest goes 0.6,
  // 0.2, -0.2, so the third step ends the task.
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
  // Set before any other work, so a second call, for instance from a script function started
  // below, returns at once and CleanUp runs only once.
  m_bEnded = true;
  i_Task::Finalize(false);
  if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(m_pOwner)))
    object->SetState(m_StateMask, false);
  // The running script is stopped before CleanUp starts, so the two do not work on the same
  // aliases at the same time.
  if (m_spScript && m_spScript->GetState() != shellkit::i_Script::EN_SCRIPT_STOPPED)
    m_spScript->Stop();
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  char const* file = m_ScriptFile.GetBuffer();
  // CleanUp still needs the run context and the aliases, which is why both are released only after
  // it. An empty file name means that Start never got as far as a script.
  if (scripts && m_spRunContext && !m_ScriptFile.IsEmpty() &&
      scripts->FunctionExists(file, "CleanUp")) {
    scripts->StartScript(file, "CleanUp", m_spRunContext,
                         shellkit::i_Script::EN_SCHEDULE_UNSCHEDULED,
                         static_cast<char const*>(nullptr));
  }
  m_spScript = nullptr;
  // The context is told to let go of its graphics object before this task drops its own reference.
  if (m_spRunContext) m_spRunContext->SetGfx(nullptr);
  m_spRunContext = nullptr;
  m_spAliases = nullptr;
}

// Looks the measure's script up in the "Measures" table. Each failure returns false and leaves the
// caller's string unchanged.
bool cl_ScriptTask::Scriptname2Filename(char const* measureName, kernel::cl_String& file) {
  int const id = playcore::lookup::measure::Name2ID(measureName);
  if (id == -1) return false;
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable("Measures") : nullptr;
  services::cl_Record* row = table ? table->GetRecord(id) : nullptr;
  char const* script = row ? row->GetString("script") : nullptr;
  if (!script) return false;
  std::string name = script;
  // Done before the confinement check, so the check judges the name in the form that is used:
  // "Town\Walk.lua" becomes "Town/Walk.lua" and ends up as "Measures/Town/Walk.lua".
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // The table is data from outside the program: its names stay in the measures' folder.
  if (!shellkit::cl_LuaScriptMgr::IsConfinedName(name.c_str())) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_ScriptTask::Scriptname2Filename - the script \"%s\" of measure %s leaves the "
        "measures' folder",
        name.c_str(), measureName);
    return false;
  }
  file = ("Measures/" + name).c_str();
  return true;
}

// ---- savegame: after the task's record, the script, the run context, the aliases, the file,
// the timeout and the state mask (8 bytes, little-endian) ----

bool cl_ScriptTask::CollectObjects(kernel::cl_SerializeStream& stream) {
  // The three objects are written as links in Save, so they are collected with the task. After
  // Finalize they are null and skipped.
  if (!i_Task::CollectObjects(stream)) return false;
  if (m_spScript) m_spScript->CollectObjects(stream);
  if (m_spRunContext) m_spRunContext->CollectObjects(stream);
  if (m_spAliases) m_spAliases->CollectObjects(stream);
  return true;
}

bool cl_ScriptTask::Save(kernel::cl_SerializeStream& stream) {
  if (!i_Task::Save(stream)) return false;
  stream.WriteLinkID(m_spScript.Get());
  stream.WriteLinkID(m_spRunContext.Get());
  stream.WriteLinkID(m_spAliases.Get());
  stream << m_ScriptFile << m_fTimeout;
  unsigned char mask[8];
  // Lowest byte first, whatever the machine's own byte order: a mask of 0x0102 is written as 02,
  // 01 and six zeros.
  for (int i = 0; i < 8; ++i) mask[i] = static_cast<unsigned char>(m_StateMask >> (8 * i));
  stream.WriteBuffer(mask, 8);
  return true;
}

bool cl_ScriptTask::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so a Load that fails later cannot make LinkObjects resolve links from an
  // earlier one.
  m_bLinksRead = false;
  if (!i_Task::Load(stream)) return false;
  kernel::cl_String file;
  float timeout = 0.0f;
  unsigned char mask[8];
  // The three links come in the order script, run context, aliases. The fields go into locals, so
  // a short record or a refused file name leaves the members alone.
  if (!record::ReadLink(stream) || !record::ReadLink(stream) || !record::ReadLink(stream) ||
      !record::ReadText(stream, file, kMaxScriptFileBytes) || !record::ReadFloat(stream, timeout) ||
      stream.BytesLeft() < 8 || stream.ReadBuffer(mask, 8) != 8) {
    return false;
  }
  // A savegame is outside data: its script file stays in the scripts folder.
  if (!file.IsEmpty() && !shellkit::cl_LuaScriptMgr::IsConfinedName(file.GetBuffer())) return false;
  uint64_t stateMask = 0;
  // The cast to 64 bits comes before the shift; a shift of 32 or more on a plain int would be
  // undefined.
  for (int i = 0; i < 8; ++i) stateMask |= static_cast<uint64_t>(mask[i]) << (8 * i);
  m_ScriptFile = file;
  m_fTimeout = timeout;
  m_StateMask = stateMask;
  m_bLinksRead = true;
  return true;
}

bool cl_ScriptTask::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!i_Task::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  // The links must be taken in the order Save wrote them. One that resolves to another class
  // becomes null through the cast.
  m_spScript = yarvo::DynamicCast<shellkit::cl_LuaScript>(stream.LinkSerializeable());
  m_spRunContext = yarvo::DynamicCast<playcore::cl_ScriptRunContext>(stream.LinkSerializeable());
  m_spAliases = yarvo::DynamicCast<playcore::cl_AliasDataHolder>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::orvelgameobjects
