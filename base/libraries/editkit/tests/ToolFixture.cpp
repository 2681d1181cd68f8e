/*
 * Runs a test's body inside the started game with a live tool, and puts recording classes where
 * the tool looks up its commands by name. The create structs at file scope tie those names to
 * factories before a test runs. Commands and modules then append lines to the one log behind
 * EditorLog, so a test can check the order of calls across both. RunWithTool must set the start
 * hook before it calls Start, since the tool lives only within that hook.
 */
#include "ToolFixture.h"

#include "kernel/Property.h"
#include "services/Log.h"

namespace tooltest {

YARVO_IMPLEMENT_CLASS(cl_RecordingCommand, i_AbstractCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_RecordingToolModule, yarvo::playcore::cl_GameModule, 0)
YARVO_IMPLEMENT_CLASS(cl_NotANode, cl_PropertyHolder, 0)

namespace {

yarvo::cl_Root* MakeRecordingCommand() { return new cl_RecordingCommand(); }
yarvo::cl_Root* MakeNotANode() { return new cl_NotANode(); }
yarvo::cl_Root* MakePlainNode() { return new cl_CoreNode(); }

// The editor's commands that the tests call, under the names the tool binds them to.
#define RECORDING_COMMAND(name) \
  yarvo::st_ObjectCreateStruct g_##name(#name, &MakeRecordingCommand, &i_AbstractCommand::m_cs, 0);
// Expands to a create struct g_cl_ToolGroupCommand that carries the name "cl_ToolGroupCommand" and
// the recording factory. The three names all make the same class, so log lines differ by label,
// not by command name.
RECORDING_COMMAND(cl_ToolGroupCommand)
RECORDING_COMMAND(cl_ToolSelectCommand)
RECORDING_COMMAND(cl_ToolMoveCommand)
#undef RECORDING_COMMAND
// "Delete" makes something that is no core node; "Rotate" a core node that is no command.
yarvo::st_ObjectCreateStruct g_Delete("cl_ToolDeleteCommand", &MakeNotANode,
                                      &cl_PropertyHolder::m_cs, 0);
yarvo::st_ObjectCreateStruct g_Rotate("cl_ToolRotationCommand", &MakePlainNode, &cl_CoreNode::m_cs,
                                      0);

}  // namespace

void cl_RecordingCommand::Set(cl_Tool&, cl_PropertyHolder& arguments) {
  // A missing "Context" becomes an empty label, as a std::string must not be built from a null
  // pointer.
  char const* context = arguments.GetValueString("Context");
  m_Label = context ? context : "";
  std::string line = "Set " + m_Label;
  auto* ids = yarvo::kernel::cl_PropertyIDFactory::GetInstance();
  // Each numbered argument with its kind: i integer, f float, s string.
  for (int i = 0;; ++i) {
    // Arguments are properties named by number from 0 up, and the first gap ends the list: with 0,
    // 1 and 3 present only 0 and 1 are noted. For the context "Move", an integer 4 and a float 1.5
    // the line reads "Set Move 0=i4 1=f1.500000".
    yarvo::kernel::cl_Property* property = arguments.GetProperty(ids->GetPropertyID(i));
    if (!property) break;
    line += " " + std::to_string(i) + "=";
    if (auto* whole = yarvo::DynamicCast<yarvo::kernel::cl_IntProperty>(property))
      line += "i" + std::to_string(whole->GetValue());
    else if (auto* real = yarvo::DynamicCast<yarvo::kernel::cl_FloatProperty>(property))
      line += "f" + std::to_string(real->GetValue());
    else if (auto* text = yarvo::DynamicCast<yarvo::kernel::cl_StringProperty>(property))
      line += std::string("s") + (text->GetValue().GetBuffer() ? text->GetValue().GetBuffer() : "");
  }
  EditorLog().push_back(line);
}

bool cl_RecordingToolModule::Init(i_Game* game) {
  // Noted before the base class acts, so the line stands ahead of whatever that call may log and
  // appears even if it fails. Exit and Enable keep the same order.
  EditorLog().push_back(std::string(GetName()) + " attach");
  return cl_GameModule::Init(game);
}

bool cl_RecordingToolModule::Exit() {
  EditorLog().push_back(std::string(GetName()) + " detach");
  return cl_GameModule::Exit();
}

bool cl_RecordingToolModule::Enable(int priority) {
  EditorLog().push_back(std::string(GetName()) + " enable " + std::to_string(priority));
  return cl_GameModule::Enable(priority);
}

bool cl_RecordingToolModule::Disable() {
  // The game disables a module on detach whether it is enabled or not: only a change is noted.
  if (IsEnabled()) EditorLog().push_back(std::string(GetName()) + " disable");
  return cl_GameModule::Disable();
}

void ToolTest::RunWithTool(std::function<void(cl_TestGame&, cl_Tool&)> body,
                           std::function<void(cl_TestGame&)> before) {
  // The hook holds copies of both functions and runs them later, from within Start.
  g_Hooks.m_Started = [body, before](cl_TestGame& game) {
    if (before) before(game);
    cl_SmartPointer<cl_Tool> tool =
        yarvo::DynamicCast<cl_Tool>(yarvo::cl_ClassRegistrar::CreateObject("cl_Tool"));
    ASSERT_TRUE(tool);
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    // Registration comes before Init, so the tool can already be found as "\Tool" while it
    // initialises.
    ASSERT_TRUE(core->RegisterNode(*tool, "\\Tool"));
    EXPECT_TRUE(tool->Init());
    body(game, *tool);
    // A failed ASSERT in `body` returns from `body` alone, so the clean-up, the unregistering and
    // the quit message still follow. The tool cleans up while it is still registered, the reverse
    // of the order above.
    tool->CleanUp();
    core->UnregisterNode(*tool);
    game.SendCustomMessage("Game", "quit");
  };
  Start();
}

std::string RunLua(cl_Tool& tool, std::string const& code) {
  yarvo::services::cl_LogCapture capture;
  auto* log = yarvo::services::cl_LogSystem::GetInstance();
  log->Attach(&capture);
  // Script errors reach the caller only through the log: an empty result means that no error was
  // logged while the script ran.
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->StartStringScript(code.c_str(), nullptr, &tool,
                                                                     nullptr);
  log->Detach(&capture);
  std::string errors;
  for (auto const& record : capture.GetRecords())
    if (record.m_Level == yarvo::services::EN_LOG_LEVEL_ERROR) errors += record.m_Text + "\n";
  return errors;
}

}  // namespace tooltest
