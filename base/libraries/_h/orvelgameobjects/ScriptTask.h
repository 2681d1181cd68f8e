// The task that runs an object state's script while the state lasts: "Init" at once, "Run" as a
// coroutine on the physics frames, "CleanUp" when the task ends. Ending the task clears the
// states of its mask. The object's task manager holds it under the state's name.
#pragma once

#include <cstdint>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/Task.h"

namespace yarvo::playcore {
class cl_AliasDataHolder;
class cl_ScriptRunContext;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_ScriptTask : public playcore::i_Task {
  YARVO_DECLARE_CLASS()

 public:
  cl_ScriptTask();
  ~cl_ScriptTask() override;
  char const* NameOfClass() const override { return "cl_ScriptTask"; }
  char const* NameOfBaseClass() const override { return "i_Task"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a damaged record or a script file that leaves the scripts folder.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // The script file of the measure: "Measures/" and the column "script" of its row of
  // "Measures", every backslash turned into "/". False for an unknown measure, a row without a
  // script, and a script name that would leave the measures' folder (absolute, a drive, "..").
  static bool Scriptname2Filename(char const* measureName, kernel::cl_String& file);

  using playcore::i_Task::Start;
  // Needs Init first. False (the task finalised) without the script manager or when "Run" does
  // not start; a file without "Run" leaves the task to end in its next step.
  bool Start(char const* name, kernel::cl_String const& scriptFile, uint64_t stateMask,
             float timeout);
  // Ends the task when its script has finished or its timeout (when not negative) ran out.
  void Process(float step) override;
  // Once: the states of the mask are cleared, a running script stopped, "CleanUp" run.
  void Finalize(bool aborted) override;

  shellkit::cl_LuaScript* GetRunningScript() const { return m_spScript; }
  kernel::cl_String const& GetScriptFile() const { return m_ScriptFile; }
  uint64_t GetStateMask() const { return m_StateMask; }
  float GetTimeout() const { return m_fTimeout; }

 private:
  cl_SmartPointer<shellkit::cl_LuaScript> m_spScript;
  float m_fTimeout = 0.0f;
  uint64_t m_StateMask = 0;
  kernel::cl_String m_ScriptFile;
  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spAliases;
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spRunContext;
  bool m_bEnded = false;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::orvelgameobjects
