// The input controller between two peers of one session in this process (a host and a client on
// game worlds, each with its own game and input controller): a debug command pressed on the
// client runs on both peers in one frame, local only on the client's, a town cheat on the town
// nearest the client's camera; the host refuses one that names another player's dynasty; the host's
// speed reaches both peers in one frame and a client's does not change it.
#include <string>
#include <vector>

#include "InputFixture.h"
#include "NetFixture.h"
#include "TwoPeerSession.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/CommandServer.h"

namespace inputtest {
namespace {

using lockstep::cl_LoopHub;
using orvelii::cl_GameInputEvent;
using orvelii::st_KeyContext;

// What the test's own debug entry saw on each run.
struct st_Seen {
  cl_OrvelWorld* m_pWorld;
  float m_Time;
  st_KeyContext m_Context;
};
std::vector<st_Seen> g_Seen;

void Probe(cl_GeneralInputCtrl& controller, st_KeyContext const& context) {
  cl_OrvelWorld* world = controller.GetWorld();
  g_Seen.push_back({world, world ? world->GetTimeIndex() : -1.0f, context});
}

class InputLockstep : public worldtest::OrvelWorldFixture {
 protected:
  void SetUp() override {
    OrvelWorldFixture::SetUp();
    g_Seen.clear();
    ASSERT_TRUE(playcore::cl_CommandDispatcher::RegisterNetEventClass(cl_GameInputEvent::m_cs));
    JoinTwoPeers(m_Hub, m_GameNode);
    ASSERT_NE(m_Hub.Start(0, "HOST", true, true, "cl_OrvelWorld"), nullptr);
    cl_OrvelWorld& host = World(0);
    host.InitPhysicsData();
    for (int d = 0; d < 2; ++d) {
      cl_Dynasty* dynasty = cl_Dynasty::Create(&host, -1, true, false);
      ASSERT_NE(dynasty, nullptr);
      m_Dynasties[d] = dynasty->GetID();
    }
    host.SetLocalPlayerDynastyId(m_Dynasties[0]);
    // The host's session lets cheats run; the world carries that to the joiner.
    host.SetValueInt(playcore::cl_SimulationController::SessionPropertyName(
                         orvelii::cl_WorldSessionController::kCheatsSection,
                         orvelii::cl_WorldSessionController::kCheatsKey)
                         .c_str(),
                     1);
    ASSERT_NE(m_Hub.Start(1, "CLIENT", false), nullptr);
    ASSERT_TRUE(m_Hub.Server(0)->AddClient(m_Hub.PeerOf(0, 1)));
    ASSERT_TRUE(m_Hub.Server(0)->SendWorld(m_Hub.PeerOf(0, 1)));
    m_Hub.Pump();
    ASSERT_TRUE(m_Hub.Client(1)->HasWorldReceived());
    World(1).SetLocalPlayerDynastyId(m_Dynasties[1]);
    ASSERT_TRUE(m_Hub.Server(0)->BindClient(m_Hub.PeerOf(0, 1), m_Dynasties[1]));
    for (int id = 0; id < 2; ++id) {
      // The controller is the game's child "SimulationController", as in a running game.
      m_Hub[id].m_pGame->AddChild(m_Hub.Controller(id));
      m_Hub[id].m_pGame->m_Settings["DEBUG/CheatsEnabled"] = 1;
      m_Inputs[id] = new cl_GeneralInputCtrl();
      m_Hub.Enter(id);
      m_Hub[id].m_pGame->AttachModule(cl_GeneralInputCtrl::kModuleName, *m_Inputs[id]);
      m_Inputs[id]->AddKeyCommand(1, "probe", nullptr, C::DEVICEINPUT_KEYBOARD_Q, kAlt, Probe, 77);
    }
    for (int turn = 0; turn < 5; ++turn) m_Hub.Turn(0.1f);
  }
  void TearDown() override {
    for (int id = 0; id < 2; ++id) {
      if (m_Hub.Size() > id && m_Hub[id].m_spController)
        m_Hub[id].m_pGame->RemoveChild(m_Hub.Controller(id));
      m_Inputs[id] = nullptr;
    }
    m_GameNode.Unregister();
    m_Hub.m_OnEnter = nullptr;
    m_Hub.TearDown();
    cl_LoopHub::ReleaseWorldNode();
    OrvelWorldFixture::TearDown();
  }

  cl_OrvelWorld& World(int id) {
    return *yarvo::DynamicCast<cl_OrvelWorld>(m_Hub.Controller(id).GetWorld());
  }
  // A remote key command of the client, handed to its controller as its game would.
  void ClientSends(cl_RemoteKeyCommand& command) {
    m_Hub.Enter(1);
    EXPECT_EQ(m_Hub.Controller(1).ProcessCommand(static_cast<playcore::cl_Command&>(command)),
              playcore::COMMAND_CONSUMED);
    for (int turn = 0; turn < 20; ++turn) m_Hub.Turn(0.1f);
  }
  int ProbeIndex() { return static_cast<int>(m_Inputs[1]->GetKeyTable().at(kAlt).size()) - 1; }
  // The speed events each peer was given, handed to its input controller.
  void DeliverGameEvents() {
    for (int id = 0; id < 2; ++id) {
      m_Hub.Enter(id);
      for (auto const& event : m_Hub[id].m_OtherEvents)
        if (yarvo::DynamicCast<cl_GameInputEvent>(event.Get())) m_Inputs[id]->ProcessEvent(*event);
    }
  }

  cl_LoopHub m_Hub;
  cl_SmartPointer<cl_GeneralInputCtrl> m_Inputs[2];
  int m_Dynasties[2] = {};
};

TEST_F(InputLockstep, AClientsDebugKeyRunsOnBothPeersInOneFrameLocalOnlyOnItsOwn) {
  // The client's press only sends the command.
  m_Hub.Enter(1);
  cl_SmartPointer<playcore::cl_InputEvent> alt =
      new playcore::cl_InputEvent(nullptr, "TOGGLE_ALT", 1.0f, shellkit::EN_DEVICE_BUTTONPRESSED);
  m_Inputs[1]->InputEvent(alt);
  cl_SmartPointer<playcore::cl_InputEvent> key =
      new playcore::cl_InputEvent(nullptr, "", 1.0f, shellkit::EN_DEVICE_BUTTONPRESSED);
  key->m_spInputData = new shellkit::cl_DeviceInput();
  key->m_spInputData->SetInputClass(C::DEVICEINPUT_KEYBOARD_Q);
  size_t const before = m_Hub[1].m_pGame->m_Commands.size();
  EXPECT_EQ(m_Inputs[1]->InputEvent(key), playcore::EVENT_CONSUMED);
  EXPECT_TRUE(g_Seen.empty());
  ASSERT_EQ(m_Hub[1].m_pGame->m_Commands.size(), before + 1);
  auto* sent = yarvo::DynamicCast<cl_RemoteKeyCommand>(m_Hub[1].m_pGame->m_Commands.back().Get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->m_aiKeyValues[0], m_Dynasties[1]);
  // The camera the client had when it pressed travels with the command.
  sent->m_KeyVector = {100.0f, 20.0f, -300.0f};
  ClientSends(*sent);

  ASSERT_EQ(g_Seen.size(), 2u);
  bool ranOn[2] = {};
  for (st_Seen const& seen : g_Seen) {
    int const peer = seen.m_pWorld == &World(0) ? 0 : seen.m_pWorld == &World(1) ? 1 : -1;
    ASSERT_NE(peer, -1);
    ranOn[peer] = true;
    EXPECT_EQ(seen.m_Context.m_bLocal, peer == 1) << "peer " << peer;
    EXPECT_EQ(seen.m_Context.m_Dynasty, m_Dynasties[1]);
    EXPECT_EQ(seen.m_Context.m_Modifiers, kAlt);
    EXPECT_EQ(seen.m_Context.m_Index, ProbeIndex());
    EXPECT_EQ(seen.m_Context.m_Parameter, 77);
    EXPECT_EQ(seen.m_Context.m_CameraPosition.x, 100.0f);
    EXPECT_EQ(seen.m_Context.m_CameraPosition.y, 20.0f);
    EXPECT_EQ(seen.m_Context.m_CameraPosition.z, -300.0f);
  }
  EXPECT_TRUE(ranOn[0] && ranOn[1]);
  EXPECT_EQ(g_Seen[0].m_Time, g_Seen[1].m_Time);

  // "more gold" changes both worlds alike for the client's dynasty.
  int const gold = [&] {
    auto const& entries = m_Inputs[1]->GetKeyTable().at(kAlt);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].m_Description == "more gold") return static_cast<int>(i);
    return -1;
  }();
  float const money = World(0).GetDynastyByID(m_Dynasties[1])->GetMoney();
  cl_SmartPointer<cl_RemoteKeyCommand> more = new cl_RemoteKeyCommand();
  more->m_aiKeyValues[0] = m_Dynasties[1];
  more->m_aiKeyValues[1] = kAlt;
  more->m_aiKeyValues[2] = gold;
  more->m_aiKeyValues[3] = 5000;
  ClientSends(*more);
  for (int id = 0; id < 2; ++id)
    EXPECT_EQ(World(id).GetDynastyByID(m_Dynasties[1])->GetMoney(), money + 5000.0f) << id;
}

TEST_F(InputLockstep, ATownCheatChangesTheTownNearestThePressingCameraOnBothPeers) {
  // The same two towns on both peers, west and east.
  orvelgameobjects::cl_Settlement* towns[2][2] = {};
  for (int id = 0; id < 2; ++id) {
    m_Hub.Enter(id);
    if (!World(id).GetTerrain()) {
      kernel::cl_PropertyHolder named;
      named.SetValueString("Name", "Terrain");
      ASSERT_NE(World(id).CreateNewObject("cl_Terrain", &named), nullptr);
    }
    for (int t = 0; t < 2; ++t) {
      towns[id][t] = yarvo::DynamicCast<orvelgameobjects::cl_Settlement>(
          static_cast<cl_Root*>(World(id).CreateNewObject("cl_Settlement", nullptr)));
      ASSERT_NE(towns[id][t], nullptr);
      towns[id][t]->SetPosition({t == 0 ? -5000.0f : 5000.0f, 0.0f, 0.0f});
    }
    EXPECT_EQ(towns[id][1]->GetID(), towns[0][1]->GetID());
  }
  int const rates[2] = {towns[0][0]->GetCrimeRate(), towns[0][1]->GetCrimeRate()};
  int index = -1;
  auto const& entries = m_Inputs[1]->GetKeyTable().at(kAlt);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].m_Description == "mod crimerate +5%") index = static_cast<int>(i);
  cl_SmartPointer<cl_RemoteKeyCommand> command = new cl_RemoteKeyCommand();
  command->m_aiKeyValues[0] = m_Dynasties[1];
  command->m_aiKeyValues[1] = kAlt;
  command->m_aiKeyValues[2] = index;
  command->m_aiKeyValues[3] = 5;
  // The client's camera stood near the east town; the host's own camera plays no part.
  command->m_KeyVector = {4000.0f, 0.0f, 0.0f};
  ClientSends(*command);
  // The rates ease back every game minute, alike on both peers: the east town's rose, the
  // west town's did not.
  for (int t = 0; t < 2; ++t)
    EXPECT_EQ(towns[1][t]->GetCrimeRate(), towns[0][t]->GetCrimeRate()) << t;
  EXPECT_GT(towns[0][1]->GetCrimeRate(), rates[1]);
  EXPECT_LE(towns[0][0]->GetCrimeRate(), rates[0]);
}

TEST_F(InputLockstep, TheHostRefusesADebugKeyThatNamesAnotherPlayersDynasty) {
  cl_SmartPointer<cl_RemoteKeyCommand> forged = new cl_RemoteKeyCommand();
  forged->m_aiKeyValues[0] = m_Dynasties[0];
  forged->m_aiKeyValues[1] = kAlt;
  forged->m_aiKeyValues[2] = ProbeIndex();
  forged->m_aiKeyValues[3] = 77;
  ClientSends(*forged);
  EXPECT_TRUE(g_Seen.empty());
}

TEST_F(InputLockstep, TheHostsSpeedReachesBothPeersInOneFrameAndAClientsChangesNothing) {
  for (int id = 0; id < 2; ++id)
    m_Hub[id].m_OtherEvents.clear(), m_Hub[id].m_OtherEventTimes.clear();
  m_Hub.Enter(0);
  m_Inputs[0]->SetGameSpeed(4.0f, true);
  for (int turn = 0; turn < 20; ++turn) m_Hub.Turn(0.1f);
  float times[2] = {-1.0f, -1.0f};
  for (int id = 0; id < 2; ++id) {
    auto const& events = m_Hub[id].m_OtherEvents;
    for (size_t i = 0; i < events.size(); ++i)
      if (yarvo::DynamicCast<cl_GameInputEvent>(events[i].Get()))
        times[id] = m_Hub[id].m_OtherEventTimes[i];
  }
  EXPECT_GE(times[0], 0.0f);
  EXPECT_EQ(times[0], times[1]);
  DeliverGameEvents();
  for (int id = 0; id < 2; ++id) EXPECT_EQ(m_Hub[id].m_pGame->GetSimulationSpeed(), 4.0f) << id;

  // A client's own speed request never leaves it; one sent through its dispatcher anyway comes
  // back from the host stamped with the client and is refused everywhere.
  for (int id = 0; id < 2; ++id)
    m_Hub[id].m_OtherEvents.clear(), m_Hub[id].m_OtherEventTimes.clear();
  m_Hub.Enter(1);
  m_Inputs[1]->SetGameSpeed(1.0f, false);
  cl_SmartPointer<cl_GameInputEvent> forged =
      new cl_GameInputEvent(cl_GameInputEvent::EN_TYPE_GAMESPEED, 8.0f);
  m_Hub.Controller(1).DispatchNetEvent(*forged);
  for (int turn = 0; turn < 20; ++turn) m_Hub.Turn(0.1f);
  int arrived = 0;
  for (int id = 0; id < 2; ++id)
    for (auto const& event : m_Hub[id].m_OtherEvents)
      arrived += yarvo::DynamicCast<cl_GameInputEvent>(event.Get()) ? 1 : 0;
  EXPECT_EQ(arrived, 2);
  DeliverGameEvents();
  for (int id = 0; id < 2; ++id) EXPECT_EQ(m_Hub[id].m_pGame->GetSimulationSpeed(), 4.0f) << id;
}

}  // namespace
}  // namespace inputtest
