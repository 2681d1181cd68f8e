// The editor played in the framework's headless test game: the tool made by class name,
// registered as "\Tool" and initialised once the game, the script manager and the stand-in
// renderer exist. Editor commands are recording classes registered under the names the tool
// binds, and tool modules are recording game modules; both write to one log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "ScriptBindingFixture.h"
#include "editkit/AbstractCommand.h"
#include "editkit/Tool.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"

namespace tooltest {

using namespace gametest;
using yarvo::editkit::cl_Tool;
using yarvo::editkit::i_AbstractCommand;
using yarvo::editkit::st_ToolModuleEntry;
using yarvo::kernel::cl_CoreNode;
using yarvo::kernel::cl_PropertyHolder;

// What recording commands and modules saw, one line each.
inline std::vector<std::string>& EditorLog() {
  static std::vector<std::string> log;
  return log;
}

// The lines noted since the last call, the log left empty.
inline std::vector<std::string> TakeEditorLog() {
  std::vector<std::string> log;
  log.swap(EditorLog());
  return log;
}

// An editor command that notes its arguments and each Do and Undo under its label: the
// "Context" it was set with, or the label a test gave it.
class cl_RecordingCommand : public i_AbstractCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_RecordingCommand() = default;
  explicit cl_RecordingCommand(std::string label) : m_Label(std::move(label)) {}
  void Set(cl_Tool& tool, cl_PropertyHolder& arguments) override;
  void Do() override { EditorLog().push_back("Do " + m_Label); }
  void Undo() override { EditorLog().push_back("Undo " + m_Label); }

  std::string m_Label;
};

// A game module that notes attach (Init), enable, disable and detach (Exit) by its name.
class cl_RecordingToolModule : public yarvo::playcore::cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  bool Init(i_Game* game) override;
  bool Exit() override;
  bool Enable(int priority) override;
  bool Disable() override;
};

// Counts how many of its kind are alive: the object the registry makes for a class that is no
// core node, which the tool must not keep.
class cl_NotANode : public cl_PropertyHolder {
  YARVO_DECLARE_CLASS()

 public:
  cl_NotANode() { ++ms_Alive; }
  ~cl_NotANode() override { --ms_Alive; }
  static inline int ms_Alive = 0;
};

class ToolTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    EditorLog().clear();
  }

  // Starts the game; in its start the tool is made by class name, registered as "\Tool" and
  // initialised, `body` runs, and the tool is cleaned up and unregistered before the game ends.
  // `before` runs first, before the tool exists.
  void RunWithTool(std::function<void(cl_TestGame&, cl_Tool&)> body,
                   std::function<void(cl_TestGame&)> before = nullptr);

  // The tool's child "Options".
  static cl_CoreNode* Options(cl_Tool& tool) { return tool.FindChild("Options"); }
};

// A Lua expression's value as text: the framework's binding tests' reader.
using bindingtest::LuaText;
// Runs Lua statements with the tool as this-object; the errors logged meanwhile, one a line.
std::string RunLua(cl_Tool& tool, std::string const& code);

}  // namespace tooltest
