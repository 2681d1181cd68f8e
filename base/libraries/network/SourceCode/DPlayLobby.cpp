/*
 * Puts a lobby in front of the network node "\Network", to host, join and search for games. A
 * lobby session wraps one network session; Attach links the two and routes peer events through a
 * forwarder to the handler set by the game. A search is polled: one QuerySessions call starts a
 * worker that gathers raw answers in Enumerate, and a later call turns them into lobby sessions.
 * m_pLock guards the answers and the found list, while two atomic flags tell whether a query is
 * running or has results.
 */
#include "network/DPlayLobby.h"

#include "AppGuid.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "kernel/SyncObjects.h"
#include "network/DPlaySessionStore.h"
#include "services/Log.h"

namespace yarvo::network {

YARVO_IMPLEMENT_CLASS(cl_DPlayLobbySession, services::i_LobbySession, 0)
YARVO_IMPLEMENT_CLASS(cl_DPlayLobby, services::i_Lobby, 0)

namespace {

// Static storage keeps these texts valid for as long as m_pLastError refers to one.
constexpr char kHostFailed[] = "@L_NETWORK_ERROR_DPLAY1@TSession Erzeugung fehlgeschlagen.";
constexpr char kNoJoinInfo[] =
    "@L_NETWORK_ERROR_DPLAY2@TSession joinen fehlgeschlagen. No Join Info.";
constexpr char kJoinFailed[] = "@L_NETWORK_ERROR_DPLAY3@TSession joinen fehlgeschlagen.";
constexpr char kNoLoginName[] = "@L_NETWORK_ERROR_DPLAY4@TFalsche Parameter";
constexpr char kWrongSession[] = "@L_NETWORK_ERROR_DPLAY6@TFalscher Parameter";
constexpr char kNoSessionInfo[] =
    "@L_NETWORK_ERROR_DPLAY7@TSitzung hat keine korrekte Information.";
constexpr char kNotLoggedIn[] = "@L_NETWORK_ERROR_QUAZAL3_+0";

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

// Looked up afresh for each operation, so no pointer to the node is kept between calls. Callers
// must expect null.
services::i_Network* FindNetwork() {
  kernel::cl_CoreNode* node = kernel::cl_Core::GetInstance()->FindNode("\\Network");
  return yarvo::DynamicCast<services::i_Network>(node);
}

// A fresh copy of `source`, empty for none.
cl_SmartPointer<kernel::cl_PropertyHolder> CopyOf(kernel::cl_PropertyHolder* source) {
  cl_SmartPointer<kernel::cl_PropertyHolder> copy(new kernel::cl_PropertyHolder());
  if (source) copy->CopyAllProperties(*source);
  return copy;
}

}  // namespace

// ---- event forwarding

class cl_LobbyEventForwarder : public cl_RootRef {
 public:
  explicit cl_LobbyEventForwarder(cl_DPlayLobbySession& owner) : m_pOwner(&owner) {}
  char const* NameOfClass() const override { return "cl_LobbyEventForwarder"; }

  // The cast relies on Attach, which registers this function together with a forwarder as its
  // receiver. Without an owner the event counts as not handled.
  static bool OnPeerEvent(cl_RootRef& receiver, int event, services::i_Peer& peer) {
    cl_DPlayLobbySession* owner = static_cast<cl_LobbyEventForwarder&>(receiver).m_pOwner;
    return owner && owner->OnPeerEvent(event, peer);
  }

  cl_DPlayLobbySession* m_pOwner;  // cleared when the lobby session goes
};

// ---- cl_DPlayLobbySession

cl_DPlayLobbySession::cl_DPlayLobbySession() : cl_DPlayLobbySession(nullptr) {}

cl_DPlayLobbySession::cl_DPlayLobbySession(cl_DPlayLobby* lobby) : m_pLobby(lobby) {}

cl_DPlayLobbySession::~cl_DPlayLobbySession() {
  // The network session may still have the forwarder registered; with the pointer cleared, a late
  // event is turned away instead of reaching a destroyed object.
  if (m_spForwarder) m_spForwarder->m_pOwner = nullptr;
}

bool cl_DPlayLobbySession::StartGame() {
  if (Reserved4() != Reserved3()) return false;
  m_Started = true;
  return true;
}

bool cl_DPlayLobbySession::SetSessionInfo(kernel::cl_PropertyHolder* info) {
  // Null gives an empty holder, not a null pointer, so the session then counts as having
  // information when it is joined.
  m_spSessionInfo = CopyOf(info);
  if (m_spSession) m_spSession->SetSessionInfo(m_spSessionInfo);
  return true;
}

// Closes the whole network, not just this session. With the store gone, GetPing returns 0 from
// here on.
bool cl_DPlayLobbySession::Leave() {
  m_spSessionStore = nullptr;
  m_State = EN_LEFT;
  if (services::i_Network* network = FindNetwork()) network->Close();
  return true;
}

// Both parts are needed: OnPeerEvent returns false while either the receiver or the handler is
// missing.
bool cl_DPlayLobbySession::SetEventHandler(cl_RootRef* receiver, services::tf_PeerEvent handler) {
  m_spEventReceiver = receiver;
  m_EventHandler = handler;
  return true;
}

// The copy reaches the network session in Attach, so it has to be set before that to be passed on.
bool cl_DPlayLobbySession::SetLocalPlayerInfo(kernel::cl_PropertyHolder* info) {
  m_spLocalPlayerInfo = CopyOf(info);
  return true;
}

int cl_DPlayLobbySession::GetPing() {
  return m_spSessionStore ? m_spSessionStore->GetValueInt("Ping") : 0;
}

void cl_DPlayLobbySession::SetSessionStore(cl_DPlaySessionStore* store) {
  m_spSessionStore = store;
}

bool cl_DPlayLobbySession::HostSession(kernel::cl_PropertyHolder& settings) {
  services::i_Network* network = FindNetwork();
  // Host takes the information by reference, so an empty holder stands in when none was set.
  if (!m_spSessionInfo) m_spSessionInfo = new kernel::cl_PropertyHolder();
  services::i_Session* session = network ? network->Host(settings, *m_spSessionInfo) : nullptr;
  if (!session) {
    if (!network) Log()->LogError("@network DPlayLobby : no network \"\\Network\" to host with");
    m_pLastError = kHostFailed;
    return false;
  }
  Attach(*session, EN_HOSTED);
  return true;
}

bool cl_DPlayLobbySession::JoinSession(kernel::cl_PropertyHolder* settings) {
  platform::peernet::t_Guid guid{};
  // The identifier is stored as a blob whichever form the settings used. If it cannot be read, the
  // session information stays as it was.
  if (settings && m_spSessionInfo && ReadAppGuid(*settings, guid))
    m_spSessionInfo->SetValueBLOB("AppGUID", guid.data(), static_cast<int>(guid.size()));
  // A session found by a search is joined with the store its answer produced; the session
  // information serves only when there is no store.
  kernel::cl_PropertyHolder* joinInfo =
      m_spSessionStore ? static_cast<kernel::cl_PropertyHolder*>(m_spSessionStore)
                       : static_cast<kernel::cl_PropertyHolder*>(m_spSessionInfo);
  if (!joinInfo) {
    m_pLastError = kNoJoinInfo;
    return false;
  }
  services::i_Network* network = FindNetwork();
  services::i_Session* session = network ? network->Connect(*joinInfo) : nullptr;
  if (!session) {
    if (!network) Log()->LogError("@network DPlayLobby : no network \"\\Network\" to join with");
    m_pLastError = kJoinFailed;
    return false;
  }
  Attach(*session, EN_JOINED);
  return true;
}

// Common end of hosting and joining. Session and state are set before the handler is registered,
// so that an event finds them in place. The forwarder is made once and reused if the lobby session
// is attached again.
void cl_DPlayLobbySession::Attach(services::i_Session& session, int state) {
  m_spSession = &session;
  m_State = state;
  if (!m_spForwarder) m_spForwarder = new cl_LobbyEventForwarder(*this);
  session.SetPeerEventHandler(m_spForwarder, &cl_LobbyEventForwarder::OnPeerEvent);
  if (m_spLocalPlayerInfo) session.SetLocalPeerInfo(m_spLocalPlayerInfo);
}

bool cl_DPlayLobbySession::OnPeerEvent(int event, services::i_Peer& peer) {
  if (!m_EventHandler || !m_spEventReceiver) return false;
  // The handler may let this lobby session go: it lives until the call returns.
  cl_SmartPointer<cl_DPlayLobbySession> self(GetRefCnt() > 0 ? this : nullptr);
  // The handler may also call SetEventHandler, which replaces m_spEventReceiver; this reference
  // keeps the receiver alive until the call is over.
  cl_SmartPointer<cl_RootRef> receiver(m_spEventReceiver);
  m_EventHandler(*receiver, event, peer);
  return true;
}

// ---- cl_DPlayLobby

cl_DPlayLobby::cl_DPlayLobby()
    : m_pLock(kernel::cl_KernelObjectsFactory::CreateCriticalSection()) {}

cl_DPlayLobby::~cl_DPlayLobby() {
  // The worker uses the lock and the query members, so it has to be gone before the lock is
  // destroyed.
  StopWorker();
  kernel::cl_KernelObjectsFactory::DestroyCriticalSection(m_pLock);
}

bool cl_DPlayLobby::CreateAccount(char const*, char const*, kernel::cl_PropertyHolder*) {
  return true;
}

bool cl_DPlayLobby::Login(char const* name, char const*) {
  // Nobody to log in to: the name is only kept for the games this player hosts or joins.
  if (name && *name) {
    m_UserName = name;
  } else {
    // A null or empty name leaves an earlier one in place.
    m_pLastError = kNoLoginName;
  }
  return false;
}

// A kept name is what counts as being logged in, so a second Logout in a row fails.
bool cl_DPlayLobby::Logout() {
  if (m_UserName.IsEmpty()) {
    m_pLastError = kNotLoggedIn;
    return false;
  }
  m_UserName.Empty();
  return true;
}

cl_SmartPointer<services::i_LobbySession> cl_DPlayLobby::CreateSession(
    kernel::cl_PropertyHolder* settings, kernel::cl_PropertyHolder* info) {
  cl_SmartPointer<cl_DPlayLobbySession> session(new cl_DPlayLobbySession(this));
  // Must come before HostSession, which passes the information on to the network.
  if (info) session->SetSessionInfo(info);
  kernel::cl_PropertyHolder none;
  session->HostSession(settings ? *settings : none);
  // The session is returned even if hosting failed; the reason is then in its last error.
  return cl_SmartPointer<services::i_LobbySession>(session);
}

// Returns true when a search is finished and its sessions were appended to `out`. An asynchronous
// search takes several calls: the first starts it and returns false, further ones return false
// while it runs, and the one that finds the results ready returns true and resets the state for a
// new search.
bool cl_DPlayLobby::QuerySessions(kernel::cl_PropertyHolder* settings,
                                  std::vector<cl_SmartPointer<services::i_LobbySession>>& out,
                                  bool synchronous) {
  services::i_Network* network = FindNetwork();
  if (synchronous) {
    KeepQuerySettings(settings);
    std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> stores;
    kernel::cl_PropertyHolder broadcast;
    // Without a network the stores stay empty: the found list is cleared and the search ends as a
    // success with no sessions.
    if (network) network->EnumHosts(broadcast, stores);
    KeepFound(stores);
    AppendFound(out);
    m_ResultsReady.store(false, std::memory_order_release);
    m_QueryRunning.store(false, std::memory_order_release);
    m_spQuerySettings = nullptr;
    return true;
  }

  if (AreResultsReady()) {
    // The worker is done with the answers; the stores and lobby sessions are core objects and
    // are made here, on the game thread.
    std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> stores;
    {
      // Enumerate sets its flags while holding the lock, so this also waits for it to leave. The
      // block ends before KeepFound, which takes the same lock.
      kernel::cl_SingleLock lock(m_pLock, true);
      cl_DPlayNetwork::AddSessionStores(m_QueryRequest, m_QueryAnswers, stores);
      m_QueryAnswers.clear();
    }
    // Null here means that EnumHosts was asked directly and the found list was filled on the
    // earlier call; passing the empty stores would wipe it.
    if (m_spQueryNetwork) KeepFound(stores);
    AppendFound(out);
    m_spQueryNetwork = nullptr;
    m_spQuerySettings = nullptr;
    m_ResultsReady.store(false, std::memory_order_release);
    return true;
  }
  if (IsQueryRunning()) return false;

  KeepQuerySettings(settings);
  if (!network) {
    Log()->LogError("@network DPlayLobby : no network \"\\Network\" to query with");
    return false;
  }
  network->Init(0);
  // A finished query leaves its thread object behind; it is removed before m_pWorker is set again.
  StopWorker();
  // The query broadcasts on the local network with the network's defaults; the settings given
  // are kept but not asked.
  kernel::cl_PropertyHolder broadcast;
  m_spQueryNetwork = yarvo::DynamicCast<cl_DPlayNetwork>(static_cast<cl_Root*>(network));
  if (!m_spQueryNetwork) {
    // Another network has no wait of its own to hand to a worker: it is asked here, and its
    // results are taken on the next call.
    std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> stores;
    network->EnumHosts(broadcast, stores);
    KeepFound(stores);
    m_QueryAnswers.clear();
    m_ResultsReady.store(true, std::memory_order_release);
    return false;
  }
  // Prepared before the thread starts, so that the worker only has to read it.
  m_QueryRequest = m_spQueryNetwork->MakeEnumRequest(broadcast);
  // Set before the thread starts: a quick worker could otherwise clear the flag first, and setting
  // it afterwards would make later queries look as if they were still running.
  m_QueryRunning.store(true, std::memory_order_release);
  m_pWorker =
      new cl_DPlaySessionWorkerThread(*this, cl_DPlaySessionWorkerThread::EN_MODE_ENUMERATE);
  if (!m_pWorker->Create(false, 0)) {
    Log()->LogError("@network DPlayLobby : the query's worker could not start");
    // Everything is taken back, so that the next call can try again instead of waiting for a
    // worker that never ran.
    delete m_pWorker;
    m_pWorker = nullptr;
    m_spQueryNetwork = nullptr;
    m_QueryRunning.store(false, std::memory_order_release);
    return false;
  }
  m_pWorker->SetPriority(kernel::i_Thread::EN_PRIORITY_NORMAL);
  return false;
}

bool cl_DPlayLobby::JoinSession(kernel::cl_PropertyHolder* settings,
                                services::i_LobbySession* session) {
  auto* lobbySession = yarvo::DynamicCast<cl_DPlayLobbySession>(session);
  if (!lobbySession) {
    m_pLastError = kWrongSession;
    return false;
  }
  // Only a session that was never given any information fails here; an empty holder passes.
  if (!lobbySession->GetSessionInfo()) {
    m_pLastError = kNoSessionInfo;
    return false;
  }
  if (!lobbySession->JoinSession(settings)) {
    m_pLastError = lobbySession->GetLastError();
    return false;
  }
  // Taken after the join, so the lock is not held while connecting. The search results have served
  // their purpose and are dropped, along with the ready flag.
  kernel::cl_SingleLock lock(m_pLock, true);
  m_FoundSessions.clear();
  m_ResultsReady.store(false, std::memory_order_release);
  return true;
}

// Stops the thread before deleting its object. Clearing the pointer makes a repeated call
// harmless.
void cl_DPlayLobby::StopWorker() {
  if (!m_pWorker) return;
  m_pWorker->Stop();
  delete m_pWorker;
  m_pWorker = nullptr;
}

void cl_DPlayLobby::Enumerate() {
  // Held during the whole wait for answers, so anything else that takes the lock blocks until the
  // search ends. The asynchronous path of QuerySessions looks at the flags first and so returns at
  // once while a query is running.
  kernel::cl_SingleLock lock(m_pLock, true);
  m_ResultsReady.store(false, std::memory_order_release);
  m_QueryAnswers.clear();
  if (m_spQueryNetwork) m_spQueryNetwork->FindHosts(m_QueryRequest, m_QueryAnswers);
  // Ready goes up before running goes down. The other way round, a poll in between would see
  // neither and start a second search over the unread answers.
  m_ResultsReady.store(true, std::memory_order_release);
  m_QueryRunning.store(false, std::memory_order_release);
}

void cl_DPlayLobby::KeepQuerySettings(kernel::cl_PropertyHolder* settings) {
  // CopyOf would turn null into an empty holder; here null is kept as null.
  m_spQuerySettings = settings ? CopyOf(settings) : nullptr;
}

// Replaces the found list with one lobby session for each usable store. An entry of another class
// is logged and skipped, and the rest are still taken.
void cl_DPlayLobby::KeepFound(
    std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>> const& stores) {
  kernel::cl_SingleLock lock(m_pLock, true);
  m_FoundSessions.clear();
  for (auto const& entry : stores) {
    auto* store = yarvo::DynamicCast<cl_DPlaySessionStore>(static_cast<cl_Root*>(entry));
    if (!store) {
      Log()->LogError("@network Session Info incorrect");
      continue;
    }
    cl_SmartPointer<cl_DPlayLobbySession> found(new cl_DPlayLobbySession(this));
    found->SetState(services::i_LobbySession::EN_FOUND);
    // Answers come from anyone on the network: their keys are only ever read as values.
    found->SetSessionInfo(store);
    // The store itself is kept beside the copied information, because GetPing and JoinSession read
    // from it.
    found->SetSessionStore(store);
    found->CopyAllProperties(*store);
    m_FoundSessions.push_back(found);
  }
}

// Adds to whatever `out` already holds. The lobby keeps its own references until the next search
// or a successful join clears the list.
void cl_DPlayLobby::AppendFound(std::vector<cl_SmartPointer<services::i_LobbySession>>& out) {
  kernel::cl_SingleLock lock(m_pLock, true);
  for (auto const& found : m_FoundSessions)
    out.push_back(cl_SmartPointer<services::i_LobbySession>(found));
}

}  // namespace yarvo::network
