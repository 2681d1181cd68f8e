// The lobby of online games ("\Network\Lobby", made by class name as "cl_QuazalLobby"): accounts,
// login and the published games live at our lobby server, reached through the client
// platform::lobby::cl_Backend. A hosted game is published as a gathering of the type "MatchGame"
// carrying the host's address text and the session info; joining one means participating in it
// at the server and then connecting to that address through "\Network", as the local lobby does.
// Chat channels are gatherings of the type "Gathering" named by their description; the lines the
// server pushes are taken from the connection only by the thread that reads the chat.
//
// Back-end values come from the NETWORK settings handed to SetBackendSettings; nothing secret is
// built in. Every wait for the server is bounded and may be shortened by tests (SetWaits).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/Thread.h"
#include "lobby/Backend.h"
#include "network/DPlayLobby.h"
#include "services/Network.h"

namespace yarvo::kernel {
class i_SimpleSyncObject;
}

namespace yarvo::network {

class cl_PingList;
class cl_QuazalLobby;

// The game's own gathering type: the matchmaking service's fields plus the host's address text
// and the session data (at most 1024 bytes of the hosted session's info as a property stream).
class MatchGame : public platform::lobby::st_Gathering {
 public:
  static constexpr char ms_TypeName[] = "MatchGame";
  MatchGame() { type = ms_TypeName; }
  char const* GetTypeName() const { return ms_TypeName; }
  // Of kind "MatchGame" and of its base's kind "Gathering".
  static bool IsKindOf(char const* kind);
};

// A game bound to a gathering: hosted here (state 1, created here), found by a query (state 2)
// or joined (state 3).
class cl_QuazalLobbySession : public cl_DPlayLobbySession {
  YARVO_DECLARE_CLASS()

 public:
  cl_QuazalLobbySession();
  cl_QuazalLobbySession(cl_QuazalLobby* lobby, std::unique_ptr<MatchGame> gathering,
                        bool createdHere);
  // Withdraws or leaves a gathering it still holds, as Leave does.
  ~cl_QuazalLobbySession() override;

  // Withdraws the gathering, then starts as the base does.
  bool StartGame() override;
  // Withdraws a gathering created here. True.
  bool CloseSessionEntry() override;
  // As the base; then the gathering's session data follows (false when it is too large).
  bool SetSessionInfo(kernel::cl_PropertyHolder* info) override;
  // Withdraws (created here) or leaves the gathering, then as the base.
  bool Leave() override;
  int Reserved1() override { return -1; }
  int Reserved2(int) override { return 0; }
  int Reserved3() override { return -1; }
  int Reserved4() override { return -1; }
  bool SetLocalPlayerInfo(kernel::cl_PropertyHolder*) override { return false; }
  char const* GetLastError() override { return nullptr; }
  // 0 until the host's station address is known (asked once, without waiting), then the ping
  // list's time for it (-1 until measured).
  int GetPing() override;

  // ---- used by the lobby ----
  MatchGame* GetGathering() const { return m_pGathering.get(); }
  void DropGathering() { m_pGathering.reset(); }
  bool IsCreatedHere() const { return m_CreatedHere; }
  void SetLaunched(bool launched) { m_Launched = launched; }
  bool IsLaunched() const { return m_Launched; }
  // The gathering's session data from the hosted session's info; false (QUAZAL18 on the lobby)
  // when it is over 1024 bytes.
  bool RefreshSessionData();
  void ForgetLobby() { m_pQuazalLobby = nullptr; }

 private:
  void ReleaseGathering();

  std::unique_ptr<MatchGame> m_pGathering;
  cl_QuazalLobby* m_pQuazalLobby = nullptr;  // the owning lobby; not owned
  bool m_CreatedHere = false;
  bool m_Launched = false;
  bool m_HostAddressResolved = false;
  kernel::cl_String m_HostAddress;
  platform::lobby::t_Call m_StationCall;
};

// Runs one online query away from the game thread; its lobby stops and frees it.
class cl_QuazalLobbyWorkerThread : public tc_LobbyWorkerThread<cl_QuazalLobby> {
 public:
  using tc_LobbyWorkerThread::tc_LobbyWorkerThread;
  char const* NameOfClass() const override { return "cl_QuazalLobbyWorkerThread"; }
};

class cl_QuazalLobby : public services::i_Lobby {
  YARVO_DECLARE_CLASS()

 public:
  // Bounds of the waits for the server, in ms.
  struct st_Waits {
    int call = 6000;
    int query = 24000;
    // Registration and the station lookup, which had no limit.
    int unbounded = 24000;
  };

  cl_QuazalLobby();
  ~cl_QuazalLobby() override;
  cl_QuazalLobby(cl_QuazalLobby const&) = delete;
  cl_QuazalLobby& operator=(cl_QuazalLobby const&) = delete;

  // Reads LobbyHost (127.0.0.1), LobbyPort (30180), LobbyAccessKey, LobbyGuestName and
  // LobbyGuestPassword from the NETWORK settings.
  void SetBackendSettings(kernel::cl_PropertyHolder const& network);
  void SetWaits(st_Waits const& waits) { m_Waits = waits; }
  st_Waits const& GetWaits() const { return m_Waits; }

  // Through the guest login; the account's e-mail is the "EMail" of `account`.
  bool CreateAccount(char const* name, char const* password,
                     kernel::cl_PropertyHolder* account) override;
  bool Reserved1(int, int) override { return false; }
  bool Login(char const* name, char const* password) override;
  bool Logout() override;
  char const* GetUserName() override { return m_LoggedIn ? m_UserName.GetBuffer() : nullptr; }
  // Hosts through "\Network" and publishes the game; none when hosting or publishing fails
  // (a game hosted before the failure is closed again).
  cl_SmartPointer<services::i_LobbySession> CreateSession(kernel::cl_PropertyHolder* settings,
                                                          kernel::cl_PropertyHolder* info) override;
  // As the local lobby: synchronous appends at once; asynchronous answers false while its
  // worker asks the server and true once with the results.
  bool QuerySessions(kernel::cl_PropertyHolder* settings,
                     std::vector<cl_SmartPointer<services::i_LobbySession>>& out,
                     bool synchronous) override;
  bool JoinSession(kernel::cl_PropertyHolder* settings, services::i_LobbySession* session) override;
  bool Reserved2(int, int) override { return false; }
  char const* GetLastError() override { return m_pLastError; }
  // ---- chat channels: gatherings of the type "Gathering" whose description is the name
  // Delivers the stream's text (up to its first zero byte) to the joined channel without
  // waiting. False when logged out, without a messaging client or channel, for a text over 512
  // bytes, or when the call cannot start.
  bool SendNetMessage(services::cl_MemStream& message, int unused) override;
  // Takes the lines the server pushed so far (on the calling thread, which is the only one that
  // ever touches the list), then the list: "<sender's login> : <text>", the newest 256 unread.
  std::vector<services::st_ChatMessage>& GetChatMessages() override;
  void ClearChatMessages() override { m_ChatMessages.clear(); }
  // Joins the channel "Channel" of `settings` ("English" without); a name nobody offers yet is
  // registered and the lobby stays outside it (channel 0) until a later join finds it.
  void JoinMessageChannel(kernel::cl_PropertyHolder* settings) override;
  // Ends the participation without waiting and drops the messaging client; the channel's ID
  // stays.
  void LeaveMessageChannel() override;
  // Appends the login names of the channel's participants. True also without a messaging client
  // (nothing appended); false when logged out.
  bool GetChannelPlayers(std::vector<kernel::cl_String>& players) override;

  // Takes the delivered chat objects for its lobby while it is registered with the messaging
  // client. Runs on the thread that reads the chat.
  class cl_MessageReveiver {
   public:
    void SetLobby(cl_QuazalLobby* lobby) { m_pLobby = lobby; }
    // A delivered object of the kind `kind` from the login `sender`: a "TextMessage" becomes a
    // chat line, anything else is ignored.
    void DeliveryNotification(char const* kind, std::string const& sender, std::string const& text);

   private:
    cl_QuazalLobby* m_pLobby = nullptr;  // not owned
  };
  cl_MessageReveiver& GetMessageReceiver() { return m_MessageReceiver; }
  std::uint32_t GetChannel() const { return m_Channel; }
  bool HasMessagingClient() const { return m_MessagingClient; }
  // Unread lines dropped for newer ones: by the lobby since it was made, and by its current
  // connection's client.
  std::uint64_t GetDroppedChatLines() const;

  // ---- used by its lobby sessions and worker ----
  bool IsLoggedIn() const { return m_LoggedIn; }
  platform::lobby::cl_Backend* GetBackend() const { return m_pBackend.get(); }
  cl_PingList* GetPingList();
  bool UpdateSession(cl_QuazalLobbySession& session);
  bool RemoveSession(cl_QuazalLobbySession& session);
  bool LeaveSession(cl_QuazalLobbySession& session);
  void SetLastError(char const* label) { m_pLastError = label; }
  // Its lobby sessions, so that they are told when the lobby goes first.
  void AddSession(cl_QuazalLobbySession& session);
  void RemoveSessionEntry(cl_QuazalLobbySession& session);
  // The worker's run: asks the server, then keeps the gatherings under the lock only as long as
  // it takes to store them.
  void Enumerate();
  bool IsQueryRunning() const { return m_QueryRunning.load(std::memory_order_acquire); }
  bool AreResultsReady() const { return m_ResultsReady.load(std::memory_order_acquire); }

 private:
  bool InitializeBackend();
  void CleanUpBackend();
  void SetErrorFromResult(std::uint32_t result);
  // Waits for `call`; its result (kTimeOut when it still runs).
  std::uint32_t Await(platform::lobby::t_Call const& call, int ms);
  void StopWorker();
  // Lobby sessions (state 2) of the gatherings kept, appended.
  void TakeFound(std::vector<cl_SmartPointer<services::i_LobbySession>>& out);
  // Appends "<sender> : <text>" as plain text, dropping the oldest beyond 256.
  void AddChatLine(std::string const& sender, std::string const& text);

  std::unique_ptr<platform::lobby::cl_Backend> m_pBackend;
  bool m_BackendInitialised = false;
  bool m_LoggedIn = false;
  kernel::cl_String m_UserName;
  char const* m_pLastError = nullptr;
  kernel::i_SimpleSyncObject* m_pLock = nullptr;  // owned
  cl_SmartPointer<kernel::cl_PropertyHolder> m_spQuerySettings;
  std::vector<platform::lobby::st_Gathering> m_FoundGatherings;  // under the lock
  std::atomic<bool> m_ResultsReady{false};
  std::atomic<bool> m_QueryRunning{false};
  std::atomic<bool> m_EnumerateFailed{false};
  std::vector<services::st_ChatMessage> m_ChatMessages;  // game thread only
  std::uint64_t m_DroppedChatLines = 0;
  std::uint32_t m_Channel = 0;
  // Between JoinMessageChannel and LeaveMessageChannel: the server's pushed lines are taken.
  bool m_MessagingClient = false;
  cl_MessageReveiver m_MessageReceiver;
  cl_SmartPointer<cl_PingList> m_spPingList;
  cl_QuazalLobbyWorkerThread* m_pWorker = nullptr;  // owned; freed by StopWorker
  st_Waits m_Waits;
  std::vector<cl_QuazalLobbySession*> m_Sessions;  // game thread only
  kernel::cl_String m_Host = "127.0.0.1";
  int m_Port = platform::lobby::kDefaultPort;
  kernel::cl_String m_AccessKey;
  kernel::cl_String m_GuestName;
  kernel::cl_String m_GuestPassword;
};

}  // namespace yarvo::network
