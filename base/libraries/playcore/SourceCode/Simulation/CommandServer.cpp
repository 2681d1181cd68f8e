/*
 * Acts as the host of a network session: it closes simulation frames on a time budget, sends them
 * to the clients and stores them in the inherited queue to run at the same due time. Client
 * messages enter through ProcessNetMessage; accepted commands join the open frame, and replies
 * feed the lag check and the checksum comparison. Frame holds back new frames while a loaded
 * client lags or a migration acknowledgement is outstanding. Client records live in slots that
 * become null when a client goes, so loops over them must skip nulls. InitFromClient turns a
 * former client into the host and takes over its queue and clock.
 */
#include "playcore/CommandServer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/Core.h"
#include "playcore/CommandClient.h"
#include "playcore/Game.h"
#include "playcore/GameEvent.h"
#include "playcore/MeasureCommands.h"
#include "playcore/SimCommand.h"
#include "playcore/SimFrameCommand.h"
#include "playcore/SimWorld.h"
#include "playcore/SimulationController.h"
#include "services/Network.h"
#include "DispatcherWire.h"
#include "shellkit/LuaScriptMgr.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_CommandServer, cl_CommandDispatcher, 0)

std::vector<cl_CommandServer::st_PendingCheckSum> cl_CommandServer::ms_PendingCheckSums;
// Class that CreateHost instantiates; null selects cl_CommandServer itself.
st_ObjectCreateStruct const* cl_CommandServer::ms_pHostClass = nullptr;

namespace {
constexpr char const* kCommandServerDefaultAsyncName = "Async_Host.log";

// Where a joiner comes from: joiners behind one address share its loading slots. The session
// tells the remote end of the peer's link; else the host part of the peer's own address text
// ("...;hostname=<host>;port=..."), the whole text when it names no host. Empty when neither
// is known (such joiners share nothing).
std::string HostOf(services::i_Session* session, services::i_Peer& peer) {
  kernel::cl_String text;
  if (session && session->GetPeerHost(peer, text) && text.GetBuffer() && *text.GetBuffer())
    return text.GetBuffer();
  if (!peer.GetAddress(text) || !text.GetBuffer()) return std::string();
  std::string const whole = text.GetBuffer();
  std::string const key = "hostname=";
  // For "a;hostname=box;port=5" the key is found at 2 and the next semicolon at 14, so the host
  // starts at 2 + 9 = 11 and is 14 - 2 - 9 = 3 characters long: "box". Without a closing
  // semicolon, the rest of the text is taken.
  size_t const at = whole.find(key);
  if (at == std::string::npos) return whole;
  size_t const end = whole.find(';', at);
  return whole.substr(at + key.size(),
                      end == std::string::npos ? std::string::npos : end - at - key.size());
}
}  // namespace

cl_CommandServer::cl_CommandServer() {
  // Looked up without ending the process: Init reports a missing session instead.
  if (kernel::cl_Core* core = kernel::cl_Core::PeekInstance()) {
    m_spNetwork = yarvo::DynamicCast<services::i_Network>(core->FindNode("\\Network"));
    m_spSession = yarvo::DynamicCast<services::i_Session>(core->FindNode("\\Network\\Session"));
  }
}

// The records in m_Clients are owned here through plain pointers. Exit deletes them and empties
// the list, so running both does not delete a record twice.
cl_CommandServer::~cl_CommandServer() {
  for (st_ClientInfo* client : m_Clients) delete client;
}

// The base is set up before the session is checked, so a false return leaves the dispatcher
// initialised but without a session. The log file is emptied for the new run. The pending
// checksums are static and could still hold records of an earlier server.
bool cl_CommandServer::Init(cl_SimulationController* controller, float frameLength) {
  cl_CommandDispatcher::Init(controller, frameLength);
  if (!m_spNetwork || !m_spSession) {
    wire::Log().LogError(
        "#E cl_CommandServer : no network session at \\Network\\Session; a host needs one");
    return false;
  }
  dispatch::TruncateAsyncLog(
      dispatch::AsyncLogName(controller, kCommandServerDefaultAsyncName).GetBuffer());
  ms_PendingCheckSums.clear();
  ReadClientBounds();
  return true;
}

bool cl_CommandServer::Exit() {
  for (st_ClientInfo* client : m_Clients) delete client;
  m_Clients.clear();
  m_Shares.clear();
  m_Leaving.clear();
  ms_PendingCheckSums.clear();
  return true;
}

// Falls back to kLocalPeer when there is no session or the session has no local peer.
int cl_CommandServer::LocalPeerID() {
  services::i_Peer* local = m_spSession ? m_spSession->GetLocalPeer() : nullptr;
  return local ? local->GetPeerID() : kLocalPeer;
}

// If the configured class produces something that is not a server, that object is deleted and the
// default is created, so the caller gets a usable host either way.
cl_SmartPointer<cl_CommandServer> cl_CommandServer::CreateHost() {
  if (ms_pHostClass && ms_pHostClass->m_CreateFunc) {
    cl_Root* made = ms_pHostClass->m_CreateFunc();
    if (auto* server = yarvo::DynamicCast<cl_CommandServer>(made)) return server;
    delete made;
  }
  return new cl_CommandServer();
}

// A class that does not derive from this one is refused and the earlier choice stays. Null passes
// and restores the default.
bool cl_CommandServer::SetHostClass(st_ObjectCreateStruct const* cs) {
  if (cs && !cl_Root::IsKindOf(cs, &m_cs)) return false;
  ms_pHostClass = cs;
  return true;
}

// ---- clients

cl_CommandServer::st_ClientInfo* cl_CommandServer::GetClientByID(int peerID) {
  for (st_ClientInfo* client : m_Clients) {
    if (client && client->m_PeerID == peerID) return client;
  }
  return nullptr;
}

cl_CommandServer::st_ClientInfo* cl_CommandServer::GetClient(services::i_Peer& peer) {
  // By the transport's ID: a session may hand a received message over a peer object of its own.
  return GetClientByID(peer.GetPeerID());
}

// Freed slots stay in the list as null, so its size is not the number of clients.
int cl_CommandServer::GetClientCount() const {
  int count = 0;
  for (st_ClientInfo const* client : m_Clients) count += client ? 1 : 0;
  return count;
}

bool cl_CommandServer::AddClient(services::i_Peer& peer) { return AddClient(peer, false); }

// A peer that is already known is refreshed in place and keeps its slot, its player binding and
// its loaded flag; it passes no joiner limits. Passing loaded as true also skips the limits and
// marks a client that has the world, as after a host migration.
bool cl_CommandServer::AddClient(services::i_Peer& peer, bool loaded) {
  if (st_ClientInfo* known = GetClient(peer)) {
    known->m_State = 1;
    known->m_OutOfSync = false;
    known->m_spPeer = &peer;
    return true;
  }
  // Each joiner is sent the world: a crowd of them that never finish loading would keep the
  // host busy and the session full, and one address must leave slots to the others.
  std::string const address = HostOf(m_spSession, peer);
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  int const perAddress = std::max(
      1, game ? game->GetSettingInt("NETWORK", "JoinSlotsPerAddress", kDefaultJoinSlotsPerAddress)
              : kDefaultJoinSlotsPerAddress);
  // Clients that finished loading do not count. An empty address matches no other, so joiners of
  // unknown origin are held to the overall limit alone.
  int loading = 0, fromAddress = 0;
  for (st_ClientInfo const* other : m_Clients) {
    if (!other || other->m_Loaded) continue;
    ++loading;
    fromAddress += !address.empty() && other->m_Address == address ? 1 : 0;
  }
  // With two slots per address, a third joiner from the same host is turned away while the first
  // two load, even if the overall limit has room; it can get in once one of them finishes or
  // leaves.
  if (!loaded && (loading >= kMaxLoadingJoiners || fromAddress >= perAddress)) {
    wire::Log().LogError(
        "@network CommandServer : %d joiners are still loading (%d from its address, at most %d); "
        "peer %d is turned away: busy",
        loading, fromAddress, perAddress, peer.GetPeerID());
    // It did nothing wrong: this does not count against its address.
    if (m_spSession) m_spSession->TurnAwayPeer(peer);
    return false;
  }
  auto* client = new st_ClientInfo();
  client->m_PeerID = peer.GetPeerID();
  client->m_spPeer = &peer;
  // Stands in until BindClient assigns the player; MayActFor compares against it.
  client->m_HostID = client->m_PeerID;
  client->m_Loaded = loaded;
  client->m_AddedAt = m_DispatcherTime;
  client->m_Address = address;
  cl_SimWorld* world = m_pController ? m_pController->GetWorld() : nullptr;
  // Starting from the host's present time keeps the newcomer from appearing to lag by the whole
  // age of the world.
  if (world) client->m_WorldTime = world->GetTimeIndex();
  // The first free slot is reused: with A, null, C the newcomer gets slot 1. Others keep their
  // positions, so a slot number remains valid as long as its client is there.
  auto empty = std::find(m_Clients.begin(), m_Clients.end(), nullptr);
  if (empty == m_Clients.end()) empty = m_Clients.insert(m_Clients.end(), nullptr);
  *empty = client;
  client->m_Slot = static_cast<int32_t>(empty - m_Clients.begin());
  unsigned major = 0, minor = 0;
  if (m_pController) m_pController->GetSessionID(major, minor);
  auto message = dispatch::NewMessage(EN_DMSG_SESSION_ID);
  *message << static_cast<int>(major) << static_cast<int>(minor);
  peer.Send(*message, 1, 1);
  return true;
}

// The slot is set to null instead of being erased, so a caller looping over m_Clients by index can
// go on. Commands the client already sent remain in their frame; just the record of their size
// goes. References to the client's record are invalid after this.
bool cl_CommandServer::RemoveClient(services::i_Peer& peer) {
  std::erase_if(m_Shares,
                [&peer](auto const& share) { return share.second.m_PeerID == peer.GetPeerID(); });
  for (st_ClientInfo*& client : m_Clients) {
    if (client && client->m_PeerID == peer.GetPeerID()) {
      delete client;
      client = nullptr;
      return true;
    }
  }
  return false;
}

// Links the connection to a player, which decides for whom the client may create measures. False
// means the peer is no client.
bool cl_CommandServer::BindClient(services::i_Peer& peer, int hostID) {
  st_ClientInfo* client = GetClient(peer);
  if (!client) return false;
  client->m_HostID = hostID;
  return true;
}

bool cl_CommandServer::MayActFor(st_ClientInfo const& client, cl_SimCommand const& command) {
  // A measure for no player (host ID -1) is the world's own: no client may start one.
  if (auto* measure =
          yarvo::DynamicCast<cl_SimCreateMeasureCommand>(const_cast<cl_SimCommand*>(&command))) {
    // A client bound to player 3 can create a measure for 3, not for 4. The cast above removes
    // const for the type test alone; the command is not changed.
    if (measure->GetHostID() != client.m_HostID) return false;
  }
  return true;
}

// ---- each client's share of the frames

void cl_CommandServer::ReadClientBounds() {
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  if (!game) return;
  // The lower limit of 1 keeps a zero or negative setting from shutting out client commands
  // altogether. Frame reads these settings again for each frame it closes, so a change takes
  // effect while the session runs. Without a game, the previous values stay.
  m_ClientCommandsPerFrame = std::max(
      1, game->GetSettingInt("NETWORK", "ClientCommandsPerFrame", kDefaultClientCommandsPerFrame));
  m_ClientCommandBytes =
      std::max(1, game->GetSettingInt("NETWORK", "ClientCommandBytes", kDefaultClientCommandBytes));
}

// Tests two limits: commands since the last closed frame, and bytes not yet placed in a closed
// frame. At 50 commands a frame and a bundle of 2, a client may send 100 before the next close. At
// a limit of 1000 bytes with 900 waiting, a message of 200 is refused. The sums are made in 64
// bits so that large settings cannot overflow. Use is booked by OnCommand after the command is
// accepted, not here.
bool cl_CommandServer::WithinShare(st_ClientInfo& client, int bytes) {
  int64_t const perFrame = static_cast<int64_t>(m_ClientCommandsPerFrame) * std::max(1, m_Bundle);
  bool const fits = client.m_FrameCommands < perFrame &&
                    static_cast<int64_t>(client.m_QueuedBytes) + bytes <= m_ClientCommandBytes;
  if (!fits) ++client.m_DroppedCommands;
  return fits;
}

// Called with the frame just closed. It gives back the bytes of commands that made it into this
// frame, while those still waiting for a later one go on counting against their client. The host's
// own commands have no share entry and are passed over.
void cl_CommandServer::SettleShares(cl_SimFrameCommand const& frame) {
  if (!m_Shares.empty()) {
    for (auto const& command : frame.GetCommands()) {
      auto share = m_Shares.find(command.Get());
      if (share == m_Shares.end()) continue;
      if (st_ClientInfo* client = GetClientByID(share->second.m_PeerID)) {
        client->m_QueuedBytes = std::max(0, client->m_QueuedBytes - share->second.m_Bytes);
      }
      // Entries are keyed by the command's address. One left behind could be mistaken for a later
      // command created at the same place.
      m_Shares.erase(share);
    }
  }
  for (st_ClientInfo* client : m_Clients) {
    if (!client) continue;
    // Refusals are gathered into one warning per client and closed frame, so a flood does not fill
    // the log.
    if (client->m_DroppedCommands > 0) {
      wire::Log().LogWarning(
          "@network CommandServer : client %d sent %d commands past its share (%d a frame, %d "
          "bytes waiting); dropped up to frame %d",
          client->m_PeerID, client->m_DroppedCommands, m_ClientCommandsPerFrame,
          m_ClientCommandBytes, frame.GetFrameID());
    }
    // The command count starts again with each closed frame, whereas m_QueuedBytes carries over.
    client->m_DroppedCommands = 0;
    client->m_FrameCommands = 0;
  }
}

// ---- frames

bool cl_CommandServer::CheckClientUpToDate() {
  // Tells whether the next frame may be closed. On false, m_StatusContext holds the slot of the
  // first lagging client; on true it is 0. Clients that exceed their time limits are removed on
  // the way, which ends the wait for them.
  cl_SimWorld* world = m_pController ? m_pController->GetWorld() : nullptr;
  float const now = world ? world->GetTimeIndex() : 0.0f;
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  float const timeOut = game ? game->GetSettingFloat("NETWORK", "ClientLagTimeOut", 30.0f) : 30.0f;
  float const loadTimeOut =
      game ? game->GetSettingFloat("NETWORK", "JoinLoadTimeOut", 60.0f) : 60.0f;
  float const silenceTimeOut =
      game ? game->GetSettingFloat("NETWORK", "JoinSilenceTimeOut", kDefaultJoinSilenceTimeOut)
           : kDefaultJoinSilenceTimeOut;
  int waitingFor = -1;
  // Goes by index because DropClient empties slots during the loop. The list keeps its length, so
  // the remaining slots are still visited.
  for (size_t slot = 0; slot < m_Clients.size(); ++slot) {
    st_ClientInfo* client = m_Clients[slot];
    if (!client) continue;
    // A joiner that still loads catches up by itself once it has the world; one that takes too
    // long leaves.
    if (!client->m_Loaded) {
      // A joiner that loads says so at once and then once a second; one that stays silent
      // holds its slot for no one.
      float const heard = std::max(client->m_AddedAt, client->m_HeardAt);
      // Added at 10 and last heard at 14 with a limit of 5, a joiner is dropped once the clock
      // passes 19. The second limit runs from the time it was added, so regular signs of life do
      // not extend loading without end.
      if (m_DispatcherTime - heard > silenceTimeOut) {
        DropClient(*client, "said nothing while loading within NETWORK/JoinSilenceTimeOut");
      } else if (m_DispatcherTime - client->m_AddedAt > loadTimeOut) {
        DropClient(*client, "did not finish loading within NETWORK/JoinLoadTimeOut");
      }
      continue;
    }
    if (!(now - client->m_WorldTime > kMaxClientLag)) {
      client->m_LagSince = -1.0f;
      continue;
    }
    // A negative value means "not lagging", so the clock is noted just at the start of a lag. With
    // a limit of 30 and a lag that began at 100, the client is removed after 130; catching up in
    // between resets it.
    if (client->m_LagSince < 0.0f) client->m_LagSince = m_DispatcherTime;
    if (m_DispatcherTime - client->m_LagSince > timeOut) {
      DropLaggingClient(*client);  // empties the slot
      continue;
    }
    // The loop goes on after the first lagging client, so that the time limits of the others are
    // checked in this pass too.
    if (waitingFor < 0) waitingFor = static_cast<int>(slot);
  }
  if (waitingFor >= 0) {
    m_StatusContext = waitingFor;
    return false;
  }
  m_StatusContext = 0;
  return true;
}

void cl_CommandServer::DropLaggingClient(st_ClientInfo& client) {
  kernel::cl_String why;
  why.Format(128, "lagged more than %.1f s behind for longer than NETWORK/ClientLagTimeOut",
             static_cast<double>(kMaxClientLag));
  DropClient(client, why.GetBuffer());
}

void cl_CommandServer::DropClient(st_ClientInfo& client, char const* why) {
  wire::Log().LogError(
      "@network CommandServer : client %d %s; removed from the game and the session",
      client.m_PeerID, why);
  // The peer is held in a local pointer because RemoveClient deletes the record that client refers
  // to. Nothing below may use client again, and the reason text must not point into the record.
  cl_SmartPointer<services::i_Peer> peer = client.m_spPeer;
  RemoveClient(*peer);
  if (m_spSession) m_spSession->DropPeer(*peer);
}

bool cl_CommandServer::Frame(float scaledDt, float dt) {
  // Peers stopped after a fatal difference get a grace period before the session drops them. Their
  // client records are already gone, so frames do not wait for them.
  for (auto it = m_Leaving.begin(); it != m_Leaving.end();) {
    if (m_DispatcherTime < it->second) {
      ++it;
      continue;
    }
    if (m_spSession && it->first) m_spSession->DropPeer(*it->first);
    it = m_Leaving.erase(it);
  }
  // Frames are closed against the host's world; until one is attached nothing closes.
  // A session stopped for frames that cannot be matched closes none.
  if (m_pController && m_pController->GetWorld() && m_spSession && m_Status != EN_STATUS_STOPPED) {
    // A speed at or near zero counts as 1, since the due times are found by dividing by it.
    float speed = m_pController->GetSimulationSpeed();
    if (speed < 0.00001f) speed = 1.0f;
    float const inverse = 1.0f / speed;
    // Clock time at which the frame now being filled ends. The budget is simulation time, so it is
    // divided by the speed: with 0.06 left, speed 2 and the clock at 10, the result is 10.03. It
    // has to be computed before the budget is reduced.
    float dueBase = inverse * m_FrameBudget + m_DispatcherTime;
    m_FrameBudget -= scaledDt;
    while (m_FrameBudget < 0.0f) {
      if (!AwaitingMigrationAcks() && CheckClientUpToDate()) {
        m_Status = EN_STATUS_RUNNING;
        if (i_Game* game = m_pController->GetGame()) {
          // The count travels in one byte.
          m_Bundle = std::clamp(game->GetSettingInt("NETWORK", "CommandBundle", 1), 1, 255);
          // Lead time between closing a frame and running it, which gives the message time to
          // reach the clients. Negative settings and NaN become 0.
          float const preTime = game->GetSettingFloat("NETWORK", "CommandPreTime", 0.2f);
          m_PreTime = preTime > 0.0f ? preTime : 0.0f;
        }
        ReadClientBounds();
        if (!m_spOpenFrame) OpenFrame(m_SimulationTime);
        float const dueStep = m_FrameLength / speed;
        // After a migration, frames taken over may still be queued with later due times. A new
        // frame is moved back to the latest of them, and since ties keep their storing order it
        // runs behind them.
        float const due = std::max(dueBase + m_PreTime, m_MinDueTime);
        // Sent first, then detached, so that commands arriving later go into the next frame.
        // Settling needs the frame's final contents, and the same due time and step are kept,
        // stored and sent so that host and clients run it alike.
        SendFrameCommand(*m_spOpenFrame, due, dueStep);
        cl_SmartPointer<cl_SimFrameCommand> frame = TakeOpenFrame();
        SettleShares(*frame);
        KeepFrame(*frame, due, dueStep, static_cast<unsigned char>(m_Bundle));
        StoreFrameCommand(*frame, due, static_cast<unsigned char>(m_Bundle), dueStep);
        float const n = static_cast<float>(m_Bundle) * m_FrameLength;
        // A bundle uses up as many IDs as it stands for: frame 10 with a bundle of 3 is followed
        // by 13. Budget, due base and simulation time advance by three frame lengths to match.
        m_NextFrameID += m_Bundle;
        m_FrameBudget += n;
        dueBase += inverse * n;
        m_SimulationTime += n;
      } else {
        m_Status = EN_STATUS_WAITING;
        // The time is paid back without a frame being closed: ID and simulation time stand still,
        // so the game pauses for the lagging client and does not rush to catch up afterwards.
        m_FrameBudget += m_FrameLength;
      }
      // Also runs while the host waits, so checksums that have become comparable are not held up
      // by a lagging client.
      CompareCheckSums();
    }
  }
  // Comes last: the due times above were worked out on the clock before this step, and the base
  // call then advances it and runs what is due.
  return cl_CommandDispatcher::Frame(scaledDt, dt);
}

bool cl_CommandServer::SendFrameCommand(cl_SimFrameCommand& frame, float dueTime, float dueStep) {
  if (!yarvo::DynamicCast<cl_SimulationController>(GetParent()) || !m_spSession) return false;
  // The header is the host's clock, due time, due step and bundle count, followed by the frame.
  // SendWorld and OnMigrationAck build the same message, so a change to the layout has to be made
  // in all three places.
  auto message = dispatch::NewMessage(EN_DMSG_FRAME);
  *message << m_DispatcherTime << dueTime << dueStep << static_cast<unsigned char>(m_Bundle & 0xFF);
  frame.NetSave(*message);
  bool allAcked = true;
  // An empty slot counts as acknowledged, so a client that left does not force the peer-by-peer
  // path.
  for (st_ClientInfo const* client : m_Clients) allAcked = allAcked && (!client || client->m_Acked);
  if (allAcked) {
    m_spSession->SendToAll(*message, 1, 1);
  } else {
    // A survivor that has not told its last frame since the host migration gets this frame
    // with the ones it lacks, once it does; before them it would run frames out of order.
    for (int id = 0; id < m_spSession->GetPeerCount(); ++id) {
      services::i_Peer* peer = m_spSession->GetPeer(id);
      if (!peer || peer->IsLocal()) continue;
      st_ClientInfo const* client = GetClient(*peer);
      // A peer without a client record gets the frame too, as it would have from SendToAll.
      if (!client || client->m_Acked) peer->Send(*message, 1, 1);
    }
  }
  cl_SimWorld* world = m_pController ? m_pController->GetWorld() : nullptr;
  wire::Log().LogInfo("@nettraffic Frame Command : Size: %i Time: %f WorldTime: %f",
                      message->GetSize(), static_cast<double>(dueTime),
                      static_cast<double>(world ? world->GetTimeIndex() : 0.0f));
  return true;
}

// The host's own commands take the same trip through the wire format as those of clients, but are
// not held to a share. Here too the copy is dispatched and the original left alone.
bool cl_CommandServer::DispatchCommand(cl_SimCommand& command) {
  cl_SmartPointer<cl_SimCommand> held = &command;
  cl_SmartPointer<cl_SimCommand> copy = CopyThroughWire(command);
  if (!copy) return false;
  StampSender(*copy, LocalPeerID());
  return cl_CommandDispatcher::DispatchCommand(*copy);
}

bool cl_CommandServer::SendWorld(services::i_Peer& peer) {
  st_ClientInfo* client = GetClient(peer);
  if (!client) {
    wire::Log().LogError("cl_CommandServer : peer %d is no client; no world sent",
                         peer.GetPeerID());
    return false;
  }
  return SendWorld(*client);
}

// The receiver must read the parts in the order written: simulation time, last sync ID, next
// script order ID, size and bytes of the script state, then the world. The message is sent after
// the world was written successfully, so a failure leaves the client without a partial one.
bool cl_CommandServer::SendWorld(st_ClientInfo& client) {
  auto* controller = yarvo::DynamicCast<cl_SimulationController>(GetParent());
  if (!controller || !controller->GetWorld() || !m_spSession) return false;
  services::i_Peer* peer = m_spSession->GetPeer(client.m_PeerID);
  // The session is asked for the peer again by ID, so nothing is sent to a client whose peer the
  // session no longer has.
  if (!peer || !client.m_spPeer || peer->GetPeerID() != client.m_spPeer->GetPeerID()) return false;
  auto message = dispatch::NewMessage(EN_DMSG_WORLD);
  // The joiner numbers its sync log on from where the host's stands at this world.
  services::cl_SyncLogger const* sync = services::cl_SyncLogger::GetInstance();
  *message << controller->GetSimulationTime()
           << (services::cl_SyncLogger::IsGlobalActive() ? sync->GetLastID() : 0);
  // Scripts started later run in order of their order IDs: the joiner numbers them on from here.
  shellkit::cl_LuaScriptMgr* scripts = shellkit::cl_LuaScriptMgr::PeekInstance();
  *message << static_cast<int>(scripts ? scripts->GetNextOrderID() : 1u);
  // The chunks the scripts run in and the data they keep in globals, which the world lacks.
  std::vector<unsigned char> state;
  if (scripts) scripts->WriteJoinState(state);
  *message << static_cast<int>(state.size());
  if (!state.empty()) message->WriteBuffer(state.data(), static_cast<int>(state.size()));
  if (!dispatch::WriteObject(*message, *controller->GetWorld())) {
    wire::Log().LogError("cl_CommandServer : the world cannot be written for client %i",
                         client.m_PeerID);
    return false;
  }
  peer->Send(*message, 1, 1);
  wire::Log().LogInfo("cl_CommandServer : Sent world to client %i, size %i", client.m_PeerID,
                      message->GetSize());
  // Frames closed but not yet run here are not part of the world, and a joiner may have missed
  // them: they follow the world, one by one.
  for (auto const& entry : m_Queue) {
    if (!entry->m_spFrame) continue;
    auto frame = dispatch::NewMessage(EN_DMSG_FRAME);
    *frame << m_DispatcherTime << entry->m_DueTime << m_FrameLength
           << static_cast<unsigned char>(1);
    entry->m_spFrame->NetSave(*frame);
    peer->Send(*frame, 1, 1);
  }
  return true;
}

// ---- network game events

bool cl_CommandServer::DispatchNetEvent(i_GameEvent& event) {
  // Keeps the event alive through the call, which writes it, sends it and then puts it in the
  // queue.
  cl_SmartPointer<i_GameEvent> held = &event;
  if (!IsNetEventClass(*event.GetCreateStruct())) {
    wire::Log().LogError("@network CommandServer: %s is not a net event; refused",
                         event.NameOfClass());
    return false;
  }
  // -1 marks an event without a sender, one raised on the host. Events from clients were stamped
  // by OnNetEvent and keep their origin.
  if (event.GetNetSender() == -1) event.SetNetSender(LocalPeerID());
  // With the clock at 10 and a lead time of 0.2, the event is due at 10.7.
  float const due = m_PreTime + m_DispatcherTime + 0.5f;
  // Moves the clock on slightly so that the next event gets a later due time: a second one in the
  // same step is due at 10.701 and stays behind the first.
  m_DispatcherTime += 0.001f;
  // Cleared before the event is written and stored, so the host's queued copy carries no sender
  // object either.
  event.SetSender(nullptr);
  if (m_spSession) {
    auto message = dispatch::NewMessage(EN_DMSG_NET_EVENT);
    *message << due << event.GetNetSender();
    if (dispatch::WriteObject(*message, event)) {
      m_spSession->SendToAll(*message, 1, 1);
    } else {
      wire::Log().LogError("@network CommandServer: a %s cannot be written; not sent",
                           event.NameOfClass());
    }
  }
  StoreNetEvent(event, due);
  return true;
}

// ---- synchronisation

void cl_CommandServer::CompareCheckSums() {
  // Client checksums can be compared once the host's own log has passed their sync ID, so records
  // wait in a list until then. A record whose client has left or is already known to be out of
  // sync is discarded.
  if (!services::cl_SyncLogger::IsGlobalActive() || ms_PendingCheckSums.empty()) return;
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  for (auto it = ms_PendingCheckSums.begin(); it != ms_PendingCheckSums.end();) {
    // Both IDs are widened to 64 bits so that the comparison does not mix signed and unsigned
    // values.
    if (static_cast<int64_t>(sync->GetLastID()) <= static_cast<int64_t>(it->m_SyncID)) {
      ++it;  // the host has not logged that far yet
      continue;
    }
    services::i_Peer* peer = m_spSession ? m_spSession->GetPeer(it->m_PeerID) : nullptr;
    st_ClientInfo* client = peer ? GetClient(*peer) : nullptr;
    if (peer && client && !client->m_OutOfSync) {
      int first = 0, last = 0;
      if (sync->CompareCheckSum(it->m_Data, first, last)) {
        wire::Log().LogError("@SyncLogger CS : %i Processed: %i - %i", it->m_PeerID, first, last);
      } else {
        wire::Log().LogError("@Network CommandServer : Client out of sync %i Processed: %i - %i",
                             it->m_PeerID, first, last);
        // The whole compared range, its last entry included: a client whose only difference
        // is there would otherwise find none and run on unnoticed.
        auto message = dispatch::NewMessage(EN_DMSG_OUT_OF_SYNC);
        // The third argument is a count, hence the + 1: a range from 5 to 9 has five entries.
        sync->WriteLog(*message, first, last - first + 1);
        peer->Send(*message, 1, 1);
        // From now on OnFrameReply ignores this client's checksums, and those still in the list
        // are thrown away. AddClient clears the mark if the peer is added again while it is known.
        client->m_OutOfSync = true;
      }
    }
    it = ms_PendingCheckSums.erase(it);
  }
}

// A reply carries the client's world time, a sync ID and checksum bytes. The time feeds the lag
// check in CheckClientUpToDate, the rest goes to CompareCheckSums. A reply cut short before the
// sync ID changes nothing.
void cl_CommandServer::OnFrameReply(services::i_Peer& peer, st_ClientInfo* client,
                                    services::cl_NetMessage& message) {
  float worldTime = 0.0f;
  message >> worldTime;
  if (!message.IsValid()) {
    LogDropped(peer.GetPeerID(),
               "@network CommandServer : a frame reply without its world time; dropped");
    return;
  }
  if (!client) {
    LogDropped(peer.GetPeerID(), "#E cl_CommandServer : Client not found for frame reply");
    return;
  }
  int syncID = 0;
  st_PendingCheckSum record;
  message >> syncID;
  if (!message.IsValid()) {
    LogDropped(client->m_PeerID,
               "@network CommandServer : a frame reply of client %d without its sync ID; dropped",
               client->m_PeerID);
    return;
  }
  // Limited both by the size of the record and by what the message still holds, so neither is
  // overrun. A shorter checksum fills just the beginning of the record.
  int const size = std::min(services::cl_SyncLogger::ms_CheckSumBytes, wire::BytesLeft(message));
  if (size > 0 && message.ReadBuffer(record.m_Data, size) != size) return;
  // The time moves forward only, so a reply that reports an older time cannot make the client look
  // late. NaN fails the comparison and is ignored. This is done before the sync test, because a
  // client out of sync is still checked for lag.
  if (worldTime > client->m_WorldTime) client->m_WorldTime = worldTime;
  if (client->m_OutOfSync) return;
  int waiting = 0;
  for (st_PendingCheckSum const& pending : ms_PendingCheckSums)
    waiting += pending.m_PeerID == client->m_PeerID;
  // Records pile up when a client reports IDs the host has not logged yet. The limit bounds the
  // memory and the comparing work one client can cause.
  if (waiting >= kMaxPendingPerClient) {
    wire::Log().LogWarning(
        "@SyncLogger CS : client %d has %d checksums waiting; this one is dropped",
        client->m_PeerID, waiting);
    return;
  }
  record.m_PeerID = client->m_PeerID;
  record.m_SyncID = static_cast<uint32_t>(syncID);
  ms_PendingCheckSums.push_back(record);
  wire::Log().LogError("@SyncLogger CS : %i Received %i Own: %i", client->m_PeerID, syncID,
                       services::cl_SyncLogger::GetInstance()->GetLastID());
}

// Finds where the client's log departs from the host's and reports that place from the host's log.
// Depending on the settings, the test ends or the client is put out of the game. A negative
// comparison result means the log could not be used.
void cl_CommandServer::OnClientLog(st_ClientInfo& client, services::cl_NetMessage& message) {
  if (!services::cl_SyncLogger::IsGlobalActive()) return;
  services::cl_SyncLogger* sync = services::cl_SyncLogger::GetInstance();
  int logID = 0;
  message >> logID;
  int const differs = message.IsValid() ? sync->CompareLog(message) : -1;
  if (!message.IsValid() || differs < 0) {
    LogDropped(client.m_PeerID,
               "@network CommandServer : a damaged client log from client %d; dropped",
               client.m_PeerID);
    return;
  }
  client.m_OutOfSync = true;
  // A result other than 0 is the ID of the differing entry. At 0 no difference was found in the
  // data, and the ID the client sent along is reported instead.
  int const id = differs != 0 ? differs : logID;
  int type = 0, value = 0, line = 0;
  char const* file = nullptr;
  sync->GetLog(id, type, value, file, line);
  kernel::cl_String const name =
      dispatch::AsyncLogName(m_pController, kCommandServerDefaultAsyncName);
  sync->PrintLog(name.GetBuffer(), id, 300);
  wire::Log().LogError("@network CommandServer : Out of sync ID: %i, File: %s Line: %i", id,
                       file ? file : "?", line);
  i_Game* game = m_pController ? m_pController->GetGame() : nullptr;
  if (game && game->GetSettingInt("NETWORK", "MPTest", 0) > 0) {
    // The test ends on every peer; the host does not wait for the message to leave.
    if (m_spSession) m_spSession->SendToAll(*dispatch::NewMessage(EN_DMSG_STOP_TEST), 1, 1);
    dispatch::StopTest(m_pController);
  }
  // A client stopped for good leaves the session too, once what was sent to it arrived: it must
  // not be elected host.
  if (!game || game->GetSettingInt("NETWORK", "AsyncFatal", 1) > 0) {
    wire::Log().LogError(
        "@network CommandServer : client %d stopped after a fatal difference; removed from the "
        "game, "
        "it leaves the session",
        client.m_PeerID);
    // The peer has to be noted before RemoveClient deletes the record. The session drops it later,
    // in Frame, when the clock reaches the stored time. The caller's client pointer is invalid on
    // return.
    m_Leaving.emplace_back(client.m_spPeer, m_DispatcherTime + kStoppedClientGrace);
    RemoveClient(*client.m_spPeer);
  }
}

// ---- messages from clients

void cl_CommandServer::OnCommand(st_ClientInfo& client, services::cl_NetMessage& message) {
  // Checked before the command is read: a flood costs the host no more than counting it.
  int const bytes = wire::BytesLeft(message);
  // The size is taken from the unread rest of the message, because the command does not exist yet.
  // A refusal is counted, and SettleShares reports it.
  if (!WithinShare(client, bytes)) return;
  cl_SmartPointer<cl_SimCommand> command;
  {
    st_AliasWorld scope(m_pController);
    command = cl_SimCommand::NetLoadObject(message);
  }
  // The command must use up the message exactly. Bytes left over mean that sender and host
  // disagree on the format, so the command is dropped even if it could be read.
  if (!command || !message.IsValid() || wire::BytesLeft(message) != 0) {
    LogDropped(client.m_PeerID,
               "@network CommandServer : an unreadable command from client %d; dropped",
               client.m_PeerID);
    return;
  }
  if (!MayActFor(client, *command)) {
    LogDropped(client.m_PeerID,
               "@network CommandServer : client %d (player %d) sent a %s acting for another "
               "player; dropped",
               client.m_PeerID, client.m_HostID, command->NameOfClass());
    return;
  }
  // Replaces any sender the command arrived with by the ID of the connection it came over.
  StampSender(*command, client.m_PeerID);
  ++client.m_FrameCommands;
  client.m_QueuedBytes += bytes;
  // Entered before dispatching, so that SettleShares finds it when the frame closes. The address
  // stays a valid key because the frame or the waiting list holds the command until then.
  m_Shares[command.Get()] = st_Share{client.m_PeerID, bytes};
  // Calls the base version on purpose: this class's own DispatchCommand would copy the command
  // again and stamp the host as its sender.
  cl_CommandDispatcher::DispatchCommand(*command);
}

void cl_CommandServer::OnNetEvent(st_ClientInfo& client, services::cl_NetMessage& message) {
  // Reading is restricted to the net event classes and to a size limit for unpacked data. The
  // class of the finished object is then checked against the registered list once more.
  cl_SmartPointer<kernel::cl_Serializeable> object =
      dispatch::ReadObject(message, dispatch::NetEventClasses(), dispatch::kMaxNetEventInflate,
                           GetLineGate(), client.m_PeerID);
  cl_SmartPointer<i_GameEvent> event = yarvo::DynamicCast<i_GameEvent>(object.Get());
  if (!event || !IsNetEventClass(*event->GetCreateStruct())) {
    LogDropped(client.m_PeerID,
               "@network CommandServer : client %d sent an event that may not travel or cannot be "
               "read; dropped",
               client.m_PeerID);
    return;
  }
  // Has to be set before DispatchNetEvent, which fills in the host's ID just for events whose
  // sender is -1, and then distributes this one with the host's timing.
  event->SetNetSender(client.m_PeerID);
  DispatchNetEvent(*event);
}

// Reads the message type and leaves the rest of the message to the handler for that type. False is
// returned on all paths, whether the message was used or dropped.
bool cl_CommandServer::ProcessNetMessage(services::i_Peer& peer, services::cl_NetMessage& message) {
  int type = 0;
  message >> type;
  if (!message.IsValid()) {
    LogDropped(
        peer.GetPeerID(),
        "@network CommandServer : a dispatcher message without its type from peer %d; dropped",
        peer.GetPeerID());
    return false;
  }
  st_ClientInfo* client = GetClient(peer);
  // A message of whatever type counts as a sign of life, which keeps a loading joiner from being
  // dropped for silence.
  if (client) client->m_HeardAt = m_DispatcherTime;
  switch (type) {
    case EN_DMSG_LOADING:
      return false;  // heard: that is all it says
    case EN_DMSG_WORLD_RECEIVED:
      if (!client) {
        LogDropped(peer.GetPeerID(),
                   "#E cl_CommandServer : Client not found for received world message");
        return false;
      }
      client->m_State = 3;
      // Frees the loading slot for other joiners. From here the client is subject to the lag check
      // and can hold up frames.
      client->m_Loaded = true;
      return false;
    case EN_DMSG_MIGRATION_ACK:
      if (client) OnMigrationAck(*client, message);
      return false;
    case EN_DMSG_DISCONNECT:
      if (!client) {
        LogDropped(peer.GetPeerID(), "#E cl_CommandServer : Client not found for disconnect");
        return false;
      }
      // Changes the state and nothing else: the record keeps its slot until RemoveClient is
      // called.
      client->m_State = 1;
      return false;
    case EN_DMSG_FRAME_REPLY:
      OnFrameReply(peer, client, message);
      return false;
    case EN_DMSG_COMMAND:
    case EN_DMSG_CLIENT_LOG:
    case EN_DMSG_NET_EVENT:
      if (!client) {
        LogDropped(peer.GetPeerID(),
                   "@network CommandServer : message %d from peer %d, which is no client; dropped",
                   type, peer.GetPeerID());
        return false;
      }
      // Type is fixed, so one of the three handlers runs. OnClientLog may delete the client, so
      // code added after these lines must not use the pointer.
      if (type == EN_DMSG_COMMAND) OnCommand(*client, message);
      if (type == EN_DMSG_CLIENT_LOG) OnClientLog(*client, message);
      if (type == EN_DMSG_NET_EVENT) OnNetEvent(*client, message);
      return false;
    case EN_DMSG_WORLD:
    case EN_DMSG_FRAME:
    case EN_DMSG_SESSION_ID:
    case EN_DMSG_OUT_OF_SYNC:
    case EN_DMSG_HOST_MIGRATION:
    case EN_DMSG_STOP_TEST:
      // Only a host sends these; two hosts in one session is a split the checksums reveal.
      LogDropped(peer.GetPeerID(),
                 "@network CommandServer : host message %d from peer %d reached the host; dropped",
                 type, peer.GetPeerID());
      return false;
    default:
      return false;
  }
}

// ---- host migration

bool cl_CommandServer::InitFromClient(cl_CommandDispatcher& client) {
  // Takes the session from the former client, so that the new host speaks over the connection
  // already in use.
  if (auto* former = yarvo::DynamicCast<cl_CommandClient>(&client)) {
    if (former->GetSession()) m_spSession = former->GetSession();
  }
  if (!m_spSession) {
    wire::Log().LogError("#E cl_CommandServer : no network session to take over");
    return false;
  }
  // Brings over clock, queue, waiting commands and kept frames. It has to come before the
  // survivors are added, because their records and the acknowledgement deadline use the clock.
  if (!InitFromDispatcher(client)) return false;
  ReadClientBounds();
  // The survivors have the world; each tells its last frame before new frames are closed.
  for (int id = 0; id < m_spSession->GetPeerCount(); ++id) {
    services::i_Peer* peer = m_spSession->GetPeer(id);
    // The session's host entry and this peer itself are left out. Survivors count as loaded, so
    // the joiner limits do not apply to them and no world has to be sent.
    if (!peer || peer->IsHost() || peer->IsLocal() || !AddClient(*peer, true)) continue;
    // AddClient serves ordinary joiners too, so the mark is set here: SendFrameCommand holds new
    // frames back from this client until it reports its last one.
    if (st_ClientInfo* added = GetClient(*peer)) added->m_Acked = false;
  }
  m_AckDeadline = m_DispatcherTime + kMigrationAckTime;
  // The last frame this peer has, run or still queued.
  int highest = std::max(0, GetLastFrameID());
  float latest = 0.0f;
  for (auto const& entry : m_Queue) {
    if (!entry->m_spFrame) continue;
    // With frame 40 run last and 41 to 43 queued, the result is 43. The survivors are told this
    // number, and their acknowledgements are measured against it.
    highest = std::max(highest, static_cast<int>(entry->m_spFrame->GetFrameID()));
    latest = std::max(latest, entry->m_spFrame->GetFrameTime());
    m_MinDueTime = std::max(m_MinDueTime, entry->m_DueTime);
  }
  m_MigrationFrameID = highest;
  auto message = dispatch::NewMessage(EN_DMSG_HOST_MIGRATION);
  *message << highest << latest;
  m_spSession->SendToAll(*message, 1, 1);
  // The records were collected under an earlier host's numbering of peers and logs and are not
  // compared here.
  ms_PendingCheckSums.clear();
  wire::Log().LogWarning("@network Host Migration max command ID: %i", highest);
  return true;
}

bool cl_CommandServer::AwaitingMigrationAcks() {
  // A negative deadline means no acknowledgement is being waited for, which is the normal state.
  // Otherwise frames are held until the survivors have answered or the deadline passes.
  if (m_AckDeadline < 0.0f) return false;
  bool waiting = false;
  for (st_ClientInfo const* client : m_Clients) waiting = waiting || (client && !client->m_Acked);
  if (waiting && m_DispatcherTime < m_AckDeadline) return true;
  // Frames close again without the late ones, but each stays unacknowledged: a survivor that
  // saw the old host go later than this one (its own link time-out) still tells its last frame,
  // and gets what it lacks in order before any new frame (SendFrameCommand holds those back).
  for (st_ClientInfo* client : m_Clients) {
    if (!client || client->m_Acked) continue;
    wire::Log().LogWarning(
        "@network CommandServer : client %d did not tell its last frame after the host migration",
        client->m_PeerID);
  }
  // Ends the waiting for good, so the warnings above appear once per migration.
  m_AckDeadline = -1.0f;
  return false;
}

// A survivor tells the last frame it has, and the host sends the ones it lacks from m_KeptFrames.
// If the two histories cannot be joined without a gap, the session stops.
void cl_CommandServer::OnMigrationAck(st_ClientInfo& client, services::cl_NetMessage& message) {
  client.m_State = 3;
  int last = 0;
  message >> last;
  if (client.m_Acked) return;  // a second one changes nothing
  // Set before the rest is checked, so the client gets new frames again even if its last frame
  // could not be read. The missing frames are sent within this call and so reach the connection
  // ahead of later ones.
  client.m_Acked = true;
  if (!message.IsValid()) {
    LogDropped(client.m_PeerID,
               "@network CommandServer : a migration acknowledgement of client %d without its last "
               "frame; nothing is sent on",
               client.m_PeerID);
    return;
  }
  int const own = GetLastFrameID();
  // Frames the old host sent only to this client: this host has numbered none of them (and
  // numbered others over them since, when the acknowledgement comes late).
  int const taken = m_MigrationFrameID >= 0 ? m_MigrationFrameID : own;
  // If the takeover stood at frame 40 and the client reports 42, it has run 41 and 42 with
  // contents this host does not know. The worlds may differ, and sending more frames would not
  // repair that.
  if (last > taken) return StopForGap(client.m_PeerID, taken, last);
  services::i_Peer* peer = client.m_spPeer;
  int next = last + 1;
  for (st_KeptFrame const& kept : m_KeptFrames) {
    int const id = static_cast<int>(kept.m_spFrame->GetFrameID());
    // Skips bundles the client already has in full: one that starts at 10 with a count of 3 ends
    // at 12 and is skipped when next is 13.
    if (id + kept.m_Bundle - 1 < next) continue;
    // Stops at a gap in the kept frames, or when the client stands inside a bundle. With next at
    // 12 and a bundle from 10 to 12, resending it would run frames 10 and 11 twice.
    if (id != next || !peer) break;
    auto frame = dispatch::NewMessage(EN_DMSG_FRAME);
    *frame << m_DispatcherTime << kept.m_DueTime << kept.m_DueStep << kept.m_Bundle;
    kept.m_spFrame->NetSave(*frame);
    peer->Send(*frame, 1, 1);
    next = id + kept.m_Bundle;
  }
  // If frames up to the host's last one are still uncovered after the loop, the history does not
  // reach back far enough or was interrupted.
  if (next <= own) return StopForGap(client.m_PeerID, own, last);
  if (last < own) {
    wire::Log().LogWarning(
        "@network CommandServer : frames %d to %d sent on to client %d, which lacked them",
        last + 1, own, client.m_PeerID);
  }
}

// Frame closes no more frames in this state, while entries already queued are still run by the
// base class. The status applies to the whole session, not just to the client that caused it.
void cl_CommandServer::StopForGap(int peerID, int hostFrameID, int clientFrameID) {
  wire::Log().LogError(
      "cl_CommandDispatcher : FrameCommandID Diff on Host Migration HostFrameID: %i, ClientID: %i",
      hostFrameID, clientFrameID);
  wire::Log().LogError(
      "@network CommandServer : the frames of client %d cannot be matched after the host "
      "migration; "
      "the session stops",
      peerID);
  m_Status = EN_STATUS_STOPPED;
}

}  // namespace yarvo::playcore
