// The lobby of local-network and direct-address games ("\Network\Lobby", made by class name as
// "cl_DPlayLobby"): finds sessions by the network's broadcast enumeration, hosts and joins them
// through the network "\Network". What it hosts, finds or joins is a cl_DPlayLobbySession,
// which wraps the network's session and forwards its peer events; the online lobby's sessions
// derive from it and host and join the same way.
//
// An asynchronous query enumerates on a cl_DPlaySessionWorkerThread with the lobby lock held;
// the game thread reads the query's flags without the lock and takes the results under it only
// once they are ready, so it never waits for a running query. A finished worker only says so;
// the lobby disposes of it before the next query and when the lobby goes.
#pragma once

#include <atomic>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/Thread.h"
#include "network/DPlayNetwork.h"
#include "services/Network.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::network {

class cl_DPlayLobby;
class cl_DPlaySessionStore;
class cl_LobbyEventForwarder;

// A game as this peer hosted (state 1), found (2) or joined (3) it, until it is left (4). Its
// own properties are those the session was found with ("Ping", "URL" and the host's session
// info keys).
class cl_DPlayLobbySession : public services::i_LobbySession {
  YARVO_DECLARE_CLASS()

 public:
  cl_DPlayLobbySession();
  explicit cl_DPlayLobbySession(cl_DPlayLobby* lobby);
  ~cl_DPlayLobbySession() override;
  cl_DPlayLobbySession(cl_DPlayLobbySession const&) = delete;
  cl_DPlayLobbySession& operator=(cl_DPlayLobbySession const&) = delete;

  // True when the fixed answers 4 and 3 agree (always, for this class): the game is started.
  bool StartGame() override;
  bool CloseSessionEntry() override { return true; }
  // A fresh copy (empty for none), published when the session runs. True.
  bool SetSessionInfo(kernel::cl_PropertyHolder* info) override;
  kernel::cl_PropertyHolder* GetSessionInfo() override { return m_spSessionInfo; }
  bool IsStarted() override { return m_Started; }
  // Lets the session store go, state 4, and closes the network. True.
  bool Leave() override;
  // Keeps one reference to `receiver`. True.
  bool SetEventHandler(cl_RootRef* receiver, services::tf_PeerEvent handler) override;
  // A fresh copy (empty for none), handed to the session once it runs. True.
  bool SetLocalPlayerInfo(kernel::cl_PropertyHolder* info) override;
  char const* GetLastError() override { return m_pLastError; }
  int GetState() override { return m_State; }
  services::i_Session* GetSession() override { return m_spSession; }
  // The store's "Ping"; 0 without a store or without the key.
  int GetPing() override;

  // ---- used by the lobbies ----
  // Hosts through "\Network" with `settings` and the session info. False (and DPLAY1 as last
  // error) when no session came of it; else state 1.
  bool HostSession(kernel::cl_PropertyHolder& settings);
  // Joins through "\Network": the store when there is one, else the session info, is the join
  // information; an int "AppGUID" of `settings` is copied into the session info first. False
  // with DPLAY2 (nothing to join) or DPLAY3 (connect failed) as last error; else state 3.
  bool JoinSession(kernel::cl_PropertyHolder* settings);
  cl_DPlaySessionStore* GetSessionStore() const { return m_spSessionStore; }
  void SetSessionStore(cl_DPlaySessionStore* store);
  void SetState(int state) { m_State = state; }
  void SetLastError(char const* label) { m_pLastError = label; }
  cl_DPlayLobby* GetLobby() const { return m_pLobby; }

 protected:
  // After a host or join: state, event forwarding and local player info.
  void Attach(services::i_Session& session, int state);
  // The event handler, if any, with the session's event. False without one.
  bool OnPeerEvent(int event, services::i_Peer& peer);

  int m_State = 0;
  cl_SmartPointer<cl_RootRef> m_spEventReceiver;
  services::tf_PeerEvent m_EventHandler = nullptr;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spLocalPlayerInfo;
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spSessionInfo;
  cl_SmartPointer<services::i_Session> m_spSession;
  cl_SmartPointer<cl_DPlaySessionStore> m_spSessionStore;
  cl_DPlayLobby* m_pLobby = nullptr;  // the lobby that made it; not owned
  char const* m_pLastError = nullptr;
  bool m_Started = false;

 private:
  friend class cl_LobbyEventForwarder;
  // The session's event receiver: it points back without owning, so the session and this
  // lobby session hold no cycle of references.
  cl_SmartPointer<cl_LobbyEventForwarder> m_spForwarder;
};

// Runs one query of a lobby away from the game thread, for either lobby. It never disposes of
// itself: it reports done through IsRunning and its lobby stops and frees it, which the lobby
// does at the latest when it goes, so the plain pointer back never outlives the lobby (a
// counted one could make the worker the lobby's last owner and have it join itself).
template <class Lobby>
class tc_LobbyWorkerThread : public kernel::cl_Thread {
 public:
  enum en_Mode { EN_MODE_ENUMERATE = 0 };

  tc_LobbyWorkerThread(Lobby& lobby, int mode) : m_Mode(mode), m_pLobby(&lobby) {}
  ~tc_LobbyWorkerThread() override { Terminate(); }

  int Run() override {
    m_Running.store(true, std::memory_order_release);
    if (m_Mode == EN_MODE_ENUMERATE && m_pLobby) m_pLobby->Enumerate();
    m_pLobby = nullptr;
    m_Running.store(false, std::memory_order_release);
    return 0;
  }
  // Running from construction until Run has returned.
  bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
  // Asks Run to end and joins the thread. Bounded by the query's own wait; the worker never
  // waits for the caller. Never called from the worker itself.
  void Stop() {
    Terminate();
    while (IsRunning() && !Join(100)) {
    }
    Destroy();
  }

 private:
  std::atomic<bool> m_Running{true};
  int m_Mode;
  Lobby* m_pLobby;  // not owned: the lobby outlives its worker
};

class cl_DPlaySessionWorkerThread : public tc_LobbyWorkerThread<cl_DPlayLobby> {
 public:
  using tc_LobbyWorkerThread::tc_LobbyWorkerThread;
  char const* NameOfClass() const override { return "cl_DPlaySessionWorkerThread"; }
};

class cl_DPlayLobby : public services::i_Lobby {
  YARVO_DECLARE_CLASS()

 public:
  cl_DPlayLobby();
  ~cl_DPlayLobby() override;
  cl_DPlayLobby(cl_DPlayLobby const&) = delete;
  cl_DPlayLobby& operator=(cl_DPlayLobby const&) = delete;

  // True; no accounts here.
  bool CreateAccount(char const* name, char const* password,
                     kernel::cl_PropertyHolder* account) override;
  // Keeps the name, but there is nothing to log in to: false (DPLAY4 without a name).
  bool Login(char const* name, char const* password) override;
  // True when a name was kept (which goes); else QUAZAL3 and false.
  bool Logout() override;
  char const* GetUserName() override { return m_UserName.GetBuffer(); }
  // The lobby session in every case; its last error tells a failed host.
  cl_SmartPointer<services::i_LobbySession> CreateSession(kernel::cl_PropertyHolder* settings,
                                                          kernel::cl_PropertyHolder* info) override;
  // Synchronous: enumerates now and appends, true. Asynchronous: true once with what the
  // finished query found (even nothing); false while one runs, and false when it starts one.
  bool QuerySessions(kernel::cl_PropertyHolder* settings,
                     std::vector<cl_SmartPointer<services::i_LobbySession>>& out,
                     bool synchronous) override;
  bool JoinSession(kernel::cl_PropertyHolder* settings, services::i_LobbySession* session) override;
  bool SendNetMessage(services::cl_MemStream&, int) override { return false; }
  char const* GetLastError() override { return m_pLastError; }
  std::vector<services::st_ChatMessage>& GetChatMessages() override { return m_NoChat; }
  void ClearChatMessages() override {}
  void JoinMessageChannel(kernel::cl_PropertyHolder*) override {}
  void LeaveMessageChannel() override {}
  bool GetChannelPlayers(std::vector<kernel::cl_String>&) override { return false; }

  // Joins and frees a worker (asking it to end first); nothing without one. Never called from
  // the worker itself.
  virtual void StopWorker();

  // ---- used by the worker ----
  // Waits for the answers to the query's broadcast and keeps them, with the lobby lock held
  // throughout; then results are ready and no query runs. Touches no core node or property, so
  // it may run away from the game thread.
  void Enumerate();

  bool IsQueryRunning() const { return m_QueryRunning.load(std::memory_order_acquire); }
  bool AreResultsReady() const { return m_ResultsReady.load(std::memory_order_acquire); }

 private:
  void KeepQuerySettings(kernel::cl_PropertyHolder* settings);
  // Lobby sessions (state 2) of the stores found, in place of the previous ones.
  void KeepFound(std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> const& stores);
  void AppendFound(std::vector<cl_SmartPointer<services::i_LobbySession>>& out);

  char const* m_pLastError = nullptr;
  kernel::cl_String m_UserName;
  kernel::i_SimpleSyncObject* m_pLock = nullptr;  // owned
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spQuerySettings;
  std::vector<cl_SmartPointer<cl_DPlayLobbySession>> m_FoundSessions;
  std::atomic<bool> m_ResultsReady{false};
  std::atomic<bool> m_QueryRunning{false};
  cl_DPlaySessionWorkerThread* m_pWorker = nullptr;  // owned; freed by StopWorker
  // The asynchronous query: the network asked (kept by the game thread until the results are
  // taken), what it asks, and the answers (under the lock).
  cl_SmartPointer<cl_DPlayNetwork> m_spQueryNetwork;
  cl_DPlayNetwork::st_EnumRequest m_QueryRequest;
  std::vector<platform::peernet::st_EnumAnswer> m_QueryAnswers;
  std::vector<services::st_ChatMessage> m_NoChat;
};

}  // namespace yarvo::network
