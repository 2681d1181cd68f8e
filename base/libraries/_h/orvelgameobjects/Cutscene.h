// A cutscene: a scripted scene that runs a Lua file of its own while the simulation goes on. It
// holds its named data and aliases, the sims taking part, its camera, the time during which the
// player may not start measures, the scripts it started and the script contexts it lent to other
// objects. The world's cutscene manager makes and holds them.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelObject.h"
#include "services/Variant.h"

namespace yarvo::shellkit {
class cl_LuaScript;
}
namespace yarvo::playcore {
class cl_ScriptRunContext;
}

namespace yarvo::orvelgameobjects {

class cl_CutsceneCamera;
class cl_Sim;

class cl_Cutscene : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Cutscene();
  ~cl_Cutscene() override;
  char const* NameOfClass() const override { return "cl_Cutscene"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }
  // Only a player who has a sim in the cutscene answers it.
  bool MayBeAnsweredBy(cl_CommandSender const& sender) const override;

  // "Dir" and "File", when both are given, make the folder, the script file ("Dir\File.lua") and
  // the cutscene's name, which is its node's name (GetName). Names stay plain under their
  // folder: "\" becomes "/" and a ".." part leaves the cutscene without a script (logged). True.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  kernel::cl_String const& GetScriptFile() const { return m_ScriptFile; }
  kernel::cl_String const& GetFolder() const { return m_Folder; }

  // Named data and objects of the cutscene, in its alias holder.
  void SetData(char const* key, char const* value);
  void SetData(char const* key, float value);
  char const* GetDataString(char const* key);
  float GetDataFloat(char const* key);
  void AddAlias(char const* name, kernel::cl_Serializeable* object);
  kernel::cl_Serializeable* GetAlias(char const* name);

  // The sim takes part: it leaves any other cutscene first. False when it takes part already.
  bool AddSim(cl_Sim* sim);
  // False when the sim does not take part; the last participant takes its place.
  bool RemoveSim(cl_Sim* sim);
  std::vector<int32_t> const& GetParticipants() const { return m_Participants; }
  // Links every participant of the local player's dynasty under `out`.
  void AddLocalPlayerParticipants(kernel::cl_CoreNode& out);

  // Seconds left during which the player may not start measures; they count down with the
  // simulation.
  float GetMeasureLockTime() const { return m_fMeasureLockTime; }
  void SetMeasureLockTime(float seconds) { m_fMeasureLockTime = seconds; }

  // Runs the function of the cutscene's script at once: false when the run fails, a Boolean
  // result as it is, any other result true.
  bool CallUnscheduled(kernel::cl_String const& function);
  bool CallUnscheduled(kernel::cl_String const& function,
                       std::vector<services::cl_Variant> const& params);
  // Starts the function to run with the simulation; false when no script started.
  bool CallScheduled(kernel::cl_String const& function);
  bool CallScheduled(kernel::cl_String const& function,
                     std::vector<services::cl_Variant> const& params);
  // Starts the function in a script context of its own, lent to `object` (or kept by the
  // cutscene without one); false when the script has no such function.
  bool CallThread(kernel::cl_String const& function, cl_OrvelObject* object,
                  std::vector<services::cl_Variant> const& params);
  std::vector<cl_SmartPointer<shellkit::cl_LuaScript>> const& GetStartedScripts() const {
    return m_StartedScripts;
  }

  // With a camera the participants enter the cutscene; null gives the camera up.
  void SetCamera(cl_CutsceneCamera* camera);
  cl_CutsceneCamera* GetCamera() const;
  bool HasActiveCutsceneCamera() const;

  // Dialog answers: each running script that waits gets a receiver number (1, 2, ...).
  bool NotifyUserInput(char const* alias, char const* filter, playcore::cl_Measure* measure,
                       unsigned int& uniqueID) override;
  bool SetUserInput(playcore::cl_SimUserInputCommand& command) override;
  bool CheckUserInputReceiver(unsigned int uniqueID) override;

  // A schedule's command calls its event's function, scheduled. True.
  bool ProcessDirectCommand(playcore::cl_Command& command) override;
  // Counts the measure lock down.
  bool ProcessPhysicsEvent(float time, float elapsed) override;
  // Runs "CleanUp", lets the participants go, takes back the lent contexts and stops every
  // script it started.
  bool CleanUp() override;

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
  cl_SmartPointer<cl_CutsceneCamera> m_spCamera;
  // Script contexts lent to other objects; they belong to those objects.
  std::vector<cl_WeakPointer<playcore::cl_ScriptRunContext>> m_LentContexts;
  st_LoadedLinks m_Loaded;
};

}  // namespace yarvo::orvelgameobjects
