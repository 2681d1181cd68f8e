// A cutscene: a scripted scene that runs a Lua file of its own while the simulation goes on.
// The world's cutscene manager makes and holds them. Holds what the town calendar and the sims'
// roles ask so far (its name, aliases, participants); it grows in place.
#pragma once

#include <vector>

#include "kernel/String.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Sim;

class cl_Cutscene : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Cutscene();
  ~cl_Cutscene() override;
  char const* NameOfClass() const override { return "cl_Cutscene"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // "Dir" and "File", when both are given, make the folder, the script file ("Dir\File.lua") and
  // the cutscene's name, which is its node's name (GetName). True.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  kernel::cl_String const& GetScriptFile() const { return m_ScriptFile; }

  // Named objects of the cutscene, in its alias holder.
  void AddAlias(char const* name, kernel::cl_Serializeable* object);
  kernel::cl_Serializeable* GetAlias(char const* name);

  // The sim takes part: it leaves any other cutscene first. False when it takes part already.
  bool AddSim(cl_Sim* sim);
  // False when the sim does not take part.
  bool RemoveSim(cl_Sim* sim);
  std::vector<int32_t> const& GetParticipants() const { return m_Participants; }

  // Runs the cutscene's scheduled event of that name. A cutscene without its script yet runs
  // nothing: false.
  virtual bool CallScheduled(kernel::cl_String const& name);

 private:
  kernel::cl_String m_ScriptFile;
  kernel::cl_String m_Folder;
  std::vector<int32_t> m_Participants;
};

}  // namespace yarvo::orvelgameobjects
