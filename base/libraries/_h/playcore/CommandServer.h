// The dispatcher of the host of a networked game. It gathers the commands of the host and of
// every client into the open frame, closes the frame when enough time has passed and every
// client keeps up, stamps it with a frame ID and a due time a little ahead, sends it to all
// clients and queues it here, so that every peer runs the same frames at the same dispatcher
// time. It compares the clients' sync checksums with its own, relays network game events with
// a due time, removes a client that lags too long, and at host migration takes over a client's
// state.
//
// Trust: only peers added as clients may send commands, replies and events, and who sent them
// comes from the transport. Each client is bound to the player it plays (its host ID); a
// command acting for another player is dropped (MayActFor, which the game library extends).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/SmartPointer.h"
#include "playcore/CommandDispatcher.h"
#include "services/SyncLogger.h"

namespace yarvo::services {
class i_Network;
class i_Session;
}  // namespace yarvo::services

namespace yarvo::playcore {

class cl_CommandServer : public cl_CommandDispatcher {
  YARVO_DECLARE_CLASS()

 public:
  struct st_ClientInfo {
    int32_t m_PeerID = -1;
    cl_SmartPointer<services::i_Peer> m_spPeer;
    // 1 after it was added or sent its disconnect notice, 3 after it confirmed the world or the
    // host migration.
    int32_t m_State = 1;
    float m_WorldTime = 0.0f;  // the latest world time it reported; never goes back
    bool m_OutOfSync = false;
    int32_t m_Slot = 0;
    int32_t m_HostID = -1;     // the player it plays; its peer ID until the game binds another
    float m_LagSince = -1.0f;  // dispatcher time since which it lags; -1 while it keeps up
    // Its share of the frames: commands taken from it for the open frame, bytes of its commands
    // taken and not yet sent in a frame, and commands dropped past either bound meanwhile.
    int32_t m_FrameCommands = 0;
    int32_t m_QueuedBytes = 0;
    int32_t m_DroppedCommands = 0;
    float m_AddedAt = 0.0f;   // dispatcher time when it was added
    float m_HeardAt = -1.0f;  // dispatcher time of its latest message (-1: none yet)
    std::string m_Address;    // where it joined from (the host part of its address; may be empty)
    bool m_Loaded = false;    // it confirmed the world (or had it already at a host migration)
    bool m_Acked = true;      // it confirmed the host migration, telling its last frame
  };
  struct st_PendingCheckSum {
    int32_t m_PeerID = 0;
    uint32_t m_SyncID = 0;
    unsigned char m_Data[services::cl_SyncLogger::ms_CheckSumBytes] = {};
  };

  // A client this far behind the host's world stops frame closing.
  static constexpr float kMaxClientLag = 10.0f;
  // Checksums a client may have waiting for the host's log to catch up; later ones are dropped.
  static constexpr int kMaxPendingPerClient = 64;
  // One client's commands: at most this many a frame (NETWORK/ClientCommandsPerFrame, times the
  // bundle) and this many bytes taken and not yet sent (NETWORK/ClientCommandBytes). Past either
  // its commands are dropped, with one log line a frame, so that a flooding client cannot delay
  // the others' commands; the host's own are not bounded.
  static constexpr int kDefaultClientCommandsPerFrame = 32;
  static constexpr int kDefaultClientCommandBytes = 64 * 1024;
  // Joiners that may load the world at once; a further one is turned away (busy) and leaves the
  // session. One address may hold NETWORK/JoinSlotsPerAddress of them, and a joiner that says
  // nothing for NETWORK/JoinSilenceTimeOut seconds after it was added gives its slot up (it
  // leaves), so that joiners that never load cannot keep honest ones out.
  static constexpr int kMaxLoadingJoiners = 3;
  static constexpr int kDefaultJoinSlotsPerAddress = 1;
  static constexpr float kDefaultJoinSilenceTimeOut = 5.0f;
  // A client stopped after a fatal difference leaves the session this long after the host
  // heard of it, so that what the host sent it before still arrives.
  static constexpr float kStoppedClientGrace = 1.0f;
  // After a host migration, the longest the new host waits for the survivors to tell their last
  // frame before it closes frames again.
  static constexpr float kMigrationAckTime = 2.0f;

  // Finds "\Network" and "\Network\Session"; Init fails when they are missing.
  cl_CommandServer();
  ~cl_CommandServer() override;
  char const* NameOfClass() const override { return "cl_CommandServer"; }
  char const* NameOfBaseClass() const override { return "cl_CommandDispatcher"; }

  // False, with a log line, without a network session.
  bool Init(cl_SimulationController* controller, float frameLength) override;
  bool Exit() override;
  // Closes frames (none while no world is attached), then runs the due queue entries.
  bool Frame(float scaledDt, float dt) override;
  // A command issued on the host: copied through its network form and stamped with the local
  // peer. False when it cannot travel.
  bool DispatchCommand(cl_SimCommand& command) override;
  bool ProcessNetMessage(services::i_Peer& peer, services::cl_NetMessage& message) override;
  // Sends the event to all clients with a due time and queues it here. False for an event off
  // the net event list.
  bool DispatchNetEvent(i_GameEvent& event) override;

  // The dispatcher of a host: of the class the game set (its extension of MayActFor), else of
  // this one. A class that is no cl_CommandServer is refused.
  static cl_SmartPointer<cl_CommandServer> CreateHost();
  static bool SetHostClass(st_ObjectCreateStruct const* cs);

  // Host migration: takes over a client dispatcher's frames, clocks, queue and session.
  bool InitFromClient(cl_CommandDispatcher& client);
  // A known peer is taken again. A new one gets the session IDs and counts as loading until it
  // confirms the world; false (and the peer leaves the session) while kMaxLoadingJoiners load.
  bool AddClient(services::i_Peer& peer);
  bool RemoveClient(services::i_Peer& peer);
  // Binds the client to the player it plays. False for a peer that is no client.
  bool BindClient(services::i_Peer& peer, int hostID);
  // Sends the world to the client (the program does, for a joiner). False without a world, for
  // a peer that is no client or is not the session's peer of that ID.
  bool SendWorld(services::i_Peer& peer);
  bool SendWorld(st_ClientInfo& client);

  st_ClientInfo* GetClient(services::i_Peer& peer);
  st_ClientInfo* GetClientByID(int peerID);
  int GetClientCount() const;
  float GetPreTime() const { return m_PreTime; }
  int GetBundle() const { return m_Bundle; }
  int GetClientCommandsPerFrame() const { return m_ClientCommandsPerFrame; }
  int GetClientCommandBytes() const { return m_ClientCommandBytes; }
  services::i_Session* GetSession() const { return m_spSession; }
  static std::vector<st_PendingCheckSum> const& GetPendingCheckSums() {
    return ms_PendingCheckSums;
  }

 protected:
  // Whether the client may issue the command. Refuses a measure command for another player
  // than the client's; the game library extends it to the target's owner.
  virtual bool MayActFor(st_ClientInfo const& client, cl_SimCommand const& command);
  // True when every client keeps up; a client lagging longer than NETWORK/ClientLagTimeOut, or
  // still loading after NETWORK/JoinLoadTimeOut, is removed and dropped from the session.
  // Joiners that still load hold nobody up.
  bool CheckClientUpToDate();
  bool SendFrameCommand(cl_SimFrameCommand& frame, float dueTime, float dueStep);

 private:
  void CompareCheckSums();
  void OnFrameReply(services::i_Peer& peer, st_ClientInfo* client,
                    services::cl_NetMessage& message);
  void OnClientLog(st_ClientInfo& client, services::cl_NetMessage& message);
  void OnCommand(st_ClientInfo& client, services::cl_NetMessage& message);
  void OnNetEvent(st_ClientInfo& client, services::cl_NetMessage& message);
  int LocalPeerID();
  void DropLaggingClient(st_ClientInfo& client);
  // Reads the bounds of a client's share from the settings.
  void ReadClientBounds();
  // Whether a command of `bytes` from the client fits its share; counts it when not.
  bool WithinShare(st_ClientInfo& client, int bytes);
  // A frame leaves: its commands no longer count against their clients' bytes, each client's
  // count of the frame starts again and one line tells of each client's dropped commands.
  void SettleShares(cl_SimFrameCommand const& frame);
  // Removes the client and drops its peer from the session, with the reason's log line.
  void DropClient(st_ClientInfo& client, char const* why);
  bool AddClient(services::i_Peer& peer, bool loaded);
  // A survivor told its last frame after a migration: the frames it lacks follow, or a gap
  // that cannot be filled stops the session.
  void OnMigrationAck(st_ClientInfo& client, services::cl_NetMessage& message);
  bool AwaitingMigrationAcks();
  void StopForGap(int peerID, int hostFrameID, int clientFrameID);

  std::vector<st_ClientInfo*> m_Clients;  // owned; a removed client leaves an empty slot
  cl_SmartPointer<services::i_Network> m_spNetwork;
  cl_SmartPointer<services::i_Session> m_spSession;
  float m_PreTime = 0.2f;
  int32_t m_Bundle = 2;
  // After a migration no new frame may fall due before the frames taken over.
  float m_MinDueTime = 0.0f;
  int32_t m_ClientCommandsPerFrame = kDefaultClientCommandsPerFrame;
  int32_t m_ClientCommandBytes = kDefaultClientCommandBytes;
  // The clients' commands taken and not yet sent, with their peer and wire bytes; the pointers
  // are held by the open frame or the waiting list until the frame that carries them leaves.
  struct st_Share {
    int32_t m_PeerID;
    int32_t m_Bytes;
  };
  std::unordered_map<cl_SimCommand const*, st_Share> m_Shares;
  // After a migration: the dispatcher time until which survivors may still tell their last
  // frame (-1 outside a migration).
  float m_AckDeadline = -1.0f;
  // The last frame this host had when it took over: a survivor that ran beyond it ran frames
  // this host never numbered, however late it says so.
  int32_t m_MigrationFrameID = -1;
  // Peers of stopped clients and the dispatcher time at which they leave the session.
  std::vector<std::pair<cl_SmartPointer<services::i_Peer>, float>> m_Leaving;

  static std::vector<st_PendingCheckSum> ms_PendingCheckSums;
  static st_ObjectCreateStruct const* ms_pHostClass;
};

}  // namespace yarvo::playcore
