// A cutscene: a scripted scene that runs a Lua file of its own while the simulation goes on.
// The world's cutscene manager makes and holds them. Holds what the town calendar and the sims'
// roles ask so far (its name, aliases, participants) and its whole savegame record; it grows in
// place.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}
namespace yarvo::playcore {
class cl_ScriptRunContext;
}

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

  // Seconds left during which the player may not start measures.
  float GetMeasureLockTime() const { return m_fMeasureLockTime; }
  void SetMeasureLockTime(float seconds) { m_fMeasureLockTime = seconds; }

  // ---- savegame (the game object's record, then the cutscene's) ----
  static constexpr unsigned kRecordVersion = 7;
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Reads the whole record before it takes any of it; the links are bound in LinkObjects.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // A script that waits for the player's answer in a dialog, and the receiver number it has.
  struct st_InputWaiter {
    cl_SmartPointer<shellkit::cl_LuaScript> m_spScript;
    uint32_t m_Receiver = 0;
  };
  // What the links of a loaded record bind to, in the order they were read.
  struct st_LoadedLinks {
    int m_Waiters = 0;
    int m_Started = 0;
    bool m_Camera = false;
    int m_DroppedSims = 0;  // a version-4 record's sims, read and not kept
    int m_Contexts = 0;
  };

  kernel::cl_String m_ScriptFile;
  kernel::cl_String m_Folder;
  uint32_t m_InputCounter = 0;  // the last receiver number handed out
  std::vector<int32_t> m_Participants;
  float m_fMeasureLockTime = 0.0f;
  std::vector<st_InputWaiter> m_InputWaiters;
  std::vector<cl_SmartPointer<shellkit::cl_LuaScript>> m_StartedScripts;
  // Script contexts lent to other objects; they belong to those objects.
  std::vector<cl_WeakPointer<playcore::cl_ScriptRunContext>> m_LentContexts;
  st_LoadedLinks m_Loaded;
};

}  // namespace yarvo::orvelgameobjects
