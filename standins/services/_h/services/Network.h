// The network and lobby interfaces the game talks to. The network library implements them (its
// network, session, peer, lobby and lobby session classes), registered as the implementations
// of these names; the game finds them as core nodes ("\Network", "\Network\Session",
// "\Network\Lobby"). Operations without a name of their own keep their slot as Reserved...,
// answering the fixed value noted beside them.
//
// Contract for every implementation: send flags bit 0 asks for guaranteed delivery (whole and,
// between two peers, in order); a send never loops back to the sender; the hint does not change
// delivery. Every event and message reaches the program on the main thread. Peer numbers are
// small (0..31), peer 0 is the first host, and a new host keeps its number.
#pragma once

#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "services/NetMessage.h"

namespace yarvo::services {

class i_Peer;

// A peer event (1..5) for `receiver`; the result is the handler's own.
typedef bool (*tf_PeerEvent)(cl_RootRef& receiver, int event, i_Peer& peer);
// A message from `sender`, positioned behind its type byte.
typedef bool (*tf_NetMessage)(cl_RootRef& receiver, i_Peer& sender, cl_NetMessage& msg);

// One player in a session, the local one included.
class i_Peer : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  // Round trip in seconds.
  virtual double GetLatency() = 0;
  virtual bool IsHost() = 0;
  virtual bool IsLocal() = 0;
  virtual int GetPeerID() = 0;
  // False without a network.
  virtual bool Send(cl_NetMessage& msg, int hint, int flags) = 0;
  // "N" name, "D" dynasty, "T" team, "CI", "R", "PDID"; may be null.
  virtual kernel::cl_PropertyHolder* GetInfo() = 0;
  virtual bool GetAddress(kernel::cl_String& address) = 0;
  // "RBPS", "SBPS", "BPS", "BytesRetried" (case-blind); 0 for any other name.
  virtual double GetStatistic(char const* name) = 0;
  virtual void SetPeerID(int id) = 0;
};

// A running multiplayer session.
class i_Session : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  virtual bool IsHost() = 0;
  virtual bool SetPeerEventHandler(cl_RootRef* receiver, tf_PeerEvent handler) = 0;
  virtual bool SetMessageHandler(cl_RootRef* receiver, tf_NetMessage handler) = 0;
  // The next queued message and its sender; false when none is left.
  virtual bool ReceiveMessage(i_Peer*& sender, cl_SmartPointer<cl_NetMessage>& msg) = 0;
  // To every other peer; false without a network or when the transport refused the send.
  virtual bool SendToAll(cl_NetMessage& msg, int hint, int flags) = 0;
  virtual bool SetSessionInfo(kernel::cl_PropertyHolder* info) = 0;
  virtual bool SetLocalPeerInfo(kernel::cl_PropertyHolder* info) = 0;
  // Slots of the peer table, empty ones counted.
  virtual int GetPeerCount() = 0;
  // Null outside the table and for an empty slot.
  virtual i_Peer* GetPeer(int id) = 0;
  virtual i_Peer* GetHostPeer() = 0;
  virtual i_Peer* GetLocalPeer() = 0;
  virtual int Reserved1() { return 0; }
  virtual int Reserved2() { return -1; }
  virtual int Reserved3(int) { return 0; }
  virtual bool Reserved4(int) { return false; }
  virtual bool Reserved5(int) { return false; }
  // Bit 0: the session is closed to new peers.
  virtual void SetSessionFlags(int flags) = 0;
  virtual int GetSessionFlags() = 0;
  // Host only.
  virtual void DropPeer(i_Peer& peer) = 0;
  // Host only: turns a joiner away to make room for others. Unlike DropPeer it does not count
  // against the joiner's address, and the joiner learns that the host is busy.
  virtual void TurnAwayPeer(i_Peer& peer) { DropPeer(peer); }
  // Host only: the host part of the address the peer's link comes from ("127.0.0.2"), so that
  // joiners behind one address can share what the host gives them. False when the session
  // cannot tell (a peer's own GetAddress names only the local host).
  virtual bool GetPeerHost(i_Peer&, kernel::cl_String&) { return false; }
};

// The one network object ("\Network").
class i_Network : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  // Null on failure.
  virtual i_Session* Host(kernel::cl_PropertyHolder& settings,
                          kernel::cl_PropertyHolder& sessionInfo) = 0;
  virtual i_Session* Connect(kernel::cl_PropertyHolder& storeOrSettings) = 0;
  virtual bool Init(int unused) = 0;
  virtual void Close() = 0;
  virtual bool EnumHosts(kernel::cl_PropertyHolder& settings,
                         std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found) = 0;
  virtual bool Reserved1(int) { return true; }
  virtual bool Update() = 0;
};

// A chat line received through a lobby: the text and its size (length plus one).
struct st_ChatMessage {
  kernel::cl_String m_Text;
  int m_Size = 0;
};

// A game a lobby hosted, found or joined.
class i_LobbySession : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  enum en_State { EN_HOSTED = 1, EN_FOUND = 2, EN_JOINED = 3, EN_LEFT = 4 };

  virtual bool StartGame() = 0;
  virtual bool CloseSessionEntry() = 0;
  virtual bool SetSessionInfo(kernel::cl_PropertyHolder* info) = 0;
  virtual kernel::cl_PropertyHolder* GetSessionInfo() = 0;
  virtual bool IsStarted() = 0;
  virtual bool Leave() = 0;
  virtual bool SetEventHandler(cl_RootRef* receiver, tf_PeerEvent handler) = 0;
  virtual int Reserved1() { return 0; }
  virtual int Reserved2(int) { return 0; }
  virtual int Reserved3() { return 0; }
  virtual int Reserved4() { return 0; }
  virtual bool SetLocalPlayerInfo(kernel::cl_PropertyHolder* info) = 0;
  // A text label.
  virtual char const* GetLastError() = 0;
  // en_State.
  virtual int GetState() = 0;
  virtual i_Session* GetSession() = 0;
  // Milliseconds; 0 unknown, -1 not yet measured.
  virtual int GetPing() = 0;
};

// Finds, creates and joins games before the game runs ("\Network\Lobby").
class i_Lobby : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  // A new lobby of the named class; null (and a warning) when the class is unknown or is no
  // lobby.
  static cl_SmartPointer<i_Lobby> CreateLobby(char const* className);

  virtual bool CreateAccount(char const* name, char const* password,
                             kernel::cl_PropertyHolder* account) = 0;
  virtual bool Reserved1(int, int) { return true; }
  virtual bool Login(char const* name, char const* password) = 0;
  virtual bool Logout() = 0;
  virtual char const* GetUserName() = 0;
  virtual cl_SmartPointer<i_LobbySession> CreateSession(kernel::cl_PropertyHolder* settings,
                                                        kernel::cl_PropertyHolder* info) = 0;
  // Appends what was found; true when the list was filled.
  virtual bool QuerySessions(kernel::cl_PropertyHolder* settings,
                             std::vector<cl_SmartPointer<i_LobbySession>>& out,
                             bool synchronous) = 0;
  virtual bool JoinSession(kernel::cl_PropertyHolder* settings, i_LobbySession* session) = 0;
  virtual bool SendNetMessage(cl_MemStream& msg, int flags) = 0;
  virtual bool Reserved2(int, int) { return false; }
  // A text label.
  virtual char const* GetLastError() = 0;
  virtual std::vector<st_ChatMessage>& GetChatMessages() = 0;
  virtual void ClearChatMessages() = 0;
  virtual void JoinMessageChannel(kernel::cl_PropertyHolder* settings) = 0;
  virtual void LeaveMessageChannel() = 0;
  virtual bool GetChannelPlayers(std::vector<kernel::cl_String>& players) = 0;
};

}  // namespace yarvo::services
