#include "netsession/PeernetNetwork.h"

#include "kernel/ClassRegistrar.h"
#include "kernel/Property.h"
#include "services/Log.h"

namespace yarvo::netsession {

namespace peernet = platform::peernet;

YARVO_IMPLEMENT_CLASS(cl_PeernetNetwork, services::i_Network, 0)

namespace {

services::cl_LogSystem* Log() { return services::cl_LogSystem::GetInstance(); }

// "LocalPort": 0 and a missing value give the default; a negative one asks for any free port.
int LocalPort(kernel::cl_PropertyHolder& settings, int fallback) {
  int port = 0;
  if (!settings.GetValueInt("LocalPort", port) || port == 0) return fallback;
  return port < 0 ? 0 : port;
}

bool ReadAppGuid(kernel::cl_PropertyHolder& settings, peernet::t_Guid& guid) {
  auto* blob = yarvo::DynamicCast<kernel::cl_BlobProperty>(settings.GetProperty("AppGUID"));
  if (!blob || blob->GetDataSize() != static_cast<int>(guid.size())) return false;
  std::copy(blob->GetData(), blob->GetData() + guid.size(), guid.begin());
  return true;
}

}  // namespace

cl_PeernetNetwork::cl_PeernetNetwork() : m_pNet(peernet::CreateEnet()) {}

cl_PeernetNetwork::cl_PeernetNetwork(std::unique_ptr<peernet::i_Peernet> net)
    : m_pNet(std::move(net)) {}

cl_PeernetNetwork::~cl_PeernetNetwork() { Close(); }

bool cl_PeernetNetwork::Init(int) { return m_pNet != nullptr; }

void cl_PeernetNetwork::Close() {
  // The session holds its handlers' receivers, and a receiver may hold the last reference to
  // this network: the session is let go of last, when nothing of this object is touched any more.
  cl_SmartPointer<cl_PeernetSession> session(m_spSession);
  m_spSession = nullptr;
  if (session) session->Detach();
  if (m_pNet) m_pNet->Close();
  session = nullptr;  // may delete this network
}

services::i_Session* cl_PeernetNetwork::Host(kernel::cl_PropertyHolder& settings,
                                             kernel::cl_PropertyHolder& sessionInfo) {
  if (!m_pNet) {
    Log()->LogError("@network #E cl_PeernetNetwork : Hosting session failed (no transport)");
    return nullptr;
  }
  Close();
  peernet::st_HostSettings host;
  int maxPlayers = 0;
  if (settings.GetValueInt("MaxPlayers", maxPlayers)) host.maxPlayers = maxPlayers;
  host.port = LocalPort(settings, peernet::kDefaultHostPort);
  host.noEnum = settings.GetValueInt("NoEnum") != 0;
  host.buildCheck = cl_ClassRegistrar::GetClassTableHash();
  // How many joiners one address may bring: at once, and in a minute.
  int perAddress = 0;
  if (settings.GetValueInt("PlayersPerAddress", perAddress) && perAddress > 0)
    host.playersPerAddress = perAddress;
  if (settings.GetValueInt("JoinsPerAddressPerMinute", perAddress) && perAddress > 0)
    host.joinsPerAddressPerMinute = perAddress;
  if (!ReadAppGuid(settings, host.appGuid))
    Log()->LogError(
        "@network #E cl_PeernetNetwork : Host session, no App GUID specified. "
        "(BlobProperty: 'AppGUID')");
  if (!m_pNet->Host(host)) {
    Log()->LogError("@network #E cl_PeernetNetwork : Hosting session failed");
    return nullptr;
  }
  m_spSession = new cl_PeernetSession(m_pNet.get());
  m_spSession->SetSessionInfo(&sessionInfo);
  Pump();
  Log()->LogInfo("@network HostULRA:%s", GetHostAddressText().GetBuffer());
  return m_spSession;
}

services::i_Session* cl_PeernetNetwork::Connect(kernel::cl_PropertyHolder& storeOrSettings) {
  if (!m_pNet) return nullptr;
  Close();
  peernet::st_ConnectSettings join;
  kernel::cl_String url;
  if (!storeOrSettings.GetValueString("SessionURL", url) || !url.GetBuffer() ||
      !peernet::ParseAddressText(url.GetBuffer(), join.hostAddress, join.hostPort)) {
    Log()->LogError("@network Build from URLA failed");
    return nullptr;
  }
  join.localPort = LocalPort(storeOrSettings, peernet::kDefaultClientPort);
  // A machine of several addresses may join from a chosen one.
  kernel::cl_String local;
  if (storeOrSettings.GetValueString("LocalAddress", local) && local.GetBuffer())
    join.localAddress = local.GetBuffer();
  ReadAppGuid(storeOrSettings, join.appGuid);
  join.buildCheck = cl_ClassRegistrar::GetClassTableHash();
  m_LeaveReason.clear();
  if (!m_pNet->Connect(join)) return nullptr;
  peernet::en_ConnectResult result = m_pNet->WaitForConnect();
  if (result != peernet::en_ConnectResult::OK) {
    m_LeaveReason = peernet::ConnectResultText(result);
    if (result == peernet::en_ConnectResult::WRONG_BUILD) {
      Log()->LogError("@network MSG Connection failed: the host runs another build of the game");
    } else {
      Log()->LogError("@network MSG Connection failed: %s", m_LeaveReason.c_str());
    }
    m_pNet->Close();
    // The failed attempt's completion stays out of any later session.
    peernet::st_Event stale;
    while (m_pNet->PollEvent(stale)) {
    }
    return nullptr;
  }
  m_spSession = new cl_PeernetSession(m_pNet.get());
  Pump();
  return m_spSession;
}

bool cl_PeernetNetwork::EnumHosts(kernel::cl_PropertyHolder& settings,
                                  std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found) {
  if (!m_pNet) return false;
  peernet::st_EnumQuery query;
  kernel::cl_String address;
  if (settings.GetValueString("SearchAddress", address) && address.GetBuffer())
    query.address = address.GetBuffer();
  int port = 0;
  query.port = settings.GetValueInt("SearchAddressPort", port) && port > 0
                   ? port
                   : peernet::kDefaultHostPort;
  ReadAppGuid(settings, query.appGuid);
  int timeout = 0;
  if (settings.GetValueInt("SessionTimeOut", timeout) && timeout > 0) {
    peernet::st_Timeouts timeouts = m_pNet->GetTimeouts();
    timeouts.enumerateMs = timeout;
    m_pNet->SetTimeouts(timeouts);
  }
  std::vector<peernet::st_EnumAnswer> answers;
  if (!m_pNet->Enumerate(query, answers)) return false;
  for (auto const& answer : answers) {
    cl_SmartPointer<kernel::cl_PropertyHolder> entry(new kernel::cl_PropertyHolder());
    entry->SetValueString("SessionURL",
                          peernet::BuildAddressText(answer.address, answer.port).c_str());
    entry->SetValueInt("Ping", answer.roundTripMs);
    entry->SetValueInt("Players", answer.players);
    entry->SetValueInt("MaxPlayers", answer.maxPlayers);
    // The host's session info as it came: untrusted bytes, kept as a blob.
    entry->SetValueBLOB("SessionInfo", answer.reservedData.data(),
                        static_cast<int>(answer.reservedData.size()));
    found.push_back(entry);
  }
  return true;
}

bool cl_PeernetNetwork::Update() {
  if (!m_pNet) return false;
  m_pNet->Update();
  Pump();
  return true;
}

void cl_PeernetNetwork::Pump() {
  // Handlers may close the network or let go of the last reference to it: this network is
  // held until the events are through (when anybody holds it at all), and the session while
  // it takes an event.
  cl_SmartPointer<cl_PeernetNetwork> self(GetRefCnt() > 0 ? this : nullptr);
  peernet::st_Event event;
  while (m_pNet && m_pNet->PollEvent(event)) {
    if (event.type == peernet::en_EventType::CONNECT_ABORTED)
      m_LeaveReason = peernet::ConnectResultText(event.result);
    cl_SmartPointer<cl_PeernetSession> session(m_spSession);
    if (session) session->OnEvent(event);
  }
}

kernel::cl_String cl_PeernetNetwork::GetHostAddressText() const {
  std::string host;
  int port = 0;
  if (!m_pNet || !m_pNet->GetAddress(m_pNet->GetLocalPlayer(), host, port)) return {};
  return peernet::BuildAddressText(host, port).c_str();
}

}  // namespace yarvo::netsession
