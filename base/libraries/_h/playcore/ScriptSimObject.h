// A simulated object whose behaviour is partly written in a Lua script file under "scripts/".
// At Init it runs the script's "Init" and notes which callbacks the script defines; later it runs
// "CleanUp", "OnTimerEvent" and, for each simulation event it receives, a function named after
// the event's class. The measure-running object and through it every game object derive from it.
#pragma once

#include "kernel/String.h"
#include "playcore/SimObject.h"

namespace yarvo::playcore {

class cl_ScriptSimObject : public cl_SimObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  char const* NameOfClass() const override { return "cl_ScriptSimObject"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Takes "ScriptName" from the properties, runs the script's "Init" and records which
  // callbacks exist; then the base Init, whose result it returns.
  bool Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // The script's "CleanUp" when it has one, then the base clean-up.
  bool CleanUp() override;
  bool ProcessTimerEvent(float time, float length) override;
  // Runs "On" + the event's class name with every "cl_" taken out, when the script defines it.
  bool ProcessSimEvent(i_SimEvent* event) override;
  // A script name from a savegame is checked like one from properties.
  bool Load(kernel::cl_SerializeStream& stream) override;

  kernel::cl_String const& GetScriptFileName() const { return m_ScriptFileName; }
  // The script function an event of that class calls: "cl_SimException" gives "OnSimException".
  static kernel::cl_String EventFunctionName(char const* className);

  static kernel::cl_PropertyID const* ms_pScriptName;

 protected:
  // Starts one function of the object's script, unscheduled, with the event as its one argument
  // when there is one. True when the script manager handed back a running script.
  bool StartScript(kernel::cl_String const& function, i_SimEvent* event);

 private:
  // Keeps a name only when it stays inside the scripts folder; logs and empties it otherwise.
  void ConfineScriptName(char const* from);

  kernel::cl_String m_ScriptFileName;  // empty: no script
};

}  // namespace yarvo::playcore
