// The editor's command road: a Lua loop of 10,000 calls of a bound editor command ("Move", with
// the tool as this-object), each made by class name, handed its arguments and done and recorded
// by the undo history, against making the same command and calling its Do directly as often,
// in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AnchorRatio.h"
#include "editkit/AbstractCommand.h"
#include "editkit/Tool.h"
#include "editkit/UndoHistory.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/PropertyHolder.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScriptMgr.h"

namespace {

namespace fs = std::filesystem;
using yarvo::cl_SmartPointer;
using yarvo::shellkit::cl_LuaScriptMgr;

constexpr int kEditorCommandCommands = 10000;

// What the editor's move command would touch: its arguments and one value it changes.
class cl_BenchMoveCommand : public yarvo::editkit::i_AbstractCommand {
 public:
  void Set(yarvo::editkit::cl_Tool&, yarvo::kernel::cl_PropertyHolder& arguments) override {
    m_Step = arguments.GetValueFloat(
        yarvo::kernel::cl_PropertyIDFactory::GetInstance()->GetPropertyID(1));
  }
  void Do() override { ms_Position += m_Step; }
  void Undo() override { ms_Position -= m_Step; }

  float m_Step = 2.5f;
  static inline double ms_Position = 0;
};

yarvo::cl_Root* EditorCommandMakeMove() { return new cl_BenchMoveCommand(); }
yarvo::st_ObjectCreateStruct g_Move("cl_ToolMoveCommand", &EditorCommandMakeMove,
                                    &yarvo::editkit::i_AbstractCommand::m_cs, 0);

// The script manager at "\ScriptMgr" and the tool at "\Tool", initialised without a game or a
// renderer.
struct st_EditorData {
  st_EditorData() {
    m_Dir = fs::temp_directory_path() / ("orvelii-editor-bench-" + std::to_string(getpid()));
    fs::create_directories(m_Dir);
    yarvo::services::cl_FileSystem::GetInstance()->Init(m_Dir.c_str(), m_Dir.c_str(),
                                                        m_Dir.c_str());
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    m_Mgr = cl_LuaScriptMgr::GetInstance();
    core->RegisterNode(*m_Mgr, "\\ScriptMgr");
    m_spTool = yarvo::DynamicCast<yarvo::editkit::cl_Tool>(
        yarvo::cl_ClassRegistrar::CreateObject("cl_Tool"));
    core->RegisterNode(*m_spTool, "\\Tool");
    m_spTool->Init();
  }
  ~st_EditorData() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    m_spTool->CleanUp();
    core->UnregisterNode(*m_spTool);
    m_spTool = nullptr;
    core->UnregisterNode(*m_Mgr);
    cl_LuaScriptMgr::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    fs::remove_all(m_Dir);
  }

  // Processor time of this thread: the machine is shared with other work.
  double ScriptSeconds() {
    return yarvo::bench::CpuSecondsFor(
        [&] { m_spTool->RunScriptText("for i = 1, 10000 do Move(i, 2.5, \"x\") end"); }, 1);
  }

  static double DirectSeconds() {
    return yarvo::bench::CpuSecondsFor(
        [] {
          cl_SmartPointer<yarvo::editkit::i_AbstractCommand> command =
              yarvo::DynamicCast<yarvo::editkit::i_AbstractCommand>(EditorCommandMakeMove());
          command->Do();
        },
        kEditorCommandCommands);
  }

  fs::path m_Dir;
  cl_LuaScriptMgr* m_Mgr = nullptr;
  cl_SmartPointer<yarvo::editkit::cl_Tool> m_spTool;
};

void BM_EditorCommandsAgainstDirectDo(benchmark::State& state) {
  st_EditorData data;
  double ours = 0, anchor = 0;
  for (auto _ : state) {
    state.counters["ratio"] =
        yarvo::bench::MedianRatio([&] { return ours = data.ScriptSeconds(); },
                                  [&] { return anchor = st_EditorData::DirectSeconds(); }, 5);
  }
  if (data.m_spTool->GetUndoHistory()->GetValueInt("UndoCommands") !=
      yarvo::editkit::cl_UndoHistory::kMaxUndo)
    state.SkipWithError("the commands did not reach the undo history");
  state.counters["ms_script_commands"] = ours * 1000.0;
  state.counters["ms_direct_do"] = anchor * 1000.0;
}
BENCHMARK(BM_EditorCommandsAgainstDirectDo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
