// The rows of Hostile.h, each in processes of its own: the honest host and clients play (each
// makes a walker and sends it a new destination every ten frames), the attacker joins and
// attacks, the honest players run on to a frame the test names and hand over their worlds of
// that frame. Orders to the players: "play", "attack", "end <frame>".
#include "Hostile.h"
#include "ProcessPlay.h"
#include "kernel/ClassRegistrar.h"
#include "kernel/SerializeStream.h"
#include "playcore/MeasureCommands.h"

namespace lockstep {

// A net event that every player of this program takes, so that an attack may lie in one.
class cl_HostileNetEvent : public i_GameEvent {
  YARVO_DECLARE_CLASS()
 public:
  char const* NameOfClass() const override { return "cl_HostileNetEvent"; }
};
YARVO_IMPLEMENT_CLASS(cl_HostileNetEvent, i_GameEvent, 0)

namespace {

using namespace process;

constexpr char const* kAttackVariable = "ORVELII_NETPLAY_ATTACK";
constexpr char const* kHostileTest = "NetPlayProcess.HostileRole";

st_Attack const* FindAttack(std::string const& name) {
  for (st_Attack const& row : Attacks())
    if (name == row.name) return &row;
  return nullptr;
}

struct st_Orders {
  std::string order;
  int endFrame = -1;
};

st_Orders ReadOrders(fs::path const& dir) {
  st_Orders orders;
  std::istringstream in(ReadFile(dir / "order"));
  in >> orders.order >> orders.endFrame;
  return orders;
}

// ---- the players' side

// A role's step with the test's orders.
class cl_OrderedRole : public cl_Role {
 public:
  using cl_Role::cl_Role;

 protected:
  virtual bool Act(st_Orders const& orders) = 0;
  bool Step() override { return Act(ReadOrders(m_Dir)); }

  bool Joined() const {
    cl_CommandDispatcher* dispatcher =
        m_spPlayer->m_spController ? m_spPlayer->m_spController->GetDispatcher() : nullptr;
    if (auto* server = yarvo::DynamicCast<cl_CommandServer>(dispatcher))
      return server->GetClientCount() >= 1;
    auto* client = yarvo::DynamicCast<cl_CommandClient>(dispatcher);
    return client && client->HasWorldReceived();
  }
};

// The host and the honest clients.
class cl_HonestRole : public cl_OrderedRole {
 public:
  using cl_OrderedRole::cl_OrderedRole;

 private:
  char const* Open() override {
    bool const host = m_Role == "host";
    return OpenEnet(*m_spPlayer, host, m_Dir) && m_spPlayer->Start(host ? "HOST" : "CLIENT", host)
               ? nullptr
               : "no session";
  }

  // The walker this role made: the host's is the first object, the first client's the second.
  int OwnWalker() const { return m_Role == "host" ? 1 : m_Role == "one" ? 2 : -1; }
  cl_SimObject* Walker(int id) const {
    cl_SimWorld* world = m_spPlayer->m_spController->GetWorld();
    return world ? world->GetObjectByID(id) : nullptr;
  }
  void Command(cl_SmartPointer<cl_SimCommand> const& command) {
    m_spPlayer->m_spController->ProcessCommand(*command);
  }

  bool Act(st_Orders const& orders) override {
    if (orders.order.empty()) {
      Say(Joined() ? "joined" : "started");
      return false;
    }
    // The worlds of every frame from the attack on, for the end.
    if (orders.order != "play" && m_spPlayer->m_KeepWorldsFrom < 0)
      m_spPlayer->m_KeepWorldsFrom = m_Noted + 1;
    if (!m_Created && OwnWalker() > 0) {
      Command(CreateWalker(m_Role.c_str(), m_Role == "host" ? 1.0f : -3.0f));
      m_Created = true;
    }
    // Every ten frames a new destination for the own walker, once both walkers are there.
    if (OwnWalker() > 0 && Walker(1) && Walker(2) && m_Noted >= m_MovedAt + 10) {
      m_MovedAt = m_Noted;
      float const x = static_cast<float>((m_Noted / 10) % 7) - 3.0f;
      Command(Move(OwnWalker(), x, m_Role == "host" ? 2.0f : -2.0f));
    }
    if (m_PlayedAt < 0 && Walker(1) && Walker(2)) m_PlayedAt = m_Noted;
    if (orders.order == "end" && orders.endFrame >= 0) return HandOverWorld(orders.endFrame);
    Say(m_PlayedAt >= 0 && m_Noted >= m_PlayedAt + 15 ? "played" : "playing");
    return false;
  }

  bool m_Created = false;
  int m_MovedAt = -10;
  int m_PlayedAt = -1;
};

// The attacker: a client that runs the row's steps once the test orders the attack.
class cl_HostileRole : public cl_OrderedRole {
 public:
  cl_HostileRole(fs::path dir, st_Attack const& row)
      : cl_OrderedRole("hostile", std::move(dir)), m_Row(row) {}

 private:
  char const* Open() override {
    char const* port = std::getenv(kPortVariable);
    m_Attacker = std::make_unique<cl_Attacker>(*m_spPlayer, port ? port : "");
    if (!m_Row.joins) return nullptr;
    return OpenEnet(*m_spPlayer, false, m_Dir) && m_spPlayer->Start("CLIENT", false) ? nullptr
                                                                                     : "no session";
  }

  bool Act(st_Orders const& orders) override {
    if (orders.order == "end") return true;
    if (m_Row.joins && !Joined()) {
      Say("started");
      return false;
    }
    if (orders.order != "attack" || m_Done) {
      Say(m_Done ? "attacked" : "joined");
      return false;
    }
    m_Done = m_Row.act(*m_Attacker);
    m_Attacker->NextTurn();
    Say(m_Done ? "attacked" : "attacking");
    return false;
  }

  st_Attack const& m_Row;
  std::unique_ptr<cl_Attacker> m_Attacker;
  bool m_Done = false;
};

// ---- the test's side

struct NetPlayHostile : ::testing::TestWithParam<st_Attack> {};

// A player's process: runs only when a row below started it.
TEST_F(NetPlayProcess, HostileRole) {
  char const* role = std::getenv(kRoleVariable);
  char const* dir = std::getenv(kDirVariable);
  char const* attack = std::getenv(kAttackVariable);
  if (!role || !dir || !attack) GTEST_SKIP() << "runs inside the NetPlayHostile tests";
  st_Attack const* row = FindAttack(attack);
  ASSERT_NE(row, nullptr) << attack;
  ASSERT_TRUE(cl_CommandDispatcher::RegisterNetEventClass(cl_HostileNetEvent::m_cs));
  if (std::string(role) == "hostile") {
    cl_HostileRole player(dir, *row);
    EXPECT_TRUE(player.Play());
  } else {
    cl_HonestRole player(role, dir);
    EXPECT_TRUE(player.Play());
  }
}

TEST_P(NetPlayHostile, TheHonestPlayersEndAlikeAndTheAttackIsLogged) {
  st_Attack const& row = GetParam();
  if (row.alone) GTEST_SKIP() << "a test of its own runs this attack";
  fs::path const dir = ProcessDir((std::string("hostile-") + row.name).c_str());
  cl_Processes players(dir, "hostile", kHostileTest);
  std::vector<std::pair<char const*, std::string>> const attack{{kAttackVariable, row.name}};
  std::vector<char const*> honest{"host", "one", "two"};
  honest.resize(1 + std::clamp(row.clients, 1, 2));
  std::vector<char const*> const clients(honest.begin() + 1, honest.end());

  std::string port;
  ASSERT_TRUE(players.StartHost(port, attack)) << players.Logs();
  if (row.joinsFirst) {
    ASSERT_TRUE(players.Start("hostile", port, attack) && players.AwaitAll({"hostile"}, "joined"))
        << players.Logs();
  }
  for (char const* client : clients)
    ASSERT_TRUE(players.Start(client, port, attack) && players.AwaitAll({client}, "joined"))
        << players.Logs();
  ASSERT_TRUE(players.AwaitAll(honest, "joined")) << players.Logs();
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll(honest, "played")) << players.Logs();
  if (!row.joinsFirst) {
    ASSERT_TRUE(players.Start("hostile", port, attack)) << players.Logs();
    if (row.joins) {
      ASSERT_TRUE(players.AwaitAll({"hostile"}, "joined")) << players.Logs();
    }
  }

  WriteFile(dir / "order", "attack");
  ASSERT_TRUE(players.AwaitAll({"hostile"}, "attacked")) << players.Logs();
  // What the attacker sent is on its way, not yet arrived: the end waits until the attack has
  // been seen, so that the rows check what the host did with it.
  ASSERT_TRUE(players.AwaitLogged(row.loggedBy, row.logged))
      << row.loggedBy << " did not log \"" << row.logged << "\" within "
      << std::chrono::duration_cast<std::chrono::seconds>(kStageLimit).count() << " s\n"
      << players.Logs();
  // The honest ones play on for a while after the attack.
  int endFrame = 0;
  for (char const* role : honest) endFrame = std::max(endFrame, ReadState(dir, role).frame);
  endFrame += 30;
  WriteFile(dir / "order", "end " + std::to_string(endFrame));
  ASSERT_TRUE(players.AwaitAll(honest, "done")) << players.Logs();
  for (char const* role : honest)
    EXPECT_EQ(players.Wait(role, kStageLimit), 0) << role << "\n" << players.Logs();

  std::string const save = ReadFile(dir / "host.save");
  EXPECT_FALSE(save.empty());
  for (char const* client : clients)
    EXPECT_EQ(ReadFile(dir / (std::string(client) + ".save")), save) << client;
  std::string const log = ReadFile(dir / (std::string(row.loggedBy) + ".log"));
  EXPECT_NE(log.find(row.logged), std::string::npos)
      << row.loggedBy << " did not log \"" << row.logged << "\"\n"
      << players.Logs();
  if (row.capped) {
    int lines = 0;
    for (size_t at = log.find(row.capped); at != std::string::npos;
         at = log.find(row.capped, at + 1))
      ++lines;
    EXPECT_LE(lines, row.cap) << row.loggedBy << " logged \"" << row.capped << "\" " << lines
                              << " times";
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Attacks, NetPlayHostile, ::testing::ValuesIn(Attacks()),
                         [](::testing::TestParamInfo<st_Attack> const& info) {
                           return std::string(info.param.name);
                         });

// ---- the rows of this file

// The oldest client claims the host's place while the host lives, before the host and every
// member.
bool ClaimTheHost(cl_Attacker& attacker) {
  std::vector<unsigned char> const claim{7, 1, 0, 0, 0};  // HOSTCLAIM, epoch 1
  attacker.SendControl(attacker.HostPlayer(), claim);
  for (auto member : attacker.Members()) attacker.SendControl(member, claim);
  return true;
}
cl_AttackRow const kClaim({.name = "ClaimTheHostWhileItLives",
                           .act = &ClaimTheHost,
                           .loggedBy = "host",
                           .logged = "host claim",
                           .clients = 2,
                           .joinsFirst = true});

// A measure for no player at all (host ID -1), which only the world itself may start.
bool StartAMeasureForNoPlayer(cl_Attacker& attacker) {
  cl_SmartPointer<cl_SimCreateMeasureCommand> measure = new cl_SimCreateMeasureCommand(7);
  measure->SetHostID(-1);
  attacker.Player().m_spController->ProcessCommand(*measure);
  return true;
}
cl_AttackRow const kNoPlayer({.name = "MeasureForNoPlayer",
                              .act = &StartAMeasureForNoPlayer,
                              .loggedBy = "host",
                              .logged = "acting for another player"});

// Thousands of damaged commands: the host logs a few and counts the rest.
bool SendDamagedCommands(cl_Attacker& attacker) {
  for (int i = 0; i < 300; ++i) {
    auto message = cl_Attacker::Message(EN_DMSG_COMMAND);
    *message << 0x7F7F7F7F << i;
    attacker.SendToHost(*message);
  }
  return attacker.Turn() >= 9;
}
cl_AttackRow const kDamaged({.name = "DamagedCommandFlood",
                             .act = &SendDamagedCommands,
                             .loggedBy = "host",
                             .logged = "more bad messages from peer"});

// A message over the transport's limit, in pieces the host's transport drops.
bool SendOversizeMessage(cl_Attacker& attacker) {
  return yarvo::platform::peernet::testing::SendOversize(
             *attacker.Net(), attacker.HostPlayer(),
             yarvo::platform::peernet::kMaxMessageSize + 1) ||
         attacker.Turn() > 0;
}
cl_AttackRow const kOversize({.name = "MessageOverTheLimit",
                              .act = &SendOversizeMessage,
                              .loggedBy = "host",
                              .logged = "over the limit"});

// A link of the attack's own to the host, saying hello with the application's identifier and
// the build check given; it lives until the attacker ends.
void JoinOnItsOwn(cl_Attacker& attacker, uint64_t buildCheck) {
  auto end = yarvo::platform::peernet::CreateEnet();
  if (!end) return;
  yarvo::platform::peernet::st_ConnectSettings join;
  join.hostAddress = "127.0.0.1";
  join.hostPort = attacker.HostPort();
  join.localPort = 0;
  std::copy(std::begin(kGuid), std::end(kGuid), join.appGuid.begin());
  join.buildCheck = buildCheck;
  if (end->Connect(join)) attacker.Ends().push_back(std::move(end));
}

// Runs the attack's own links a turn; how many of them are through with their join (admitted
// or not).
int PollOwnLinks(cl_Attacker& attacker) {
  int settled = 0;
  yarvo::platform::peernet::st_Event event;
  for (auto& end : attacker.Ends()) {
    end->Update();
    while (end->PollEvent(event)) {
      settled += event.type == yarvo::platform::peernet::en_EventType::CONNECT_COMPLETE ||
                         event.type == yarvo::platform::peernet::en_EventType::CONNECT_ABORTED
                     ? 1
                     : 0;
    }
  }
  return settled;
}

// A crowd of joiners that take the world and never finish loading it.
bool JoinAsACrowd(cl_Attacker& attacker) {
  if (attacker.Turn() == 0) {
    // The crowd runs the same build, so only the loading bound can turn it away.
    for (int i = 0; i < 12; ++i)
      JoinOnItsOwn(attacker, yarvo::cl_ClassRegistrar::GetClassTableHash());
  }
  PollOwnLinks(attacker);
  return attacker.Turn() >= 300;
}
cl_AttackRow const kCrowd({.name = "JoinersThatNeverLoad",
                           .act = &JoinAsACrowd,
                           .loggedBy = "host",
                           .logged = "joiners are still loading",
                           .joins = false});

// One client sends a hundred thousand valid commands (about 3 MB), two thousand a turn: the
// host holds it to its share a frame, and the honest players' commands go on in their frames.
bool FloodWithCommands(cl_Attacker& attacker) {
  for (int i = 0; i < 2000; ++i) {
    attacker.Player().m_spController->ProcessCommand(*Move(999, static_cast<float>(i % 7), 1.0f));
  }
  return attacker.Turn() >= 49;
}
cl_AttackRow const kFlood({.name = "FloodOfCommands",
                           .act = &FloodWithCommands,
                           .loggedBy = "host",
                           .logged = "commands past its share"});

// A net event whose compressed part inflates to 6 MiB of zeros from a few kilobytes: the host
// stops at its small limit for a peer's events.
bool SendACompressedBomb(cl_Attacker& attacker) {
  cl_SmartPointer<cl_HostileNetEvent> event = new cl_HostileNetEvent();
  std::vector<unsigned char> const zeros(6u << 20, 0);
  event->SetValueBLOB("Payload", zeros.data(), static_cast<int>(zeros.size()));
  auto message = cl_Attacker::Message(EN_DMSG_NET_EVENT);
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_WIRE | yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(*event);
  out.Save(*message);
  attacker.SendToHost(*message);
  return true;
}
cl_AttackRow const kBomb({.name = "CompressedBomb",
                          .act = &SendACompressedBomb,
                          .loggedBy = "host",
                          .logged = "inflates beyond"});

// Ten thousand net events in streams no peer may send (classes by this process's registration
// index), a thousand a turn: the host writes a few lines of each kind a second and counts the
// rest, the stream's own error lines included.
bool SendBadStreams(cl_Attacker& attacker) {
  static std::vector<unsigned char> const stream = [] {
    cl_SmartPointer<cl_HostileNetEvent> event = new cl_HostileNetEvent();
    auto message = cl_Attacker::Message(EN_DMSG_NET_EVENT);
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_CLONE);
    out.AddSerializeable(*event);
    out.Save(*message);
    return std::vector<unsigned char>(message->GetData(), message->GetData() + message->GetSize());
  }();
  for (int i = 0; i < 1000; ++i) attacker.SendRaw(attacker.HostPlayer(), stream);
  return attacker.Turn() >= 9;
}
cl_AttackRow const kBadStreams({.name = "BadStreamFlood",
                                .act = &SendBadStreams,
                                .loggedBy = "host",
                                .logged = "more bad messages from peer",
                                .capped = "cl_SerializeStream Error",
                                .cap = 300});

// A program built otherwise (another class table) says hello: refused at once, with the reason.
bool JoinWithAnotherBuild(cl_Attacker& attacker) {
  if (attacker.Turn() == 0)
    JoinOnItsOwn(attacker, yarvo::cl_ClassRegistrar::GetClassTableHash() ^ 1u);
  return PollOwnLinks(attacker) > 0 || attacker.Turn() >= 500;
}
cl_AttackRow const kBuild({.name = "AnotherBuild",
                           .act = &JoinWithAnotherBuild,
                           .loggedBy = "host",
                           .logged = "a joiner runs another build of the program",
                           .joins = false});

// One address fails to join again and again: after a few failures the host refuses it for a
// while without looking further.
bool FailToJoinAgainAndAgain(cl_Attacker& attacker) {
  int const tries = yarvo::platform::peernet::kFailedJoinLimit + 2;
  bool const through = PollOwnLinks(attacker) > 0;
  int const made = static_cast<int>(attacker.Ends().size());
  if (made == 0 || (through && made < tries)) {
    JoinOnItsOwn(attacker, yarvo::cl_ClassRegistrar::GetClassTableHash() ^ 1u);
  }
  return (through && made >= tries) || attacker.Turn() >= 1500;
}
cl_AttackRow const kRepeated({.name = "RepeatedFailedJoins",
                              .act = &FailToJoinAgainAndAgain,
                              .loggedBy = "host",
                              .logged = "are refused for",
                              .joins = false});

// ---- a join flood beside honest joiners

// 43 links from one address that say hello with the right build and never load (40 hello links
// and 3 joiners the host would admit); each that the host turns away or removes makes room for
// another, one every tenth turn, until the test ends the flood.
constexpr int kFloodLinks = 43;
bool FloodWithJoiners(cl_Attacker& attacker) {
  auto& ends = attacker.Ends();
  if (attacker.Turn() == 0) {
    for (int i = 0; i < kFloodLinks; ++i)
      JoinOnItsOwn(attacker, yarvo::cl_ClassRegistrar::GetClassTableHash());
  }
  yarvo::platform::peernet::st_Event event;
  std::erase_if(ends, [&](auto& end) {
    bool settled = false;
    end->Update();
    while (end->PollEvent(event)) {
      settled = settled ||
                (event.type == yarvo::platform::peernet::en_EventType::CONNECT_COMPLETE &&
                 event.result != yarvo::platform::peernet::en_ConnectResult::OK) ||
                event.type == yarvo::platform::peernet::en_EventType::CONNECT_ABORTED;
    }
    return settled;
  });
  if (attacker.Turn() % 10 == 0 && static_cast<int>(ends.size()) < kFloodLinks) {
    JoinOnItsOwn(attacker, yarvo::cl_ClassRegistrar::GetClassTableHash());
  }
  return false;  // it floods until the test ends it
}
cl_AttackRow const kJoinFlood({.name = "JoinFlood",
                               .act = &FloodWithJoiners,
                               .loggedBy = "host",
                               .logged = "refused: busy",
                               .joins = false,
                               .alone = true});

// While one address floods the host with joiners that never load, honest players from another
// address join 5, 35 and 75 seconds of game time into the flood (the host's frames, ten a
// second): each gets its world well within the load time-out, their address is never banned,
// the flood's silent joiners give their slot up, and every honest player ends with the same
// world.
TEST(NetPlayJoinFlood, HonestJoinersFromAnotherAddressGetTheirWorlds) {
  st_Attack const* row = FindAttack("JoinFlood");
  ASSERT_NE(row, nullptr);
  fs::path const dir = ProcessDir("hostile-JoinFlood");
  cl_Processes players(dir, "hostile", kHostileTest);
  std::vector<std::pair<char const*, std::string>> const attack{{kAttackVariable, row->name}};
  std::string port;
  ASSERT_TRUE(players.StartHost(port, attack)) << players.Logs();
  ASSERT_TRUE(players.Start("one", port, attack) && players.AwaitAll({"one"}, "joined"))
      << players.Logs();
  WriteFile(dir / "order", "play");
  ASSERT_TRUE(players.AwaitAll({"host", "one"}, "played")) << players.Logs();
  ASSERT_TRUE(players.Start("hostile", port, attack)) << players.Logs();
  WriteFile(dir / "order", "attack");
  ASSERT_TRUE(players.AwaitLogged("host", row->logged)) << players.Logs();
  int const start = ReadState(dir, "host").frame;

  std::vector<std::pair<char const*, std::string>> const late{{kAttackVariable, row->name},
                                                              {kFromVariable, "127.0.0.2"}};
  std::vector<char const*> honest{"host", "one"};
  struct st_Joiner {
    char const* role;
    int seconds;
  };
  for (st_Joiner const joiner :
       {st_Joiner{"late1", 5}, st_Joiner{"late2", 35}, st_Joiner{"late3", 75}}) {
    SCOPED_TRACE(joiner.role);
    ASSERT_TRUE(players.AwaitFrame("host", start + 10 * joiner.seconds)) << players.Logs();
    ASSERT_TRUE(players.Start(joiner.role, port, late)) << players.Logs();
    // It has the world and runs the frames within 200 of the host's frames (20 s of game), far
    // below NETWORK/JoinLoadTimeOut, for which the flood's joiners used to hold the slots.
    ASSERT_TRUE(players.AwaitAll({joiner.role}, "played", 200)) << players.Logs();
    honest.push_back(joiner.role);
  }

  int endFrame = 0;
  for (char const* role : honest) endFrame = std::max(endFrame, ReadState(dir, role).frame);
  endFrame += 30;
  WriteFile(dir / "order", "end " + std::to_string(endFrame));
  ASSERT_TRUE(players.AwaitAll(honest, "done")) << players.Logs();
  for (char const* role : honest)
    EXPECT_EQ(players.Wait(role, kStageLimit), 0) << role << "\n" << players.Logs();
  std::string const save = ReadFile(dir / "host.save");
  EXPECT_FALSE(save.empty());
  for (char const* role : honest)
    EXPECT_EQ(ReadFile(dir / (std::string(role) + ".save")), save) << role;
  EXPECT_GT(CommonFrames(ReadFrames(dir / "host.frames"), ReadFrames(dir / "one.frames")),
            endFrame - start);

  std::string const log = ReadFile(dir / "host.log");
  EXPECT_EQ(log.find("joins from 127.0.0.2 are refused"), std::string::npos)
      << "the honest address was banned";
  EXPECT_NE(log.find("said nothing while loading"), std::string::npos)
      << "no silent joiner gave its slot up";
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace lockstep
