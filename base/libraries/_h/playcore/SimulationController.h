// The game module that owns the simulated world and the command dispatcher and turns real time
// into simulation frames. Each idle turn it hands the elapsed time to its dispatcher; each frame
// the dispatcher finds due comes back as a physics frame event, on which the controller fixes
// the floating-point mode, executes the frame's commands through the world and advances it.
// Commands issued on this peer enter through ProcessCommand. It also saves the world on a
// save-game event and fixes the session values every peer's simulation reads.
//
// Ownership: ProcessCommand, ProcessFrameCommand and DispatchNetEvent, here and in every
// dispatcher, hold a reference to what they are given while they run, on every path: an object
// passed without a reference of its own (`*new ...`) is kept where it is taken and released
// where it is refused, never left behind.
#pragma once

#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/CommandDispatcher.h"
#include "playcore/GameModule.h"

namespace yarvo::services {
class i_Peer;
}

namespace yarvo::playcore {

class cl_SaveGameEvent;
class cl_SimCommand;
class cl_SimFrameCommand;
class cl_SimWorld;

class cl_SimulationController : public cl_GameModule {
  YARVO_DECLARE_CLASS()

 public:
  using en_Status = cl_CommandDispatcher::en_Status;

  // A setting that changes what the simulation does: fixed at Init from the host's settings,
  // carried and saved with the world, read by simulation code from there.
  struct st_SessionSetting {
    char const* m_Section;
    char const* m_Key;
    int m_Default;
  };
  static std::vector<st_SessionSetting> const& GetSessionSettings();
  // The session value of a setting ("GUI", "UseMeasureRequirements") as the world carries it;
  // `def` when the world carries none.
  static int GetSessionValue(cl_SimWorld const* world, char const* section, char const* key,
                             int def);
  // The world property of a listed setting, interned once; null for a setting not in the list.
  // A caller that asks at every start keeps it rather than have the list's texts compared.
  static kernel::cl_PropertyID const* ListedSessionProperty(char const* section, char const* key);
  // GetSessionValue by a listed setting's property; `def` for a null one.
  static int GetSessionValue(cl_SimWorld const* world, kernel::cl_PropertyID const* id, int def);
  // The name of the world property that carries a session value: "Session:<section>/<key>". The
  // game's own session values travel under the same names.
  static std::string SessionPropertyName(char const* section, char const* key);

  cl_SimulationController();
  ~cl_SimulationController() override;
  char const* NameOfClass() const override { return "cl_SimulationController"; }
  char const* NameOfBaseClass() const override { return "cl_GameModule"; }

  bool Init(i_Game* game) override;
  bool Exit() override;
  bool Enable(int priority) override;
  EventReturnType ProcessEvent(i_GameEvent& event) override;
  EventReturnType PhysicsFrame(float time, float length) override;
  EventReturnType Idle(float elapsed) override;
  CommandReturnType ProcessCommand(cl_Command& command) override;
  virtual en_Status GetStatus();
  virtual int GetWaitingForPeerID();

  bool ProcessCommand(cl_SimCommand& command);
  // Called by the dispatchers for every due frame: queues it and posts its physics frame event.
  bool ProcessFrameCommand(cl_SimFrameCommand& frame);
  bool DispatchNetEvent(i_GameEvent& event);
  void EnableCommandDispatching(bool enable) { m_CommandDispatching = enable; }
  bool IsCommandDispatching() const { return m_CommandDispatching; }

  float GetSimulationTime() const { return m_SimulationTime; }
  void SetSimulationTime(float time);
  float GetSimulationSpeed() const { return m_SimulationSpeed; }
  void SetSimulationSpeed(float speed) { m_SimulationSpeed = speed; }
  void GetSessionID(unsigned& major, unsigned& minor) const {
    major = m_SessionMajorID;
    minor = m_SessionMinorID;
  }
  void SetSessionID(unsigned major, unsigned minor) {
    m_SessionMajorID = major;
    m_SessionMinorID = minor;
  }
  char const* GetSessionType() const {
    return m_SessionType.GetBuffer() ? m_SessionType.GetBuffer() : "";
  }
  cl_CommandDispatcher* GetDispatcher() const { return m_spDispatcher; }
  cl_SimWorld* GetWorld() const { return m_spWorld; }
  int GetPendingFrameCount() const { return static_cast<int>(m_PendingFrames.size()); }

  bool AttachWorld(cl_SimWorld& world);
  bool CreateWorld();
  bool DeleteWorld();
  bool ChangeSimulationHost(services::i_Peer& newHost);
  // Posts the snapshot save-game event "savegames/<name>.snp" and names the command store
  // "<name>.rec". False for a name that is no plain file name.
  bool StartCommandLogging(char const* name);

 protected:
  void SaveWorld(cl_SaveGameEvent& event);

 private:
  void ReplaceDispatcher(cl_CommandDispatcher* dispatcher);
  // The world takes the session values unless it brings its own (a loaded or received world).
  void ApplySessionValues(cl_SimWorld& world);
  // A world whose clock has run (a savegame) is gone on with from its own time, and from the
  // frame ID it was saved at: the frames after the load carry the times and IDs they carry in
  // the game that was never saved, and so do the records that take their times from them.
  void TakeWorldClock(cl_SimWorld& world);

  cl_SmartPointer<cl_CommandDispatcher> m_spDispatcher;
  float m_SimulationTime = 0.0f;
  float m_SimulationSpeed = 1.0f;
  bool m_CommandDispatching = true;
  std::vector<cl_SmartPointer<cl_SimFrameCommand>> m_PendingFrames;
  // The ID of the frame after the last one the world ran (-1 before the first): what a savegame
  // carries, since the dispatcher numbers frames it has sent ahead of the world.
  int m_NextFrameToRun = -1;
  cl_SmartPointer<cl_SimWorld> m_spWorld;
  unsigned m_SessionMajorID = 0;
  unsigned m_SessionMinorID = 0;
  kernel::cl_String m_SessionType;
  std::vector<int> m_SessionValues;  // by GetSessionSettings' order, fixed at Init
};

}  // namespace yarvo::playcore
