// The networked lockstep across processes: a host and clients, each a copy of this test binary
// in its role, over the ENet back end on 127.0.0.1 with ephemeral ports. Two scenarios: a host
// and two clients play with commands from each; then the host's process is killed, the oldest
// client takes over and the two survivors go on to the same frame and end with the same world.
// And a host and one client with synchronisation logging: one extra draw on the client is found
// by the checksum comparison, and both sides write their logs and stop.
//
// The test steers the players through files in a shared directory: each player writes its state
// ("<role>.state": a word, its latest frame, its session IDs), the hash of its world after each
// frame ("<role>.frames") and at the end the world of the frame the test names ("<role>.save");
// the test writes its orders ("order": "play", "killed", "end <frame>"). Every wait on either
// side is bounded by the players' progress in frames (ProcessPlay.h).
#include "ProcessPlay.h"
#include "peernet/Testing.h"
#include "playcore/GameState.h"

namespace lockstep {

// Draws from the world's generator many times a frame: a busy synchronisation log.
class cl_DrawerSim : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_DrawerSim"; }
  bool Init(cl_SimWorld* world, yarvo::kernel::cl_PropertyHolder const* properties) override {
    return cl_SimObject::Init(world, properties) && RegisterForPhysicsEvent();
  }
  bool ProcessPhysicsEvent(float, float) override {
    int sum = 0;
    for (int i = 0; i < 50; ++i) sum += GetWorld()->WorldRand(1000, "drawer", 1);
    SetValueInt("Sum", sum);
    return true;
  }
};
YARVO_IMPLEMENT_CLASS(cl_DrawerSim, cl_SimObject, 0)

namespace {

using namespace process;

constexpr int kDrawer = 1;  // the ID of the desynchronisation scenario's drawer, its first object

// ---- a player's side

class cl_RolePlayer : public cl_Role {
 public:
  cl_RolePlayer(std::string role, fs::path dir, fs::path writeRoot, std::string scenario)
      : cl_Role(std::move(role), std::move(dir)),
        m_WriteRoot(std::move(writeRoot)),
        m_Desync(scenario == "desync"),
        m_LateSync(scenario == "latesync") {}

 private:
  char const* Open() override {
    bool const host = m_Role == "host";
    if (!OpenEnet(*m_spPlayer, host, m_Dir)) return "no session";
    if (m_Desync) {
      m_spPlayer->m_Game.m_Settings["NETWORK/UseSyncLogger"] = 1;
      m_spPlayer->m_Game.m_Settings["NETWORK/MPTest"] = 1;
      m_spPlayer->m_SyncWhileObject = kDrawer;
    }
    if (m_LateSync) m_spPlayer->m_Game.m_Settings["NETWORK/UseSyncLogger"] = 1;
    if (!m_spPlayer->Start(host ? "HOST" : "CLIENT", host)) return "no controller";
    return nullptr;
  }
  bool Step() override { return m_LateSync ? Follow() : m_Desync ? Diverge() : Act(); }

  cl_SimObject* Walker(int id) const {
    cl_SimWorld* world = m_spPlayer->m_spController->GetWorld();
    return world ? world->GetObjectByID(id) : nullptr;
  }
  bool WalkerHeads(int id, float x) const {
    cl_SimObject* walker = Walker(id);
    return walker && walker->GetValueFloat("DestX") == x;
  }
  void Command(cl_SmartPointer<cl_SimCommand> const& command) {
    m_spPlayer->m_spController->ProcessCommand(*command);
  }

  // One step of the role's script; true once the end order was carried out.
  bool Act() {
    cl_SimulationController& controller = *m_spPlayer->m_spController;
    std::istringstream orders(ReadFile(m_Dir / "order"));
    std::string order;
    int endFrame = -1;
    orders >> order >> endFrame;

    if (order.empty()) {
      bool joined = false;
      if (auto* server = yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher()))
        joined = server->GetClientCount() == 2;
      if (auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher()))
        joined = client->HasWorldReceived();
      // The host learns from here whom to stop sending to.
      if (joined) {
        auto* net = m_spPlayer->m_spNetwork->GetEnd();
        WriteFile(m_Dir / (m_Role + ".player"), std::to_string(net->GetLocalPlayer()));
      }
      Say(joined ? "joined" : "started");
      return false;
    }
    if (order.rfind("mute-", 0) == 0) return HalfSend(order.substr(5));
    if (order == "play") {
      // The host and the first client each make a walker; the second client moves both.
      if (!m_Commanded && m_Role == "host") Command(CreateWalker("host", 1.0f));
      if (!m_Commanded && m_Role == "one") Command(CreateWalker("one", -3.0f));
      m_Commanded = m_Commanded || m_Role != "two";
      if (m_Role == "two" && !m_Commanded && Walker(1) && Walker(2)) {
        Command(Move(1, 12.0f, 4.0f));
        Command(Move(2, -7.0f, 2.0f));
        m_Commanded = true;
      }
      // Played once the moves ran here and some frames more went by.
      if (m_PlayedAt < 0 && WalkerHeads(1, 12.0f) && WalkerHeads(2, -7.0f)) m_PlayedAt = m_Noted;
      Say(m_PlayedAt >= 0 && m_Noted >= m_PlayedAt + 15 ? "played" : "playing");
      return false;
    }
    // The host is gone: the survivors keep every world from here on.
    if (m_spPlayer->m_KeepWorldsFrom < 0) m_spPlayer->m_KeepWorldsFrom = m_Noted + 1;
    if (order == "killed" && m_HalfSent) return AfterHalfSend(order, endFrame);
    if (order == "killed") {
      // Once the first client leads, the second sends a command through it.
      auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher());
      if (m_Role == "two" && !m_MovedAfter && client && client->GetServerPeerID() == 1) {
        Command(Move(1, 0.0f, 0.0f));
        m_MovedAfter = true;
      }
      bool const leads =
          m_Role != "one" || yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
      Say(leads && WalkerHeads(1, 0.0f) ? "moved" : "migrating");
      return false;
    }
    if (m_HalfSent) return AfterHalfSend(order, endFrame);
    if (order == "end" && endFrame >= 0) return HandOverWorld(endFrame);
    return false;
  }

  // The host's frames stop reaching the muted client: the host sends its last command, which
  // only the other client hears; the muted one waits.
  bool HalfSend(std::string const& muted) {
    m_HalfSent = true;
    if (m_Role == "host") {
      if (!m_Muted) {
        auto const id =
            static_cast<peernet::t_PlayerId>(std::stoul(ReadFile(m_Dir / (muted + ".player"))));
        if (!peernet::testing::MuteSends(*m_spPlayer->m_spNetwork->GetEnd(), id))
          return Fail("no mute");
        Command(Move(1, 6.0f, 6.0f));
        m_Muted = true;
      }
      Say("muted");
      return false;
    }
    Say(WalkerHeads(1, 6.0f) ? "heard" : "waiting");
    return false;
  }

  // The host is gone after its half send. The new host sends on what the other survivor lacks
  // (both then go on and end alike), or it lacks the frame itself and both stop with the
  // difference logged.
  bool AfterHalfSend(std::string const& order, int endFrame) {
    cl_SimulationController& controller = *m_spPlayer->m_spController;
    if (m_spPlayer->m_KeepWorldsFrom < 0) m_spPlayer->m_KeepWorldsFrom = m_Noted + 1;
    bool const stopped =
        controller.GetDispatcher()->GetStatus() == cl_CommandDispatcher::EN_STATUS_STOPPED;
    if (order == "end") {
      if (stopped) {
        Say("done");
        return true;
      }
      return endFrame >= 0 && HandOverWorld(endFrame);
    }
    auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher());
    bool const leads =
        m_Role != "one" || yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
    bool const followsOne = m_Role != "two" || (client && client->GetServerPeerID() == 1);
    Say(stopped                                       ? "stopped"
        : leads && followsOne && WalkerHeads(1, 6.0f) ? "caught-up"
                                                      : "migrating");
    return false;
  }

  bool StoppedTheTest() const {
    for (auto const& command : m_spPlayer->m_Game.m_Commands) {
      auto* change = yarvo::DynamicCast<cl_ChangeGameStateCommand>(command.Get());
      if (change && change->m_StateName == "StartMenu") return true;
    }
    return false;
  }

  // The desynchronisation scenario's step; true once the role's log was handed over.
  bool Diverge() {
    cl_SimulationController& controller = *m_spPlayer->m_spController;
    std::istringstream orders(ReadFile(m_Dir / "order"));
    std::string order;
    orders >> order;
    if (order.empty()) {
      auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher());
      auto* server = yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
      Say((server && server->GetClientCount() == 1) || (client && client->HasWorldReceived())
              ? "joined"
              : "started");
      return false;
    }
    if (order == "play") {
      // The host makes the drawer; both run it alike for a while, logging from the frame after
      // the one that made it.
      if (!m_Commanded && m_Role == "host") {
        cl_SmartPointer<cl_SimCommand> create = new cl_SimCommand();
        create->SetValueString("Type", "CreateObj");
        create->SetValueString("ClassName", "cl_DrawerSim");
        Command(create);
      }
      m_Commanded = true;
      if (m_PlayedAt < 0 && Walker(kDrawer)) m_PlayedAt = m_Noted;
      Say(m_PlayedAt >= 0 && m_Noted >= m_PlayedAt + 15 ? "played" : "playing");
      return false;
    }
    // The client draws once more than the host.
    if (m_Role == "one" && !m_MovedAfter) {
      m_spPlayer->m_ExtraDraws = 1;
      m_MovedAfter = true;
    }
    // Once found it stays found: the host leaves as soon as it reads the end order, and a client
    // that hears of it before reading the order itself takes over, and runs again, as the host.
    if (!m_Found) {
      bool handled = false;
      if (m_Role == "host") {
        auto* server = yarvo::DynamicCast<cl_CommandServer>(controller.GetDispatcher());
        handled = server && server->GetClientCount() == 0;
      } else {
        handled =
            controller.GetDispatcher()->GetStatus() == cl_CommandDispatcher::EN_STATUS_STOPPED;
      }
      m_Found = handled && StoppedTheTest();
    }
    if (!m_Found) {
      Say("diverging");
      return false;
    }
    char const* log = m_Role == "host" ? "Async_Host.log" : "Async_Client.log";
    WriteFile(m_Dir / (m_Role + ".async"), ReadFile(m_WriteRoot / "logs" / log));
    Say("found");
    return order == "end";
  }

  // The late joiner's scenario: the host logs from its first frame, the client joins later and
  // both run on; true once the end order came.
  bool Follow() {
    cl_SimulationController& controller = *m_spPlayer->m_spController;
    std::istringstream orders(ReadFile(m_Dir / "order"));
    std::string order;
    orders >> order;
    if (order == "end") return true;
    if (order != "follow") {
      if (m_Role == "host") {
        if (order == "play" && !m_Commanded) {
          cl_SmartPointer<cl_SimCommand> create = new cl_SimCommand();
          create->SetValueString("Type", "CreateObj");
          create->SetValueString("ClassName", "cl_DrawerSim");
          Command(create);
          m_Commanded = true;
        }
        Say(Walker(kDrawer) && m_Noted >= 20 ? "played" : "playing");
      } else {
        auto* client = yarvo::DynamicCast<cl_CommandClient>(controller.GetDispatcher());
        Say(client && client->HasWorldReceived() ? "joined" : "started");
      }
      return false;
    }
    if (m_PlayedAt < 0) m_PlayedAt = m_Noted;
    Say(m_Noted >= m_PlayedAt + 40 ? "followed" : "following");
    return false;
  }

  fs::path m_WriteRoot;
  bool m_Desync = false;
  bool m_LateSync = false;
  bool m_Commanded = false;
  int m_PlayedAt = -1;  // the frame by which the moves had run here
  bool m_MovedAfter = false;
  bool m_Found = false;     // the desynchronisation was found and handled here
  bool m_HalfSent = false;  // the host's last frames reached one client only
  bool m_Muted = false;
};

// A player's process: runs only when the test below started it.
TEST_F(NetPlayProcess, Role) {
  char const* role = std::getenv(kRoleVariable);
  char const* dir = std::getenv(kDirVariable);
  if (!role || !dir) GTEST_SKIP() << "runs inside the NetPlayProcesses tests";
  char const* scenario = std::getenv(kScenarioVariable);
  cl_RolePlayer player(role, dir, m_User, scenario ? scenario : "");
  EXPECT_TRUE(player.Play());
}

TEST(NetPlayProcesses, HostAndTwoClientsOverLoopbackEndAlikeAfterTheHostIsKilled) {
  fs::path const dir = ProcessDir("netplay");
  cl_Processes players(dir, "migrate");
  ASSERT_TRUE(players.StartSession({"one", "two"})) << players.Logs();

  // Commands from each, seen by all.
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll({"host", "one", "two"}, "played")) << players.Logs();

  // The host's process dies; the first client takes over and the second's command goes through it.
  players.Kill("host");
  WriteFile(dir / "order", "killed");
  ASSERT_TRUE(players.AwaitAll({"one", "two"}, "moved")) << players.Logs();
  int const endFrame = std::max(ReadState(dir, "one").frame, ReadState(dir, "two").frame) + 20;
  WriteFile(dir / "order", "end " + std::to_string(endFrame));
  ASSERT_TRUE(players.AwaitAll({"one", "two"}, "done")) << players.Logs();
  EXPECT_EQ(players.Wait("one", kStageLimit), 0) << players.Logs();
  EXPECT_EQ(players.Wait("two", kStageLimit), 0) << players.Logs();

  // The same world at the end, the same world after every frame each pair ran, and no frame
  // missing on the second client across the change of host.
  std::string const save = ReadFile(dir / "one.save");
  EXPECT_FALSE(save.empty());
  EXPECT_EQ(save, ReadFile(dir / "two.save"));
  auto const host = ReadFrames(dir / "host.frames");
  auto const one = ReadFrames(dir / "one.frames");
  auto const two = ReadFrames(dir / "two.frames");
  EXPECT_GT(CommonFrames(host, one), 15);
  EXPECT_GT(CommonFrames(host, two), 15);
  EXPECT_GT(CommonFrames(one, two), 30);
  ASSERT_FALSE(two.empty());
  EXPECT_GE(two.rbegin()->first, endFrame);
  EXPECT_GT(endFrame, host.empty() ? 0 : host.rbegin()->first);
  EXPECT_EQ(two.rbegin()->first - two.begin()->first + 1, static_cast<int>(two.size()))
      << "a frame went missing";
  // The session IDs came from the host to each client.
  st_State const hostState = ReadState(dir, "host");
  for (char const* role : {"one", "two"}) {
    st_State const state = ReadState(dir, role);
    EXPECT_EQ(state.major, hostState.major) << role;
    EXPECT_EQ(state.minor, hostState.minor) << role;
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// The host's process reaches one client with its last frames and is killed before it sends
// them to the other. When the first client (the next host) has them, the second gets them from
// it and both end alike with no frame missing; when only the second has them, the next host
// cannot number them, and both stop with the difference logged instead of running on apart.
TEST(NetPlayProcesses, FramesTheKilledHostSentToOneClientOnlyReachTheOtherOrStopBoth) {
  for (char const* muted : {"two", "one"}) {
    SCOPED_TRACE(muted);
    char const* heard = std::string(muted) == "two" ? "one" : "two";
    fs::path const dir = ProcessDir((std::string("halfsend-") + muted).c_str());
    cl_Processes players(dir, "migrate");
    ASSERT_TRUE(players.StartSession({"one", "two"})) << players.Logs();
    WriteFile(dir / "order", "play");
    ASSERT_TRUE(players.AwaitAll({"host", "one", "two"}, "played")) << players.Logs();

    WriteFile(dir / "order", std::string("mute-") + muted);
    ASSERT_TRUE(players.AwaitAll({"host"}, "muted") && players.AwaitAll({heard}, "heard"))
        << players.Logs();
    EXPECT_EQ(ReadState(dir, muted).word, "waiting");
    // The muted one ran this far before the host died; whatever the next host numbers after it
    // may differ from what the other ran when that one tells its last frame late.
    int const mutedFrame = ReadState(dir, muted).frame;
    players.Kill("host");
    WriteFile(dir / "order", "killed");
    char const* const outcome = std::string(muted) == "two" ? "caught-up" : "stopped";
    ASSERT_TRUE(players.AwaitAll({"one", "two"}, outcome)) << players.Logs();
    int endFrame = -1;
    if (std::string(muted) == "two")
      endFrame = std::max(ReadState(dir, "one").frame, ReadState(dir, "two").frame) + 20;
    WriteFile(dir / "order", "end " + std::to_string(endFrame));
    ASSERT_TRUE(players.AwaitAll({"one", "two"}, "done")) << players.Logs();
    EXPECT_EQ(players.Wait("one", kStageLimit), 0) << players.Logs();
    EXPECT_EQ(players.Wait("two", kStageLimit), 0) << players.Logs();

    // Every frame both survivors ran left the same world (in the stopped case, up to the muted
    // one's last).
    auto one = ReadFrames(dir / "one.frames");
    auto two = ReadFrames(dir / "two.frames");
    if (std::string(muted) == "one") {
      one.erase(one.upper_bound(mutedFrame), one.end());
      two.erase(two.upper_bound(mutedFrame), two.end());
    }
    EXPECT_GT(CommonFrames(one, two), 15);
    std::string const logs = ReadFile(dir / "one.log") + ReadFile(dir / "two.log");
    if (std::string(muted) == "two") {
      EXPECT_EQ(ReadFile(dir / "one.save"), ReadFile(dir / "two.save"));
      EXPECT_FALSE(ReadFile(dir / "one.save").empty());
      ASSERT_FALSE(two.empty());
      EXPECT_EQ(two.rbegin()->first - two.begin()->first + 1, static_cast<int>(two.size()))
          << "a frame went missing";
      EXPECT_EQ(logs.find("FrameCommandID Diff"), std::string::npos);
    } else {
      EXPECT_NE(logs.find("FrameCommandID Diff on Host Migration"), std::string::npos)
          << players.Logs();
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
  }
}

TEST(NetPlayProcesses, AnExtraDrawOnAClientIsFoundAndBothSidesWriteTheirLogsAndStop) {
  fs::path const dir = ProcessDir("netsync");
  cl_Processes players(dir, "desync");
  ASSERT_TRUE(players.StartSession({"one"})) << players.Logs();
  // Both log from the frame after the one that made the drawer.
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll({"host", "one"}, "played")) << players.Logs();

  // The client's extra draw: the host finds it by the checksums, the client answers with its
  // entry and stops, the host removes it, and the test run ends on both (14, "StartMenu").
  WriteFile(dir / "order", "diverge");
  ASSERT_TRUE(players.AwaitAll({"host", "one"}, "found")) << players.Logs();
  WriteFile(dir / "order", "end");
  EXPECT_EQ(players.Wait("host", kStageLimit), 0) << players.Logs();
  EXPECT_EQ(players.Wait("one", kStageLimit), 0) << players.Logs();
  // From the first difference on, as many entries as there were, at most 300.
  for (char const* role : {"host", "one"}) {
    int const lines = CountLines(ReadFile(dir / (std::string(role) + ".async")));
    EXPECT_GT(lines, 0) << role;
    EXPECT_LE(lines, 300) << role;
  }
  std::string const hostLog = ReadFile(dir / "host.log");
  std::string const clientLog = ReadFile(dir / "one.log");
  EXPECT_NE(hostLog.find("Client out of sync"), std::string::npos);
  EXPECT_NE(hostLog.find("Out of sync ID:"), std::string::npos);
  EXPECT_NE(clientLog.find("Out of sync ID:"), std::string::npos);
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// A client that joins a game in progress numbers its sync log on from the host's, so their
// checksums compare the same frames: nothing is out of sync.
TEST(NetPlayProcesses, ALateJoinersSyncLogLinesUpWithTheHosts) {
  fs::path const dir = ProcessDir("netlatesync");
  cl_Processes players(dir, "latesync");
  std::string port;
  ASSERT_TRUE(players.StartHost(port)) << players.Logs();
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll({"host"}, "played")) << players.Logs();
  ASSERT_TRUE(players.Start("one", port) && players.AwaitAll({"one"}, "joined")) << players.Logs();
  WriteFile(dir / "order", "follow");
  ASSERT_TRUE(players.AwaitAll({"host", "one"}, "followed")) << players.Logs();
  WriteFile(dir / "order", "end");
  EXPECT_EQ(players.Wait("host", kStageLimit), 0) << players.Logs();
  EXPECT_EQ(players.Wait("one", kStageLimit), 0) << players.Logs();
  std::string const hostLog = ReadFile(dir / "host.log");
  EXPECT_EQ(hostLog.find("Client out of sync"), std::string::npos) << players.Logs();
  EXPECT_NE(hostLog.find("Processed:"), std::string::npos) << players.Logs();
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace lockstep
