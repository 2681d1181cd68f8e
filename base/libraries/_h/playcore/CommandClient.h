// The dispatcher of every peer of a networked game that is not the host. It sends its player's
// commands and network game events to the host, receives the host's frames with their due
// times, queues them and runs them when its clock reaches them, keeps its clock near the
// host's, and reports its world time and sync checksum to the host about once a second. It
// takes part in the desynchronisation protocol and in host migration.
//
// Trust: world, frames, session IDs, events, the out-of-sync message, host migration and the
// stop test are accepted only from the session's host peer.
#pragma once

#include <cstdint>

#include "kernel/SmartPointer.h"
#include "playcore/CommandDispatcher.h"

namespace yarvo::services {
class i_Session;
}

namespace yarvo::playcore {

class cl_CommandClient : public cl_CommandDispatcher {
  YARVO_DECLARE_CLASS()

 public:
  // Finds "\Network\Session"; Init fails when it is missing.
  cl_CommandClient();
  ~cl_CommandClient() override;
  char const* NameOfClass() const override { return "cl_CommandClient"; }
  char const* NameOfBaseClass() const override { return "cl_CommandDispatcher"; }

  // False, with a log line, without a network session.
  bool Init(cl_SimulationController* controller, float frameLength) override;
  bool Exit() override;
  // Sends the frame reply, watches for frames that stop coming and keeps the clock within the
  // time limit. Without a world it sends no reply and runs nothing: frames wait in the queue.
  bool Frame(float scaledDt, float dt) override;
  // Sends the command to the host; it comes back in a frame. False without a known host.
  bool DispatchCommand(cl_SimCommand& command) override;
  bool ProcessNetMessage(services::i_Peer& peer, services::cl_NetMessage& message) override;
  // Sends the event to the host; it comes back with a due time.
  bool DispatchNetEvent(i_GameEvent& event) override;

  int GetServerPeerID() const { return m_ServerPeerID; }
  bool HasWorldReceived() const { return m_WorldReceived; }
  float GetTimeLimit() const { return m_TimeLimit; }
  float GetReplyTimer() const { return m_ReplyTimer; }
  float GetWaitTimer() const { return m_WaitTimer; }
  services::i_Session* GetSession() const { return m_spSession; }

 private:
  bool IsFromHost(services::i_Peer& peer);
  void OnFrame(services::i_Peer& peer, services::cl_NetMessage& message);
  void OnWorld(services::i_Peer& peer, services::cl_NetMessage& message);
  void OnOutOfSync(services::i_Peer& peer, services::cl_NetMessage& message);
  void OnNetEvent(services::i_Peer& peer, services::cl_NetMessage& message);
  void OnHostMigration(services::i_Peer& peer, services::cl_NetMessage& message);
  void SendFrameReply();

  int32_t m_ServerPeerID = -1;
  bool m_WorldReceived = false;
  float m_ReplyTimer = 0.0f;
  float m_WaitTimer = 0.0f;
  float m_TimeLimit = 0.0f;
  uint32_t m_LastSyncID = 0;
  cl_SmartPointer<services::i_Session> m_spSession;
};

}  // namespace yarvo::playcore
