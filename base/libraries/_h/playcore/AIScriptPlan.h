// An AI plan written in Lua: its script's "Weight" gives the weight and its "Execute" does the
// work, both run at once with the decision's script context as this-object. Scripts lie under
// "scripts/"; a name that would leave that folder leaves the plan without a script.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/AIPlan.h"

namespace yarvo::services {
class cl_Variant;
}
namespace yarvo::shellkit {
class cl_LuaScript;
}

namespace yarvo::playcore {

class cl_AIScriptPlan : public cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  cl_AIScriptPlan();
  ~cl_AIScriptPlan() override;
  char const* NameOfClass() const override { return "cl_AIScriptPlan"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }

  // Also keeps the script file, when it stays inside the scripts folder.
  void InitValues(char const* name, char const* scriptFile, int id, int father,
                  int character) override;
  // The number "Weight" returns; 0 without a script or a number.
  float GetWeight(cl_AIPlanExecute& record) override;
  // False without a script or when "Execute" returns false; no result counts as true.
  bool Execute(cl_AIPlanExecute& record) override;
  // Makes the script on first use.
  void Init() override;

  kernel::cl_String const& GetScriptFile() const { return m_ScriptFile; }
  // A script whose file was loaded.
  bool HasScript() const;

 private:
  cl_AIScriptPlan(cl_AIScriptPlan const&) = delete;
  cl_AIScriptPlan& operator=(cl_AIScriptPlan const&) = delete;
  // Runs one function of the script; null when it could not run, else the script's own result,
  // read in place before anything else runs the script (a copy would copy its texts too).
  services::cl_Variant const* Run(char const* function, cl_AIPlanExecute& record);

  cl_SmartPointer<shellkit::cl_LuaScript> m_spScript;
  kernel::cl_String m_ScriptFile;
};

}  // namespace yarvo::playcore
