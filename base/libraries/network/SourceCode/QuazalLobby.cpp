/*
 * Runs online games and chat against a lobby server: logging in, publishing a hosted game, finding
 * and joining others, and exchanging channel lines. The lobby owns the server connection, starts
 * calls on it, waits for their results and turns failures into m_pLastError. A lobby session joins
 * a network session from its base class to a MatchGame, the game's entry on the server, and calls
 * back into the lobby to update, remove or leave that entry. Querying, joining and chatting need a
 * successful Login first. Asynchronous searches run on a worker thread, which hands its finds over
 * under m_pLock.
 */
#include "network/QuazalLobby.h"

#include <algorithm>
#include <cstring>

#include "QuazalResult.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SyncObjects.h"
#include "network/DPlaySession.h"
#include "network/NetworkHelper.h"
#include "network/PingList.h"
#include "services/Log.h"
#include "services/MemStream.h"

namespace yarvo::network {

YARVO_IMPLEMENT_CLASS(cl_QuazalLobbySession, cl_DPlayLobbySession, 0)
YARVO_IMPLEMENT_CLASS(cl_QuazalLobby, services::i_Lobby, 0)

namespace {

namespace wire = platform::lobby;

// These texts are handed to m_pLastError as they are; being static constants, they stay valid
// after the failing method has returned.
constexpr char kMatchmakingFailed[] =
    "@L_NETWORK_ERROR_QUAZAL2@TKann nicht mit dem Matchmaking Service verbinden.";
constexpr char kLogoutNotLoggedIn[] = "@L_NETWORK_ERROR_QUAZAL3@T Nicht eingeloggt.";
constexpr char kRegisterFailed[] = "@L_NETWORK_ERROR_QUAZAL4@TKann Session nicht anmelden";
constexpr char kParticipateFailed[] =
    "@L_NETWORK_ERROR_QUAZAL5@TFailed to initiate the Participate call";
constexpr char kUpdateFailed[] = "@L_NETWORK_ERROR_QUAZAL6@TUpdate Gathering fehlgeschlagen";
constexpr char kLaunchFailed[] = "@L_NETWORK_ERROR_QUAZAL7@TFailed to Launch Session";
constexpr char kQueryNotLoggedIn[] =
    "@L_NETWORK_ERROR_QUAZAL8@TQuerySession fehlgeschlagen. Nicht eingeloggt";
constexpr char kJoinNotLoggedIn[] =
    "@L_NETWORK_ERROR_QUAZAL9@TJoinSession fehlgeschlagen. Nicht eingeloggt";
constexpr char kJoinWrongType[] = "@L_NETWORK_ERROR_QUAZAL10@TFalscher Sitzungstyp";
constexpr char kJoinNoMatch[] = "@L_NETWORK_ERROR_QUAZAL11@TSitzung hat kein Match.";
constexpr char kJoinParticipate[] = "@L_NETWORK_ERROR_QUAZAL12@TMatch Participate fehlgeschlagen";
constexpr char kQuazalLobbyJoinFailed[] =
    "@L_NETWORK_ERROR_QUAZAL16@TSitzung beitreten fehlgeschlagen";
constexpr char kRemoveNotLoggedIn[] = "@L_NETWORK_ERROR_QUAZAL56@TNicht eingeloggt.";
constexpr char kUnregisterFailed[] = "@L_NETWORK_ERROR_QUAZAL57@TKann Session nicht abmelden";
constexpr char kLeaveNotLoggedIn[] = "@L_NETWORK_ERROR_QUAZAL58@TNicht eingeloggt.";
constexpr char kEndParticipationFailed[] = "@L_NETWORK_ERROR_QUAZAL59@TKann Session nicht abmelden";
constexpr char kEnumerateFailed[] =
    "@L_NETWORK_ERROR_QUAZAL60@TAufzählen der Sitzungen fehlgeschlagen.";
constexpr char kEmpty[] = "";
constexpr char kChannelType[] = "Gathering";
constexpr char kDefaultChannel[] = "English";
constexpr char kTextMessage[] = "TextMessage";
// Unread chat lines kept; older ones are dropped (and counted) so that a lobby nobody reads does
// not grow without bound.
constexpr std::size_t kMaxChatLines = platform::lobby::kMaxUnreadNotifications;
constexpr int kDefaultMaxPlayers = 32;
// The game port a logged-in player reports: where a game it hosts is reached.
constexpr int kGamePort = 2801;

services::cl_LogSystem* QuazalLobbyLog() { return services::cl_LogSystem::GetInstance(); }

// Another player's words as the program shows them: never a text label, a format or colour code
// or a substitution of the text system, and no control characters. The lead characters of those
// become their full-width forms, which look alike and mean nothing to the text system.
std::string PlainChatText(std::string const& text) {
  std::string plain;
  plain.reserve(text.size());
  for (char c : text) {
    // The unsigned view matters for bytes from 0x80 up, which make up UTF-8 letters: as a signed
    // char they would compare below 0x20 and turn into spaces.
    auto const byte = static_cast<unsigned char>(c);
    switch (c) {
      case '@':
        plain += "\xef\xbc\xa0";
        break;
      case '$':
        plain += "\xef\xbc\x84";
        break;
      case '#':
        plain += "\xef\xbc\x83";
        break;
      case '%':
        plain += "\xef\xbc\x85";
        break;
      default:
        // Control characters become spaces instead of vanishing, so "a\tb" reads "a b" and words
        // do not run together.
        plain += byte < 0x20 || byte == 0x7f ? ' ' : c;
    }
  }
  return plain;
}

}  // namespace

// Takes its own type name and the general "Gathering" as a match, by exact text; null matches
// nothing.
bool MatchGame::IsKindOf(char const* kind) {
  return kind && (std::strcmp(kind, ms_TypeName) == 0 || std::strcmp(kind, "Gathering") == 0);
}

// ---- cl_QuazalLobbySession

cl_QuazalLobbySession::cl_QuazalLobbySession() = default;

cl_QuazalLobbySession::cl_QuazalLobbySession(cl_QuazalLobby* lobby,
                                             std::unique_ptr<MatchGame> gathering, bool createdHere)
    : m_pGathering(std::move(gathering)), m_pQuazalLobby(lobby), m_CreatedHere(createdHere) {
  // The lobby keeps a plain pointer to this session, which the destructor takes out again.
  if (m_pQuazalLobby) m_pQuazalLobby->AddSession(*this);
}

cl_QuazalLobbySession::~cl_QuazalLobbySession() {
  // The server's entry is given up first, while the lobby is still known. For a session that
  // outlived its lobby both steps are skipped, because the lobby's destructor has cut the link.
  ReleaseGathering();
  if (m_pQuazalLobby) m_pQuazalLobby->RemoveSessionEntry(*this);
}

// Gives up the server's entry in the way that fits the session: a game created here is
// unregistered, one that was found is only left. Resetting the gathering makes a second call do
// nothing, so Leave followed by the destructor sends one request, not two.
void cl_QuazalLobbySession::ReleaseGathering() {
  if (!m_pQuazalLobby || !m_pGathering) return;
  if (m_CreatedHere)
    m_pQuazalLobby->RemoveSession(*this);
  else
    m_pQuazalLobby->LeaveSession(*this);
  m_pGathering.reset();
}

// Takes the game off the server's list before the network session starts it. The start goes on
// whatever RemoveSession returned, and with the gathering gone neither Leave nor the destructor
// asks for the removal again.
bool cl_QuazalLobbySession::StartGame() {
  if (m_pQuazalLobby && m_pGathering) {
    m_pQuazalLobby->RemoveSession(*this);
    m_pGathering.reset();
  }
  return cl_DPlayLobbySession::StartGame();
}

// Unregisters a game that was created here but leaves the network session running. For a found
// session there is nothing to close, and the result is true in either case.
bool cl_QuazalLobbySession::CloseSessionEntry() {
  if (m_pQuazalLobby && m_pGathering && m_CreatedHere) {
    m_pQuazalLobby->RemoveSession(*this);
    m_pGathering.reset();
  }
  return true;
}

bool cl_QuazalLobbySession::SetSessionInfo(kernel::cl_PropertyHolder* info) {
  // The base class has to take the new info first, since RefreshSessionData reads the bytes back
  // from the network session.
  if (!cl_DPlayLobbySession::SetSessionInfo(info)) return false;
  return RefreshSessionData();
}

bool cl_QuazalLobbySession::Leave() {
  // The server's entry goes before the network session is left, so others stop finding a game that
  // is about to end.
  ReleaseGathering();
  return cl_DPlayLobbySession::Leave();
}

// Copies the network session's info bytes into the gathering. Before the launch that is all,
// because CreateSession sends the gathering itself; afterwards the change is pushed to the server.
// A session without a gathering or a network session has nothing to refresh, which counts as
// success.
bool cl_QuazalLobbySession::RefreshSessionData() {
  auto* session = yarvo::DynamicCast<cl_DPlaySession>(static_cast<cl_Root*>(m_spSession));
  if (Reserved4() != Reserved3() || !m_pGathering || !session) return true;
  std::vector<std::uint8_t> const& bytes = session->GetSessionInfoBytes();
  if (bytes.size() > wire::kMaxSessionData) {
    // Refused here rather than cut: a cut property stream would not read back.
    QuazalLobbyLog()->LogError("@network QuazalLobby : the session info is over %d bytes",
                               static_cast<int>(wire::kMaxSessionData));
    if (m_pQuazalLobby) m_pQuazalLobby->SetLastError(QuazalResultLabel(wire::kBufferTooLarge));
    return false;
  }
  m_pGathering->sessionData = bytes;
  if (m_Launched && m_pQuazalLobby) m_pQuazalLobby->UpdateSession(*this);
  return true;
}

// Answers at once from whatever is known so far, so it can be called repeatedly while a list of
// games is shown. The host's address is asked from the server on the first call, picked up on a
// later one and then handed to the ping list. Until an address is known the result is 0.
int cl_QuazalLobbySession::GetPing() {
  if (!m_pGathering || !m_pQuazalLobby || !m_pQuazalLobby->GetBackend()) return 0;
  wire::cl_Backend& backend = *m_pQuazalLobby->GetBackend();
  if (!m_HostAddressResolved) {
    // Asked once and never waited for here: the answer is looked at on later calls.
    if (!m_StationCall) {
      m_StationCall = backend.StationUrls(m_pGathering->host);
      // A call that could not be started is not tried again: the address stays empty and later
      // calls return 0.
      if (!m_StationCall) m_HostAddressResolved = true;
      return 0;
    }
    // A wait of 0 ms only looks at the state of the call.
    if (backend.Wait(m_StationCall, 0) == wire::en_CallState::RUNNING) return 0;
    std::vector<std::string> urls;
    if (m_StationCall->GetState() == wire::en_CallState::SUCCESS &&
        wire::ReadTextList(m_StationCall->GetReply(), urls)) {
      for (auto const& url : urls) {
        // For "x:/address=abcd;port=5" begin is 3 and end is 15; the 8 characters of "address="
        // are skipped and 15 - 3 - 8 = 4 characters remain, "abcd".
        auto const begin = url.find("address=");
        auto const end = url.find(";port");
        // The last test keeps the length from wrapping below zero when ";port" stands before the
        // address.
        if (begin == std::string::npos || end == std::string::npos || end < begin + 8) continue;
        // There is no break, so with several usable URLs the last one wins.
        m_HostAddress = url.substr(begin + 8, end - begin - 8).c_str();
      }
    }
    m_StationCall = nullptr;
    // Set after a failed call or an unreadable answer as well, so the server is asked once for
    // each session object.
    m_HostAddressResolved = true;
  }
  if (m_HostAddress.IsEmpty()) return 0;
  cl_PingList* pings = m_pQuazalLobby->GetPingList();
  // The address has no port here, so Ping uses the default host port. The first call queues it and
  // gets the list's "not measured" value.
  return pings ? pings->GetPing(m_HostAddress.GetBuffer()) : 0;
}

// ---- cl_QuazalLobby

cl_QuazalLobby::cl_QuazalLobby()
    : m_pLock(kernel::cl_KernelObjectsFactory::CreateCriticalSection()) {}

cl_QuazalLobby::~cl_QuazalLobby() {
  // The worker uses this object's lock and result list in Enumerate, so it has to end before
  // anything is taken down.
  StopWorker();
  m_ChatMessages.clear();
  // Lobby sessions may outlive the lobby: they no longer reach it.
  for (auto* session : m_Sessions) session->ForgetLobby();
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pLock);
}

void cl_QuazalLobby::AddSession(cl_QuazalLobbySession& session) { m_Sessions.push_back(&session); }

// Called from the session's destructor; without it m_Sessions would keep a pointer to a dead
// session, which the lobby's destructor would then follow.
void cl_QuazalLobby::RemoveSessionEntry(cl_QuazalLobbySession& session) {
  std::erase(m_Sessions, &session);
}

// Takes over the lobby's connection settings from the holder. An empty host or a port outside 1 to
// 65535 leaves the present value standing. The settings are read when a connection is opened, so
// one that is already open is not affected.
void cl_QuazalLobby::SetBackendSettings(kernel::cl_PropertyHolder const& network) {
  kernel::cl_String text;
  if (network.GetValueString("LobbyHost", text) && !text.IsEmpty()) m_Host = text;
  int port = 0;
  if (network.GetValueInt("LobbyPort", port) && port > 0 && port < 65536) m_Port = port;
  if (network.GetValueString("LobbyAccessKey", text)) m_AccessKey = text;
  if (network.GetValueString("LobbyGuestName", text)) m_GuestName = text;
  if (network.GetValueString("LobbyGuestPassword", text)) m_GuestPassword = text;
}

// Makes sure that a connection exists, opening one when there is none or when the old one was
// lost. CreateAccount, Login and Logout begin with it or call it before they use m_pBackend. On
// false m_pLastError has been set.
bool cl_QuazalLobby::InitializeBackend() {
  if (m_BackendInitialised && m_pBackend && !m_pBackend->IsOpen()) {
    // The server went away since: a new connection, and nobody is logged in on it.
    QuazalLobbyLog()->LogWarning(
        "@network QuazalLobby InitializeBackend : the connection was lost.");
    // The login belonged to the lost connection, so the flag has to fall with it; the caller must
    // log in again.
    m_LoggedIn = false;
    CleanUpBackend();
  }
  if (m_BackendInitialised) {
    QuazalLobbyLog()->LogInfo(
        "@network QuazalLobby InitializeBackend : Backend already initialized.");
    return true;
  }
  if (m_AccessKey.IsEmpty()) {
    QuazalLobbyLog()->LogError(
        "@network QuazalLobby InitializeBackend : no NETWORK/LobbyAccessKey set");
    m_pLastError = QuazalResultLabel(wire::kNotAuthenticated);
    return false;
  }
  // Built in a local first: if Open fails the object is discarded, and m_pBackend and its flag
  // stay as they were.
  auto backend = std::make_unique<wire::cl_Backend>();
  if (!backend->Open(m_Host.GetBuffer(), static_cast<std::uint16_t>(m_Port),
                     m_AccessKey.GetBuffer(), m_Waits.call)) {
    QuazalLobbyLog()->LogError("@network QuazalLobby InitializeBackend : no lobby server at %s:%d",
                               m_Host.GetBuffer(), m_Port);
    m_pLastError = QuazalResultLabel(wire::kNoConnection);
    return false;
  }
  m_pBackend = std::move(backend);
  m_BackendInitialised = true;
  return true;
}

void cl_QuazalLobby::CleanUpBackend() {
  if (!m_BackendInitialised) {
    QuazalLobbyLog()->LogInfo("@network QuazalLobby CleanUpBackend : Backend not initialized.");
    return;
  }
  // Enumerate reaches m_pBackend from the worker thread, so the worker is stopped before the
  // connection is destroyed.
  StopWorker();
  m_pBackend.reset();
  m_BackendInitialised = false;
  // The messaging client was bound to the connection's login.
  m_MessagingClient = false;
}

void cl_QuazalLobby::SetErrorFromResult(std::uint32_t result) {
  // The namespace is needed: inside this method the plain name would find the method itself, not
  // the free function.
  network::SetErrorFromResult(m_pLastError, result);
}

std::uint32_t cl_QuazalLobby::Await(wire::t_Call const& call, int ms) {
  // A missing connection or a call that was never started counts as a time-out, so callers may
  // pass the result of a backend method without testing it first.
  if (!m_pBackend || !call) return wire::kTimeOut;
  m_pBackend->Wait(call, ms);
  return call->GetResult();
}

bool cl_QuazalLobby::CreateAccount(char const* name, char const* password,
                                   kernel::cl_PropertyHolder* account) {
  if (!InitializeBackend()) return false;
  std::string secret = password ? password : "";
  // The player's own address, never one of ours.
  char const* email = account ? account->GetValueString("EMail") : nullptr;
  wire::t_Call call =
      m_pBackend->CreateAccount(m_GuestName.GetBuffer(), m_GuestPassword.GetBuffer(),
                                name ? name : "", secret, email ? email : "");
  // Wiped before the call is tested, so the copy is cleared whether or not the request could be
  // sent.
  wire::WipeText(secret);
  if (!call) return false;
  std::uint32_t const result = Await(call, m_Waits.call);
  if (result == wire::kSuccess) return true;
  SetErrorFromResult(result);
  QuazalLobbyLog()->LogError("@network QuazalLobby CreateAccount : error");
  return false;
}

// Logs in and waits for the server's answer. Success needs two things, a good result and a
// connection that is still open after it.
bool cl_QuazalLobby::Login(char const* name, char const* password) {
  if (!InitializeBackend()) return false;
  // Cleared up front, so a failed attempt leaves the lobby logged out even if an earlier login had
  // succeeded.
  m_LoggedIn = false;
  m_UserName = name ? name : "";
  // Only the server sees the password: it is wiped here once sent and kept nowhere.
  std::string secret = password ? password : "";
  wire::t_Call call = m_pBackend->Login(m_UserName.GetBuffer(), secret, kGamePort);
  wire::WipeText(secret);
  if (!call) return false;
  std::uint32_t const result = Await(call, m_Waits.call);
  if (result != wire::kSuccess) {
    SetErrorFromResult(result);
    QuazalLobbyLog()->LogError("@network QuazalLobby Login1 : error");
    return false;
  }
  // A login can be answered and the connection closed right after; without this test m_LoggedIn
  // would be set on a dead connection.
  if (!m_pBackend->IsOpen()) {
    m_pLastError = kMatchmakingFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby Login : Matchmaking Service failed");
    return false;
  }
  m_LoggedIn = true;
  return true;
}

bool cl_QuazalLobby::Logout() {
  if (!m_LoggedIn) {
    m_pLastError = kLogoutNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby Logout : not logged in");
    return false;
  }
  if (!InitializeBackend()) {
    QuazalLobbyLog()->LogError("@network QuazalLobby Logout : Init backend failed");
    m_pLastError = kEmpty;
    return false;
  }
  // Leaving the channel sends a request of its own, which has to go out before the logout ends the
  // login it depends on.
  LeaveMessageChannel();
  std::uint32_t const result = Await(m_pBackend->Logout(), m_Waits.call);
  bool const done = result == wire::kSuccess;
  if (!done) {
    QuazalLobbyLog()->LogError("@network QuazalLobby Logout : error");
    SetErrorFromResult(result);
  }
  // Whatever the server answered, this side is logged out and closes the connection; the return
  // value alone tells whether the server agreed.
  m_LoggedIn = false;
  CleanUpBackend();
  return done;
}

// Hosts a game and then publishes it in steps that build on each other: host the network session,
// copy its info into the gathering, register it to get an ID, take part in it under that ID, send
// an update and launch it. Hosting comes first so that the server is never told of a game that
// does not run. A step up to the update that fails closes the hosted game and returns null.
cl_SmartPointer<services::i_LobbySession> cl_QuazalLobby::CreateSession(
    kernel::cl_PropertyHolder* settings, kernel::cl_PropertyHolder* info) {
  int maxPlayers = kDefaultMaxPlayers;
  if (settings) settings->GetValueInt("MaxPlayers", maxPlayers);
  auto gathering = std::make_unique<MatchGame>();
  gathering->minParticipants = 1;
  // The field has 16 bits and a game needs one player: 0 becomes 1 and 100000 becomes 65535.
  gathering->maxParticipants = static_cast<std::uint16_t>(std::clamp(maxPlayers, 1, 0xffff));
  // The `true` marks the session as created here, which later makes ReleaseGathering unregister it
  // instead of leaving it.
  cl_SmartPointer<cl_QuazalLobbySession> session(
      new cl_QuazalLobbySession(this, std::move(gathering), true));

  kernel::cl_PropertyHolder hostSettings;
  if (settings) hostSettings.CopyAllProperties(*settings);
  // The online game is found through the lobby server only, not by local enumeration.
  hostSettings.SetValueInt("NoEnum", 1);
  // The base version is called on purpose: the override would also refresh the gathering, which is
  // done below once the game is hosted.
  if (info) session->cl_DPlayLobbySession::SetSessionInfo(info);
  if (!session->HostSession(hostSettings)) {
    // Nothing is published for a game that is not hosted.
    m_pLastError = session->cl_DPlayLobbySession::GetLastError();
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : hosting failed.");
    session->DropGathering();
    return nullptr;
  }
  // Closes the hosted game again when publishing fails after this point.
  auto fail = [&]() -> cl_SmartPointer<services::i_LobbySession> {
    session->DropGathering();
    session->cl_DPlayLobbySession::Leave();
    return nullptr;
  };
  if (!session->RefreshSessionData()) return fail();

  MatchGame& match = *session->GetGathering();
  kernel::cl_String address;
  services::i_Peer* local = session->GetSession() ? session->GetSession()->GetLocalPeer() : nullptr;
  // The local peer's address is what a joining player connects to; JoinSession hands it on as
  // "SessionURL".
  if (local && local->GetAddress(address)) match.hostUrl = address.GetBuffer();

  wire::t_Call call = m_pBackend ? m_pBackend->Register(match) : nullptr;
  if (!call) {
    m_pLastError = kRegisterFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : Register Gathering failed.");
    return fail();
  }
  // This step waits with the unbounded limit, unlike the ones after it, which use the ordinary
  // call limit.
  std::uint32_t result = Await(call, m_Waits.unbounded);
  // The ID is read only from a successful reply, and the calls below need it. A success whose
  // reply holds no readable ID is reported as a bad argument, since its own result code would say
  // that nothing went wrong.
  if (result != wire::kSuccess || !wire::ReadRegisteredId(call->GetReply(), match.id)) {
    SetErrorFromResult(result == wire::kSuccess ? wire::kBadArgument : result);
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : Register Gathering failed2.");
    return fail();
  }
  call = m_pBackend->Participate(match.id, "");
  if (!call) {
    m_pLastError = kParticipateFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : Participate failed.");
    return fail();
  }
  if ((result = Await(call, m_Waits.call)) != wire::kSuccess) {
    SetErrorFromResult(result);
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : Participate failed2.");
    return fail();
  }
  call = m_pBackend->Update(match);
  if (!call) {
    m_pLastError = kUpdateFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : update gathering failed.");
    return fail();
  }
  if ((result = Await(call, m_Waits.call)) != wire::kSuccess) {
    SetErrorFromResult(result);
    QuazalLobbyLog()->LogError("@network QuazalLobby CreateSession : error");
    return fail();
  }
  call = m_pBackend->Launch(match.id, match.hostUrl);
  if (!call) {
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : Launch Session failed.");
    return fail();
  }
  if (Await(call, m_Waits.call) != wire::kSuccess) {
    m_pLastError = kLaunchFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby Create Session : Launch Session failed2.");
  }
  // From here on RefreshSessionData sends changed info to the server, not just into the gathering.
  session->SetLaunched(true);
  return cl_SmartPointer<services::i_LobbySession>(session);
}

// Sends the gathering as it stands and waits for the answer. RefreshSessionData calls it after
// replacing the session data of a launched game.
bool cl_QuazalLobby::UpdateSession(cl_QuazalLobbySession& session) {
  if (!m_pBackend || !session.GetGathering()) return false;
  std::uint32_t const result = Await(m_pBackend->Update(*session.GetGathering()), m_Waits.call);
  if (result == wire::kSuccess) return true;
  SetErrorFromResult(result);
  QuazalLobbyLog()->LogError("@network QuazalLobby UpdateSession : error");
  return false;
}

// Asks the server to unregister the game. The answer is not waited for, so true means that the
// request was started. The session's gathering is left in place, and the callers reset it
// themselves.
bool cl_QuazalLobby::RemoveSession(cl_QuazalLobbySession& session) {
  if (!m_LoggedIn) {
    m_pLastError = kRemoveNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby RemoveSession : not logged in.");
    return false;
  }
  if (!session.GetGathering()) {
    QuazalLobbyLog()->LogError("@network QuazalLobby RemoveSession : no match.");
    m_pLastError = kEmpty;
    return false;
  }
  if (!m_pBackend || !m_pBackend->Unregister(session.GetGathering()->id)) {
    m_pLastError = kUnregisterFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby RemoveSession : Unregister Session failed.");
    return false;
  }
  return true;
}

// The counterpart of RemoveSession for a game of someone else: only this player's part in it ends,
// and the entry stays on the server. Here too true means that the request was started.
bool cl_QuazalLobby::LeaveSession(cl_QuazalLobbySession& session) {
  if (!m_LoggedIn) {
    m_pLastError = kLeaveNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby LeaveSession : Not Logged in.");
    return false;
  }
  if (!session.GetGathering()) {
    QuazalLobbyLog()->LogError("@network QuazalLobby LeaveSession : No match.");
    m_pLastError = kEmpty;
    return false;
  }
  if (!m_pBackend || !m_pBackend->EndParticipation(session.GetGathering()->id, "")) {
    m_pLastError = kEndParticipationFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby LeaveSession : End Participation failed.");
    return false;
  }
  return true;
}

// Finds games in one of two ways. Synchronously it searches on the calling thread and returns true
// with the finds. Otherwise it is meant to be called again and again: the first call starts the
// worker and returns false, calls during the search return false, and the first one after it takes
// the results and returns true. The call after that starts a new search.
bool cl_QuazalLobby::QuerySessions(kernel::cl_PropertyHolder* settings,
                                   std::vector<cl_SmartPointer<services::i_LobbySession>>& out,
                                   bool synchronous) {
  if (!m_LoggedIn) {
    m_pLastError = kQueryNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby Query Sessions : not logged in.");
    return false;
  }
  if (synchronous) {
    m_spQuerySettings = settings;
    Enumerate();
    TakeFound(out);
    // Enumerate has set the flag on this path too; left standing, the next asynchronous call would
    // take an emptied list for a fresh result.
    m_ResultsReady.store(false, std::memory_order_release);
    return true;
  }
  if (AreResultsReady()) {
    TakeFound(out);
    m_ResultsReady.store(false, std::memory_order_release);
    m_spQuerySettings = nullptr;
    return true;
  }
  if (IsQueryRunning()) return false;
  m_spQuerySettings = settings;
  // The worker of the previous search has done its work but its object is still held; it is
  // removed before a new one takes its place.
  StopWorker();
  // Set before the thread starts: a quick worker could otherwise clear the flag first, and setting
  // it afterwards would leave it true with no search running.
  m_QueryRunning.store(true, std::memory_order_release);
  m_pWorker = new cl_QuazalLobbyWorkerThread(*this, cl_QuazalLobbyWorkerThread::EN_MODE_ENUMERATE);
  if (!m_pWorker->Create(false, 0)) {
    QuazalLobbyLog()->LogError("@network QuazalLobby Query Sessions : the worker could not start");
    delete m_pWorker;
    m_pWorker = nullptr;
    // No worker will clear the flag now, and later calls would go on waiting for a search that
    // does not exist.
    m_QueryRunning.store(false, std::memory_order_release);
    return false;
  }
  m_pWorker->SetPriority(kernel::i_Thread::EN_PRIORITY_NORMAL);
  return false;
}

// Does the search itself, on the worker thread or, for a synchronous query, on the caller's. It
// waits for the server without holding the lock. A search that was not answered in time or failed
// yields an empty list, which is still announced as ready.
void cl_QuazalLobby::Enumerate() {
  std::vector<wire::st_Gathering> found;
  wire::t_Call call =
      m_pBackend ? m_pBackend->FindByType(MatchGame::ms_TypeName, 0, wire::kMaxFindCount) : nullptr;
  // The worker never touches the last error: the game thread sets it as it takes the results.
  if (!call) {
    // Left as a flag for TakeFound, which turns it into m_pLastError.
    m_EnumerateFailed.store(true, std::memory_order_release);
  } else if (m_pBackend->Wait(call, m_Waits.query) == wire::en_CallState::SUCCESS) {
    if (!wire::ReadGatheringList(call->GetReply(), found))
      QuazalLobbyLog()->LogError(
          "@network QuazalLobby Query Sessions : the server's answer is damaged.");
  }
  {
    // The lock is held only while the results are handed over.
    kernel::cl_SingleLock lock(m_pLock, true);
    m_FoundGatherings.clear();
    for (auto& gathering : found)
      if (MatchGame::IsKindOf(gathering.type.c_str()))
        m_FoundGatherings.push_back(std::move(gathering));
  }
  // Ready is raised before running falls, so once the finds are stored there is no moment in which
  // both flags are down and a caller would see neither a search nor a result.
  m_ResultsReady.store(true, std::memory_order_release);
  m_QueryRunning.store(false, std::memory_order_release);
}

// Turns the gatherings that Enumerate stored into lobby sessions and appends them to `out`. It
// runs on the thread that called QuerySessions.
void cl_QuazalLobby::TakeFound(std::vector<cl_SmartPointer<services::i_LobbySession>>& out) {
  // exchange clears the flag as it reads it, so a failed search is reported once.
  if (m_EnumerateFailed.exchange(false, std::memory_order_acq_rel)) m_pLastError = kEnumerateFailed;
  std::vector<wire::st_Gathering> gatherings;
  {
    // Swapping keeps the lock short and empties the shared list; the sessions are then built
    // without holding up the worker.
    kernel::cl_SingleLock lock(m_pLock, true);
    gatherings.swap(m_FoundGatherings);
  }
  for (auto& gathering : gatherings) {
    auto match = std::make_unique<MatchGame>();
    // Only the base part is assigned, which is the part that came from the server.
    static_cast<wire::st_Gathering&>(*match) = std::move(gathering);
    int const maxParticipants = match->maxParticipants;
    // Copied, because `match` and its data move into the session before the bytes are read.
    std::vector<std::uint8_t> const data = match->sessionData;
    cl_SmartPointer<cl_QuazalLobbySession> session(
        new cl_QuazalLobbySession(this, std::move(match), false));
    session->SetState(services::i_LobbySession::EN_FOUND);
    if (!data.empty()) {
      // The host's info is outside bytes: read whole by the bounded reader, or not at all, and
      // only ever used as plain values.
      services::cl_MemStream stream(data.data(), static_cast<int>(data.size()));
      if (!cl_NetworkHelper::ReadPropertyStream(stream, *session))
        QuazalLobbyLog()->LogWarning(
            "@network QuazalLobby Query Sessions : a session's info is damaged.");
    }
    // Set after the host's info, so the participant limit from the gathering replaces a property
    // "MP" which that info may contain.
    session->SetValueInt("MP", maxParticipants);
    out.push_back(cl_SmartPointer<services::i_LobbySession>(session));
  }
}

// Joins in two stages: first the server is told that this player takes part, then the network
// session connects to the host. If the second stage fails the first is undone, so that the server
// does not count a player who never arrived.
bool cl_QuazalLobby::JoinSession(kernel::cl_PropertyHolder* settings,
                                 services::i_LobbySession* session) {
  if (!m_LoggedIn) {
    m_pLastError = kJoinNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinSession : not logged in.");
    return false;
  }
  // The interface pointer may be null or come from another kind of lobby; either way no gathering
  // could be reached through it, and the join ends here.
  auto* online = yarvo::DynamicCast<cl_QuazalLobbySession>(session);
  if (!online) {
    m_pLastError = kJoinWrongType;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinSession : wrong session type.");
    return false;
  }
  MatchGame* match = online->GetGathering();
  if (!match) {
    m_pLastError = kJoinNoMatch;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinSession : has no match.");
    return false;
  }
  wire::t_Call call = m_pBackend ? m_pBackend->Participate(match->id, "") : nullptr;
  if (!call) {
    m_pLastError = kJoinParticipate;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinSession : participate failed.");
    return false;
  }
  std::uint32_t const result = Await(call, m_Waits.call);
  if (result != wire::kSuccess) {
    SetErrorFromResult(result);
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinSession : participate failed2.");
    return false;
  }
  // The network connects to the host's address text as to a session store.
  kernel::cl_PropertyHolder joinInfo;
  if (settings) joinInfo.CopyAllProperties(*settings);
  // Set after the caller's settings are copied, so the address from the gathering replaces a
  // "SessionURL" they may hold.
  joinInfo.SetValueString("SessionURL", match->hostUrl.c_str());
  // The base version again: the override would go on to refresh the gathering, which belongs to
  // the host. The join itself then needs no settings of its own and gets null.
  online->cl_DPlayLobbySession::SetSessionInfo(&joinInfo);
  if (!online->JoinSession(nullptr)) {
    m_pBackend->EndParticipation(match->id, "");
    m_pLastError = kQuazalLobbyJoinFailed;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinSession : Join Session failed.");
    return false;
  }
  return true;
}

// ---- chat channels

void cl_QuazalLobby::cl_MessageReveiver::DeliveryNotification(char const* kind,
                                                              std::string const& sender,
                                                              std::string const& text) {
  // Notifications of other kinds are ignored, as are those that come before JoinMessageChannel has
  // set the lobby.
  if (!m_pLobby || !kind || std::strcmp(kind, kTextMessage) != 0) return;
  m_pLobby->AddChatLine(sender, text);
}

// Adds one line to the unread list, in the form "name : text". Both parts are cleaned separately,
// since a player's name comes from outside just as the text does.
void cl_QuazalLobby::AddChatLine(std::string const& sender, std::string const& text) {
  // The name is the login the server knows the sender by, never one the text claims.
  std::string const line = PlainChatText(sender) + " : " + PlainChatText(text);
  // At the limit the oldest line makes room for the new one, and the loss is counted.
  if (m_ChatMessages.size() >= kMaxChatLines) {
    m_ChatMessages.erase(m_ChatMessages.begin());
    ++m_DroppedChatLines;
  }
  services::st_ChatMessage message;
  message.m_Text = line.c_str();
  // The size includes the closing zero byte: "Ann : hi" has 8 characters and gives 9.
  message.m_Size = static_cast<int>(line.size()) + 1;
  m_ChatMessages.push_back(std::move(message));
}

std::uint64_t cl_QuazalLobby::GetDroppedChatLines() const {
  // Adds up both places where lines can be lost, this list and the connection's own queue.
  return m_DroppedChatLines + (m_pBackend ? m_pBackend->GetDroppedNotifications() : 0);
}

// Moves waiting lines from the connection into the list and returns the list itself, not a copy.
// The caller empties it; lines that are left there come back with the next call and count towards
// the limit.
std::vector<services::st_ChatMessage>& cl_QuazalLobby::GetChatMessages() {
  if (!m_pBackend) return m_ChatMessages;
  // The lines are taken from the connection here, on the thread that reads and clears the list,
  // so the receiver never runs beside it.
  std::uint64_t const dropped = GetDroppedChatLines();
  std::vector<wire::st_Notification> const lines = m_pBackend->TakeNotifications();
  // Without a registered receiver a line has nobody to go to.
  if (m_MessagingClient)
    for (auto const& line : lines)
      m_MessageReceiver.DeliveryNotification(kTextMessage, line.sender, line.text);
  if (std::uint64_t const now = GetDroppedChatLines(); now != dropped)
    QuazalLobbyLog()->LogWarning(
        "@network QuazalLobby GetChatMessages : %llu older unread lines dropped",
        static_cast<unsigned long long>(now - dropped));
  return m_ChatMessages;
}

// Enters the chat channel of the given name, or the default one when none is set. It searches the
// server's channels by description, takes part in the first that fits and registers a new one if
// there is none. Success shows in m_Channel, which SendNetMessage needs to be other than 0.
void cl_QuazalLobby::JoinMessageChannel(kernel::cl_PropertyHolder* settings) {
  if (!m_LoggedIn) {
    m_pLastError = kRemoveNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinMessageChannel : not logged in");
    return;
  }
  m_MessagingClient = false;
  char const* const setting = settings ? settings->GetValueString("Channel") : nullptr;
  std::string const name = setting && *setting ? setting : kDefaultChannel;
  m_MessageReceiver.SetLobby(this);
  m_MessagingClient = true;
  // Cleared before the search, so that after a failed one SendNetMessage refuses to send instead
  // of writing to the former channel.
  m_Channel = 0;

  wire::t_Call call =
      m_pBackend ? m_pBackend->FindByType(kChannelType, 0, wire::kMaxFindCount) : nullptr;
  if (!call) return;
  std::vector<wire::st_Gathering> found;
  if (m_pBackend->Wait(call, m_Waits.query) != wire::en_CallState::SUCCESS ||
      !wire::ReadGatheringList(call->GetReply(), found)) {
    // Only a search that answered tells that the channel is not there: registering one after a
    // failed search would split the channel's players over two of one name.
    QuazalLobbyLog()->LogError(
        "@network QuazalLobby JoinMessageChannel : the channel search failed");
    return;
  }
  for (auto const& channel : found) {
    if (channel.description != name) continue;
    call = m_pBackend->Participate(channel.id, "");
    // A call still running when the wait ends counts as joined; only a definite failure leaves the
    // channel at 0.
    if (call && m_pBackend->Wait(call, m_Waits.call) != wire::en_CallState::FAILURE)
      m_Channel = channel.id;
    // The search ends with the first channel of that name even if joining failed, so no second one
    // is registered beside it.
    return;
  }
  // Nobody offers it yet: registered for a later join to find.
  wire::st_Gathering channel;
  channel.type = kChannelType;
  channel.minParticipants = 0;
  // The largest value of the 16-bit field, so the channel has the widest limit that can be stated.
  channel.maxParticipants = 0xffff;
  channel.description = name;
  channel.flags |= 1;
  call = m_pBackend->Register(channel);
  if (call) m_pBackend->Wait(call, m_Waits.call);
}

// Sends the message's bytes as a chat line to the channel that was joined. True means that the
// request was started, not that the line arrived.
bool cl_QuazalLobby::SendNetMessage(services::cl_MemStream& message, int) {
  if (!m_LoggedIn) {
    m_pLastError = kRemoveNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby Send Net Message : not logged in.");
    return false;
  }
  if (!m_MessagingClient || m_Channel == 0 || !m_pBackend) return false;
  unsigned char const* const data = message.GetData();
  int const size = message.GetSize();
  std::string text;
  // The text ends at the first zero byte or at the end of the data: a buffer of "hi", a zero and
  // further bytes sends "hi".
  if (data && size > 0) text.assign(data, std::find(data, data + size, 0));
  // Too long a text is refused whole rather than cut, so the sender can tell that nothing went
  // out.
  if (text.size() > wire::kMaxChatText) {
    QuazalLobbyLog()->LogError("@network QuazalLobby Send Net Message : the text is over %d bytes.",
                               static_cast<int>(wire::kMaxChatText));
    return false;
  }
  // Not waited for: the line comes back as a pushed line like everybody's.
  return m_pBackend->Deliver(m_Channel, text) != nullptr;
}

// Appends the names of the channel's players to `players` without clearing it first. Without a
// channel login, or when the server does not answer in time, nothing is added and the result is
// still true; false means not logged in.
bool cl_QuazalLobby::GetChannelPlayers(std::vector<kernel::cl_String>& players) {
  if (!m_LoggedIn) {
    m_pLastError = kRemoveNotLoggedIn;
    QuazalLobbyLog()->LogError("@network QuazalLobby JoinMessageChannel : not logged in");
    return false;
  }
  if (!m_MessagingClient) return true;
  wire::t_Call call = m_pBackend ? m_pBackend->Participants(m_Channel) : nullptr;
  std::vector<std::string> names;
  if (call && m_pBackend->Wait(call, m_Waits.query) == wire::en_CallState::SUCCESS &&
      wire::ReadTextList(call->GetReply(), names)) {
    // Names are made plain like chat lines, since they are shown in the same way and come from
    // other players.
    for (auto const& name : names)
      if (!name.empty()) players.emplace_back(PlainChatText(name).c_str());
  }
  return true;
}

void cl_QuazalLobby::LeaveMessageChannel() {
  // Not waited for; the channel's ID stays.
  if (m_Channel != 0 && m_pBackend) m_pBackend->EndParticipation(m_Channel, "");
  // This alone stops sending, taking in lines and listing players, even though m_Channel keeps its
  // value.
  m_MessagingClient = false;
}

cl_PingList* cl_QuazalLobby::GetPingList() {
  // Made on first use, because creating the list starts its worker thread; a lobby whose games are
  // never pinged does without it.
  if (!m_spPingList) m_spPingList = new cl_PingList();
  return m_spPingList;
}

// Ends and deletes the search worker. It does nothing when there is none, so it can be called from
// every path that takes the lobby or its connection down.
void cl_QuazalLobby::StopWorker() {
  if (!m_pWorker) return;
  // The thread has to be stopped before its object is deleted, since it runs on that object.
  m_pWorker->Stop();
  delete m_pWorker;
  m_pWorker = nullptr;
}

}  // namespace yarvo::network
