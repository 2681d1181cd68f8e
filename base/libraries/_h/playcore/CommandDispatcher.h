// The command dispatcher: stands between everything that issues simulation commands and the
// simulation controller. It gathers the commands of the open frame, keeps a queue of closed
// frames and network game events ordered by the real time at which they are due, and each turn
// hands every due entry to the controller (frames) or to the game (events). The local relay,
// the host's server and the clients' client derive from it. It also keeps the process-wide net
// class table: the one-byte wire index of every simulation command class.
//
// DispatchCommand and DispatchNetEvent hold a reference to the command or event while they run,
// so one passed without a reference of its own is released when it is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/LineGate.h"
#include "kernel/SerializeStream.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::services {
class i_Peer;
class cl_NetMessage;
}  // namespace yarvo::services

namespace yarvo::playcore {

class cl_SimCommand;
class cl_SimFrameCommand;
class cl_SimulationController;
class i_GameEvent;

class cl_CommandDispatcher : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Status : int32_t {
    EN_STATUS_INIT = 0,     // before the first frame
    EN_STATUS_RUNNING = 1,  // frames flow
    EN_STATUS_WAITING = 2,  // a peer lags; the context says which
    EN_STATUS_STOPPED = 3,  // stopped after a desynchronisation
  };

  // One queue entry: a frame or an event, due at a dispatcher time.
  struct st_FrameEvent {
    float m_DueTime = 0.0f;
    float m_StoreTime = 0.0f;
    cl_SmartPointer<cl_SimFrameCommand> m_spFrame;
    cl_SmartPointer<i_GameEvent> m_spEvent;
  };

  // The sender stamp of commands issued on this machine.
  static constexpr int kLocalPeer = 0;

  cl_CommandDispatcher();
  ~cl_CommandDispatcher() override;
  char const* NameOfClass() const override { return "cl_CommandDispatcher"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // A frame length that is not a positive number would never close a frame: 0.1 is used.
  virtual bool Init(cl_SimulationController* controller, float frameLength);
  virtual bool Exit();
  // Advances the dispatcher time by `dt` and runs the due queue entries. False.
  virtual bool Frame(float scaledDt, float dt);
  // Appends the command to the open frame (opening one when none is open); a full frame's
  // further commands wait, in order, for the next frame.
  virtual bool DispatchCommand(cl_SimCommand& command);
  virtual bool ProcessNetMessage(services::i_Peer& peer, services::cl_NetMessage& message);
  virtual en_Status GetStatus() { return m_Status; }
  virtual unsigned GetStatusContext() { return static_cast<unsigned>(m_StatusContext); }
  // Queues the event, due now.
  virtual bool DispatchNetEvent(i_GameEvent& event);
  virtual void SetFrameLength(float length) { (void)length; }

  bool InitFromDispatcher(cl_CommandDispatcher& other);
  // Null clears the store name.
  void SetCommandStore(char const* name);
  bool HasCommandStore() const { return m_HasCommandStore; }
  char const* GetCommandStore() const {
    return m_CommandStore.GetBuffer() ? m_CommandStore.GetBuffer() : "";
  }
  void SetAsyncIsFatal(bool fatal) { m_AsyncIsFatal = fatal; }
  bool GetAsyncIsFatal() const { return m_AsyncIsFatal; }
  float GetSimulationTime() const { return m_SimulationTime; }
  void SetSimulationTime(float time) { m_SimulationTime = time; }
  float GetFrameLength() const { return m_FrameLength; }
  int GetNextFrameID() const { return m_NextFrameID; }
  // A loaded world goes on from the frame it was saved at.
  void SetNextFrameID(int id) { m_NextFrameID = id; }
  float GetFrameBudget() const { return m_FrameBudget; }
  float GetDispatcherTime() const { return m_DispatcherTime; }
  float GetLastTurnTime() const { return m_LastTurnTime; }
  cl_SimulationController* GetController() const { return m_pController; }
  cl_SimFrameCommand* GetOpenFrame() const { return m_spOpenFrame; }
  int GetQueueSize() const { return static_cast<int>(m_Queue.size()); }
  std::list<std::unique_ptr<st_FrameEvent>> const& GetQueue() const { return m_Queue; }
  // Commands waiting for a frame with room.
  int GetWaitingCommandCount() const { return static_cast<int>(m_Waiting.size()); }
  // The ID of the last frame this peer closed or received (-1 before the first).
  int GetLastFrameID() const { return m_NextFrameID - 1; }

  // A frame as it went out or came in, kept for a while so that a new host can send it on to
  // a peer that lacks it.
  struct st_KeptFrame {
    cl_SmartPointer<cl_SimFrameCommand> m_spFrame;
    float m_DueTime = 0.0f;
    float m_DueStep = 0.0f;
    unsigned char m_Bundle = 1;
  };
  static constexpr size_t kKeptFrames = 256;
  std::deque<st_KeptFrame> const& GetKeptFrames() const { return m_KeptFrames; }

  // Lines about dropped peer messages that reach the log, a peer, kind and second (and a few
  // more of all kinds, kernel::cl_LineGate); the rest are counted and the count is logged once
  // the second is over. The serialise stream's errors on a peer's stream count alike.
  static constexpr int kDroppedLinesPerSecond = kernel::cl_LineGate::kLinesPerKind;
  // The gate of lines a peer's input sets off, for readers of what a peer sent.
  kernel::cl_LineGate& GetLineGate() { return m_LineGate; }

  // ---- the net class table
  // The first call clears the table. Takes only classes derived from cl_SimCommand, at indexes
  // 1 to 253; false, with a log line, for any other class or once the table is full.
  static bool RegisterNetClass(int classHandle);
  // 0 when the class has no index.
  static unsigned char GetNetClassIdx(int classHandle);
  // The class handle at an index; 0 for index 0, an unused index or an empty table.
  static int GetNetClassRTTITypeID(unsigned char index);
  // Clears the entries and keeps the next free index.
  static void InitNetClassID();
  // Empties the table for a new start of the libraries (the next registration gets index 1).
  static void ResetNetClassTable();

  // Game events that may travel between peers, by class handle. A savegame or load event
  // never does: it names a file.
  static bool RegisterNetEventClass(int classHandle);
  static bool IsNetEventClass(int classHandle);
  // The registered net event classes in registration order.
  static std::vector<int> const& GetNetEventClassList();

  // Classes a world sent to a joiner may hold beyond the framework's own: the game library
  // adds the parts of its world that are no simulated objects. Only serialisable classes; a
  // joiner refuses any class nobody added. Emptied by the library's exit.
  static bool AddWorldClass(st_ObjectCreateStruct const& cs, bool withDerived);
  static void ResetWorldClasses();
  struct st_WorldClass {
    st_ObjectCreateStruct const* m_Class;
    bool m_WithDerived;
  };
  static std::vector<st_WorldClass> const& GetWorldClassList();
  // Every class a world's stream may create: the framework's world classes (objects, events,
  // measures, scripts, path searches, properties) and those added above. A joiner's world and a
  // savegame are both outside input and are limited to these.
  static std::vector<kernel::cl_SerializeStream::st_AllowedClass> GetWorldStreamClasses();

  static constexpr int kNetClassSlots = 255;
  static constexpr int kNetClassLimit = 254;

 protected:
  // Queues the frame at dueTime and bundle - 1 empty frames after it, dueStep apart.
  bool StoreFrameCommand(cl_SimFrameCommand& frame, float dueTime, unsigned char bundle,
                         float dueStep);
  bool StoreNetEvent(i_GameEvent& event, float dueTime);
  // Before the first entry due strictly later; refuses a due time that is not a number.
  bool StoreOrderedFrameEvent(std::unique_ptr<st_FrameEvent> entry);
  // Opens a frame (next frame ID, `time`, frame length) and moves waiting commands into it.
  cl_SimFrameCommand* OpenFrame(float time);
  // Gives up the open frame; none is open afterwards.
  cl_SmartPointer<cl_SimFrameCommand> TakeOpenFrame();
  // While it lives, message aliases read from commands resolve in the controller's world.
  struct st_AliasWorld {
    explicit st_AliasWorld(cl_SimulationController* controller);
    ~st_AliasWorld();
    st_AliasWorld(st_AliasWorld const&) = delete;
    st_AliasWorld& operator=(st_AliasWorld const&) = delete;
  };
  // Keeps the frame (the first of its bundle) among the last kKeptFrames.
  void KeepFrame(cl_SimFrameCommand& frame, float dueTime, float dueStep, unsigned char bundle);
  // Logs the error line about a message from the peer that was dropped, within the rate.
  void LogDropped(int peerID, char const* format, ...) __attribute__((format(printf, 3, 4)));
  // Stamps the sender of a command this dispatcher takes in.
  static void StampSender(cl_SimCommand& command, int peer);
  // A copy of the command made through its network form, so this peer executes exactly what a
  // peer that receives it would; null, with a log line, when it cannot travel.
  cl_SmartPointer<cl_SimCommand> CopyThroughWire(cl_SimCommand& command);

  cl_SmartPointer<cl_SimFrameCommand> m_spOpenFrame;
  std::deque<cl_SmartPointer<cl_SimCommand>> m_Waiting;
  float m_FrameLength = 0.1f;
  int32_t m_NextFrameID = 0;
  float m_FrameBudget = 0.0f;
  float m_DispatcherTime = 0.0f;
  float m_LastTurnTime = 0.0f;
  float m_SimulationTime = 0.0f;
  cl_SimulationController* m_pController = nullptr;  // owns this dispatcher
  en_Status m_Status = EN_STATUS_INIT;
  int32_t m_StatusContext = 0;
  std::list<std::unique_ptr<st_FrameEvent>> m_Queue;
  kernel::cl_String m_CommandStore;
  bool m_HasCommandStore = false;
  bool m_AsyncIsFatal = false;
  std::deque<st_KeptFrame> m_KeptFrames;

  static int ms_NetClassID[kNetClassSlots];
  static unsigned char ms_NetClassIDPos;
  static bool ms_NetClassIDInit;

 private:
  void LogUnloggedDrops(int64_t now);
  kernel::cl_LineGate m_LineGate;  // by peer ID
};

}  // namespace yarvo::playcore
