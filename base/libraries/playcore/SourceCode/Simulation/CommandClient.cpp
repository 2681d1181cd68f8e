#include "playcore/CommandClient.h"

#include <algorithm>
#include <cfloat>
#include <limits>

#include "kernel/Core.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/SimCommand.h"
#include "playcore/SimFrameCommand.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/Network.h"
#include "services/SyncLogger.h"
#include "DispatcherWire.h"
#include "shellkit/LuaScriptMgr.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_CommandClient, cl_CommandDispatcher, 0)

namespace {
constexpr char const* kDefaultAsyncName = "Async_Client.log";

// False for an infinity and for what is no number.
bool IsFinite(float value) { return value >= -FLT_MAX && value <= FLT_MAX; }
}  // namespace

cl_CommandClient::cl_CommandClient() {
  // Looked up without ending the process: Init reports a missing session instead.
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance()) {
    m_spSession = yarvo::DynamicCast<services::i_Session>(core->FindNode("\\Network\\Session"));
  }
}

cl_CommandClient::~cl_CommandClient() = default;

bool cl_CommandClient::Init(cl_SimulationController* controller, float frameLength) {
  cl_CommandDispatcher::Init(controller, frameLength);
  if (!m_spSession) {
    wire::Log().LogError(
        "#E cl_CommandClient : no network session at \\Network\\Session; a client needs one");
    return false;
  }
  dispatch::TruncateAsyncLog(dispatch::AsyncLogName(controller, kDefaultAsyncName).GetBuffer());
  return true;
}

bool cl_CommandClient::Exit() { return true; }

bool cl_CommandClient::IsFromHost(services::i_Peer& peer) {
  services::i_Peer* host = m_spSession ? m_spSession->GetHostPeer() : nullptr;
  return host && !peer.IsLocal() && host->GetPeerID() == peer.GetPeerID();
}

// ---- each turn

void cl_CommandClient::SendFrameReply() {
  cl_SimWorld* world = m_pController ? m_pController->GetWorld() : nullptr;
  auto message = dispatch::NewMessage(EN_DMSG_FRAME_REPLY);
  *message << world->GetTimeIndex();
  if (services::cl_SyncLogger::IsGlobalActive()) {
    services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
    *message << sync->GetLastID();
    sync->WriteCheckSum(*message, static_cast<int>(m_LastSyncID));
    m_LastSyncID = static_cast<uint32_t>(sync->GetLastID());
  } else {
    for (int i = 0; i < 11; ++i) *message << 0;
  }
  if (services::i_Peer* host = m_spSession ? m_spSession->GetHostPeer() : nullptr)
    host->Send(*message, 100, 1);
}

bool cl_CommandClient::Frame(float scaledDt, float dt) {
  bool const hasWorld = m_pController && m_pController->GetWorld();
  m_ReplyTimer += scaledDt;
  // While the world is on its way the host hears once a second that this joiner still loads.
  if (!hasWorld && m_ReplyTimer > 1.0f && m_ServerPeerID >= 0) {
    if (services::i_Peer* host = m_spSession ? m_spSession->GetHostPeer() : nullptr) {
      host->Send(*dispatch::NewMessage(EN_DMSG_LOADING), 1, 1);
    }
    m_ReplyTimer = 0.0f;
  }
  // The reply reports the world's time: none goes out before a world is attached.
  if (m_ReplyTimer > 1.0f && m_Status != EN_STATUS_STOPPED && hasWorld) {
    SendFrameReply();
    m_ReplyTimer = 0.0f;
  }
  if (m_Status == EN_STATUS_RUNNING) {
    m_WaitTimer += scaledDt;
    if (m_WaitTimer > 1.5f) m_Status = EN_STATUS_WAITING;
  }
  // Frames that arrive before the world wait for it.
  if (!hasWorld) return false;
  if (m_DispatcherTime + dt > m_TimeLimit) dt = m_TimeLimit - m_DispatcherTime;
  return cl_CommandDispatcher::Frame(scaledDt, dt);
}

// ---- to the host

bool cl_CommandClient::DispatchCommand(cl_SimCommand& command) {
  cl_SmartPointer<cl_SimCommand> held = &command;
  services::i_Peer* host =
      m_spSession && m_ServerPeerID >= 0 ? m_spSession->GetPeer(m_ServerPeerID) : nullptr;
  if (!host) {
    wire::Log().LogError("cl_CommandClient : Server not set in dispatch command");
    return false;
  }
  auto message = dispatch::NewMessage(EN_DMSG_COMMAND);
  if (!command.NetSave(*message) || !message->IsValid()) {
    wire::Log().LogError("@network CommandClient: a %s cannot be written; not sent",
                         command.NameOfClass());
    return false;
  }
  host->Send(*message, 1, 1);
  return true;
}

bool cl_CommandClient::DispatchNetEvent(i_GameEvent& event) {
  cl_SmartPointer<i_GameEvent> held = &event;
  if (!IsNetEventClass(*event.GetCreateStruct())) {
    wire::Log().LogError("@network CommandClient: %s is not a net event; refused",
                         event.NameOfClass());
    return false;
  }
  services::i_Peer* host = m_spSession ? m_spSession->GetHostPeer() : nullptr;
  if (!host) return true;
  auto message = dispatch::NewMessage(EN_DMSG_NET_EVENT);
  if (!dispatch::WriteObject(*message, event)) {
    wire::Log().LogError("@network CommandClient: a %s cannot be written; not sent",
                         event.NameOfClass());
    return true;
  }
  host->Send(*message, 1, 1);
  return true;
}

// ---- from the host

void cl_CommandClient::OnFrame(services::i_Peer& peer, services::cl_NetMessage& message) {
  if (m_Status == EN_STATUS_STOPPED) return;
  float hostTime = 0.0f, due = 0.0f, step = 0.0f;
  unsigned char bundle = 0;
  message >> hostTime >> due >> step >> bundle;
  cl_SmartPointer<cl_SimFrameCommand> frame = new cl_SimFrameCommand();
  bool loaded = false;
  if (message.IsValid()) {
    st_AliasWorld scope(m_pController);
    loaded = frame->NetLoad(message) && message.IsValid();
  }
  if (bundle < 1) bundle = 1;
  // The bundle's frames follow this one's ID: one that leaves them no room within int came
  // damaged (a session would need years of frames to get there).
  bool const roomForBundle =
      loaded && frame->GetFrameID() <= std::numeric_limits<int>::max() - bundle;
  if (!loaded || !roomForBundle || !IsFinite(hostTime) || !IsFinite(due) || !IsFinite(step)) {
    LogDropped(peer.GetPeerID(), "@network CommandClient : a damaged frame from the host; dropped");
    return;
  }
  if (m_ServerPeerID == -1) m_ServerPeerID = peer.GetPeerID();
  m_Status = EN_STATUS_RUNNING;
  float const estimate = hostTime + static_cast<float>(peer.GetLatency()) * 0.5f;
  if (estimate - m_DispatcherTime > 0.25f || m_DispatcherTime - estimate > 0.25f)
    m_DispatcherTime = estimate;
  cl_SimWorld* world = m_pController ? m_pController->GetWorld() : nullptr;
  wire::Log().LogInfo("@nettraffic Frame Command : ETime: %f STime:%f WTime: %f",
                      static_cast<double>(due), static_cast<double>(m_DispatcherTime),
                      static_cast<double>(world ? world->GetTimeIndex() : 0.0f));
  // A joiner gets the frames that follow the world once more; each runs once.
  bool queued = false;
  for (auto const& entry : m_Queue)
    queued = queued || (entry->m_spFrame && entry->m_spFrame->GetFrameID() == frame->GetFrameID());
  if (!queued) {
    KeepFrame(*frame, due, step, bundle);
    StoreFrameCommand(*frame, due, bundle, step);
  }
  float const length = frame->GetFrameLength();
  // The next frame the host closes follows the bundle; a server made from this client at host
  // migration goes on from here.
  m_NextFrameID = frame->GetFrameID() + bundle;
  m_SimulationTime = frame->GetFrameTime() + static_cast<float>(bundle) * length;
  m_FrameBudget = static_cast<float>(bundle) * length;
  m_WaitTimer = 0.0f;
  // A frame a new host sends on after a migration came due earlier: it does not pull the limit
  // back.
  m_TimeLimit = std::max(m_TimeLimit, due + static_cast<float>(bundle) * length + 0.01f);
}

void cl_CommandClient::OnWorld(services::i_Peer& peer, services::cl_NetMessage& message) {
  float time = 0.0f;
  int syncID = 0;
  int nextOrderID = 0;
  int stateSize = 0;
  message >> time >> syncID >> nextOrderID >> stateSize;
  std::vector<unsigned char> state;
  cl_SmartPointer<cl_SimWorld> world;
  if (message.IsValid() && IsFinite(time) && stateSize >= 0 &&
      stateSize <= wire::BytesLeft(message)) {
    state.resize(static_cast<size_t>(stateSize));
    bool const read = stateSize == 0 || message.ReadBuffer(state.data(), stateSize) == stateSize;
    cl_SmartPointer<kernel::cl_Serializeable> object =
        read ? dispatch::ReadObject(message, dispatch::WorldClasses(), dispatch::kMaxWorldInflate,
                                    GetLineGate(), peer.GetPeerID())
             : nullptr;
    world = yarvo::DynamicCast<cl_SimWorld>(object.Get());
  }
  // The host's chunks run here before the world's scripts resume, and its scripts' globals
  // come after them.
  if (world && !state.empty() &&
      !shellkit::cl_LuaScriptMgr::GetInstance()->TakeJoinState(state.data(), state.size()))
    world = nullptr;
  if (!world) {
    wire::Log().LogError("cl_CommandClient : load world on sendworld failed");
    return;
  }
  auto* controller = yarvo::DynamicCast<cl_SimulationController>(GetParent());
  if (!controller) return;
  controller->AttachWorld(*world);
  controller->SetSimulationTime(time);
  if (shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance())
    scripts->SetNextOrderID(static_cast<uint32_t>(nextOrderID));
  // The host's sync log stood at this ID when it sent the world: ours goes on from there, so
  // that the same frame has the same IDs on both.
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  if (services::cl_SyncLogger::IsGlobalActive() && syncID >= 0 && sync->GetLastID() != syncID)
    sync->Restart(syncID);
  // Frames that came before the world and are already part of it are not run again.
  for (auto it = m_Queue.begin(); it != m_Queue.end();) {
    cl_SimFrameCommand* frame = (*it)->m_spFrame;
    if (frame && frame->GetFrameTime() < time - 0.000001f) {
      it = m_Queue.erase(it);
    } else {
      ++it;
    }
  }
  peer.Send(*dispatch::NewMessage(EN_DMSG_WORLD_RECEIVED), 1, 1);
  m_ServerPeerID = peer.GetPeerID();
  m_WorldReceived = true;
}

void cl_CommandClient::OnOutOfSync(services::i_Peer& peer, services::cl_NetMessage& message) {
  if (!services::cl_SyncLogger::IsGlobalActive()) return;
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  int const id = sync->CompareLog(message);
  if (id < 0) {
    LogDropped(peer.GetPeerID(),
               "@network CommandClient : a damaged out-of-sync message from the host; dropped");
    return;
  }
  if (m_Status == EN_STATUS_STOPPED || id == 0) return;
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  sync->GetLog(id, type, value, file, line);
  auto reply = dispatch::NewMessage(EN_DMSG_CLIENT_LOG);
  *reply << id;
  sync->WriteLog(*reply, id, 1);
  peer.Send(*reply, 1, 1);
  kernel::cl_String const name = dispatch::AsyncLogName(m_pController, kDefaultAsyncName);
  sync->PrintLog(name.GetBuffer(), id, 300);
  wire::Log().LogError("@network CommandServer : Out of sync ID: %i, File: %s Line: %i", id,
                       file ? file : "?", line);
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  if (!game || game->GetSettingInt("NETWORK", "AsyncFatal", 1) > 0) m_Status = EN_STATUS_STOPPED;
}

void cl_CommandClient::OnNetEvent(services::i_Peer& peer, services::cl_NetMessage& message) {
  float due = 0.0f;
  int sender = -1;
  message >> due >> sender;
  if (!message.IsValid() || !IsFinite(due)) {
    LogDropped(peer.GetPeerID(),
               "@network CommandClient : a damaged net event from the host; dropped");
    return;
  }
  cl_SmartPointer<kernel::cl_Serializeable> object =
      dispatch::ReadObject(message, dispatch::NetEventClasses(), dispatch::kMaxNetEventInflate,
                           GetLineGate(), peer.GetPeerID());
  cl_SmartPointer<i_GameEvent> event = yarvo::DynamicCast<i_GameEvent>(object.Get());
  if (!event || !IsNetEventClass(*event->GetCreateStruct())) {
    LogDropped(
        peer.GetPeerID(),
        "@network CommandClient : a net event that may not travel or cannot be read; dropped");
    return;
  }
  event->SetNetSender(sender);
  StoreNetEvent(*event, due);
}

void cl_CommandClient::OnHostMigration(services::i_Peer& peer, services::cl_NetMessage& message) {
  int hostFrameID = 0;
  float hostFrameTime = 0.0f;
  message >> hostFrameID >> hostFrameTime;
  if (!message.IsValid()) {
    LogDropped(peer.GetPeerID(),
               "@network CommandClient : a damaged host migration message; dropped");
    return;
  }
  m_ServerPeerID = peer.GetPeerID();
  // The last frame this peer has, run or still queued: the new host sends on what it lacks.
  int const own = GetLastFrameID();
  auto ack = dispatch::NewMessage(EN_DMSG_MIGRATION_ACK);
  *ack << own;
  peer.Send(*ack, 1, 1);
  // Frames the old host sent to this peer alone: the new host numbers its own frames over them,
  // so the two would run apart.
  if (own > hostFrameID && m_Status != EN_STATUS_STOPPED) {
    wire::Log().LogError(
        "cl_CommandDispatcher : FrameCommandID Diff on Host Migration HostFrameID: %i, ClientID: "
        "%i",
        hostFrameID, own);
    wire::Log().LogError(
        "@network CommandClient : frames the new host lacks ran here; this peer stops");
    m_Status = EN_STATUS_STOPPED;
  }
}

bool cl_CommandClient::ProcessNetMessage(services::i_Peer& peer, services::cl_NetMessage& message) {
  int type = 0;
  message >> type;
  if (!message.IsValid()) {
    LogDropped(
        peer.GetPeerID(),
        "@network CommandClient : a dispatcher message without its type from peer %d; dropped",
        peer.GetPeerID());
    return false;
  }
  switch (type) {
    case EN_DMSG_WORLD:
    case EN_DMSG_FRAME:
    case EN_DMSG_SESSION_ID:
    case EN_DMSG_OUT_OF_SYNC:
    case EN_DMSG_NET_EVENT:
    case EN_DMSG_HOST_MIGRATION:
    case EN_DMSG_STOP_TEST:
      break;
    default:
      return false;  // not a message for a client
  }
  if (!IsFromHost(peer)) {
    LogDropped(peer.GetPeerID(),
               "@network CommandClient : message %d from peer %d, which is not the session's host; "
               "dropped",
               type, peer.GetPeerID());
    return false;
  }
  switch (type) {
    case EN_DMSG_WORLD:
      OnWorld(peer, message);
      break;
    case EN_DMSG_FRAME:
      OnFrame(peer, message);
      break;
    case EN_DMSG_SESSION_ID: {
      int major = 0, minor = 0;
      message >> major >> minor;
      if (!message.IsValid()) {
        LogDropped(peer.GetPeerID(),
                   "@network CommandClient : a damaged session ID message; dropped");
        break;
      }
      m_ServerPeerID = peer.GetPeerID();
      if (m_pController)
        m_pController->SetSessionID(static_cast<unsigned>(major), static_cast<unsigned>(minor));
      // A joiner tells at once that it loads; a peer that had the world already has nothing to say.
      if (!m_WorldReceived) peer.Send(*dispatch::NewMessage(EN_DMSG_LOADING), 1, 1);
      break;
    }
    case EN_DMSG_OUT_OF_SYNC:
      OnOutOfSync(peer, message);
      break;
    case EN_DMSG_NET_EVENT:
      OnNetEvent(peer, message);
      break;
    case EN_DMSG_HOST_MIGRATION:
      OnHostMigration(peer, message);
      break;
    case EN_DMSG_STOP_TEST:
      dispatch::StopTest(m_pController);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace yarvo::playcore
