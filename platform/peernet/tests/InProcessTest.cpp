// The in-process back end: a mesh formed by the host's admission, sends, loss, removal and the
// election of a new host, all on a stepped clock.
#include <gtest/gtest.h>

#include "PeernetTestSupport.h"
#include "os/Testing.h"
#include "peernet/InProcess.h"

namespace yarvo::platform::peernet {
namespace {

using testing::Bytes;
using testing::Drain;
using testing::OfType;
using testing::Text;

// The stepped clock counts in nanoseconds, so this is one millisecond; every clock value in the
// file is a multiple of it.
constexpr int64_t kMs = 1000000;

class InProcess : public ::testing::Test {
 protected:
  // Puts the whole process on a hand-stepped clock, which then moves by Run's steps instead of by
  // real waiting.
  void SetUp() override { os::testing::SetClock(1000 * kMs); }
  // The clock override is process-wide, so it has to be undone here or the next test would run on
  // a frozen clock.
  void TearDown() override { os::testing::UseRealClock(); }

  // Port 2801 matches Join's default, and the reserved data is what the enumeration test reads
  // back. The check is EXPECT because gtest's ASSERT macros only compile in functions that return
  // void.
  std::unique_ptr<i_Peernet> MakeHost(char const* address = "10.0.0.1") {
    auto host = m_Hub.CreateEndpoint(address);
    st_HostSettings settings;
    settings.port = 2801;
    settings.appGuid = m_App;
    settings.reservedData = Bytes("session info");
    EXPECT_TRUE(host->Host(settings));
    return host;
  }
  // Connects and waits for the outcome, checks it against `expected`, and hands the endpoint back
  // even after a refusal so the caller can inspect it. No Run is needed between Connect and the
  // result: WaitForConnect alone brings the attempt to its end.
  std::unique_ptr<i_Peernet> Join(char const* address, char const* hostAddress = "10.0.0.1",
                                  en_ConnectResult expected = en_ConnectResult::OK,
                                  int hostPort = 2801) {
    auto joiner = m_Hub.CreateEndpoint(address);
    st_ConnectSettings settings;
    settings.hostAddress = hostAddress;
    settings.hostPort = hostPort;
    settings.appGuid = m_App;
    EXPECT_TRUE(joiner->Connect(settings));
    EXPECT_EQ(joiner->WaitForConnect(), expected);
    return joiner;
  }
  // Steps the clock in 10 ms steps, pumping every end, for `ms` milliseconds.
  void Run(int ms) {
    // Whole steps only: Run(50) makes five steps, and a remainder below 10 ms is dropped. Every
    // end is pumped after each step, so timers and deliveries are seen with a grain of 10 ms.
    for (int i = 0; i < ms / 10; ++i) {
      os::testing::StepClock(10 * kMs);
      m_Hub.PumpAll();
    }
  }

  // Endpoints are created from this hub and held as locals of the test body, so they are destroyed
  // before the fixture and its hub.
  cl_InProcessHub m_Hub{7};
  // Shared by MakeHost and Join. Tests that want a refusal on the application's identity pass a
  // different guid.
  t_Guid m_App{1, 2, 3};
};

TEST_F(InProcess, HostAdmitsJoinersIntoOneMeshWithJoinOrderAndSeats) {
  m_Hub.SetRoundTripMs(40);
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  auto b = Join("10.0.0.3");
  // More than two round trips of 40 ms, enough for the first joiner to learn of the second.
  Run(100);

  t_PlayerId h = host->GetLocalPlayer(), pa = a->GetLocalPlayer(), pb = b->GetLocalPlayer();
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(host->IsHost());
  EXPECT_FALSE(a->IsHost());
  // Join order with the host first. Each end must report this same list, not one that starts with
  // itself.
  std::vector<t_PlayerId> order{h, pa, pb};
  for (i_Peernet* net : {host.get(), a.get(), b.get()}) {
    EXPECT_EQ(net->GetPlayers(), order);
    EXPECT_EQ(net->GetHostPlayer(), h);
    // Join numbers count from 0 at the host, so the second joiner has 2.
    EXPECT_EQ(net->GetJoinNumber(h), 0);
    EXPECT_EQ(net->GetJoinNumber(pb), 2);
    EXPECT_EQ(net->GetSeat(pa), 1);
    std::string address;
    int port = 0;
    ASSERT_TRUE(net->GetAddress(h, address, port));
    EXPECT_EQ(address, "10.0.0.1");
    EXPECT_EQ(port, 2801);
  }

  // The joiner that came first sees itself (marked local), then the host, then the later one.
  auto events = Drain(*a);
  // One completion and three creations are indexed below; the assertion stops the test before it
  // reads past the end.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events[0].type, en_EventType::CONNECT_COMPLETE);
  EXPECT_EQ(events[1].type, en_EventType::PLAYER_CREATED);
  EXPECT_TRUE(events[1].local);
  EXPECT_EQ(events[1].player, pa);
  EXPECT_EQ(events[2].player, h);
  EXPECT_FALSE(events[2].local);
  EXPECT_EQ(events[3].player, pb);
  // The host is told of its own player as well as the two joiners, hence three.
  EXPECT_EQ(OfType(Drain(*host), en_EventType::PLAYER_CREATED).size(), 3u);
}

TEST_F(InProcess, SendsArriveWholeInOrderFromTheBoundSenderAndNeverLoopBack) {
  m_Hub.SetRoundTripMs(30);
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  auto b = Join("10.0.0.3");
  Run(50);
  // Clears the events of the joins, so that later drains show only what the sends caused.
  for (i_Peernet* net : {host.get(), a.get(), b.get()}) Drain(*net);

  for (int i = 0; i < 20; ++i) {
    std::string text = "to all " + std::to_string(i);
    ASSERT_TRUE(host->SendToAll(text.data(), text.size(), SEND_GUARANTEED));
  }
  std::string one = "only to b";
  ASSERT_TRUE(a->Send(b->GetLocalPlayer(), one.data(), one.size(), SEND_GUARANTEED));
  // Three sends that must fail at the call itself: to oneself, to an unknown player, and with a
  // length of zero.
  EXPECT_FALSE(a->Send(a->GetLocalPlayer(), one.data(), one.size(), SEND_GUARANTEED));
  EXPECT_FALSE(a->Send(12345, one.data(), one.size(), SEND_GUARANTEED));
  EXPECT_FALSE(a->Send(b->GetLocalPlayer(), one.data(), 0, SEND_GUARANTEED));
  Run(50);

  // SendToAll leaves out its sender, so the host hears none of its own twenty messages.
  EXPECT_TRUE(OfType(Drain(*host), en_EventType::RECEIVE).empty());
  auto atA = OfType(Drain(*a), en_EventType::RECEIVE);
  auto atB = OfType(Drain(*b), en_EventType::RECEIVE);
  ASSERT_EQ(atA.size(), 20u);
  // Twenty from the host plus the one that only this player was sent.
  ASSERT_EQ(atB.size(), 21u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(Text(atA[i].data), "to all " + std::to_string(i));
    EXPECT_EQ(atA[i].player, host->GetLocalPlayer());
    EXPECT_TRUE(atA[i].fromHost);
  }
  // Looked up by sender, since the order between messages of two different senders is not
  // something the test relies on.
  auto fromA = std::find_if(atB.begin(), atB.end(),
                            [&](st_Event const& e) { return e.player == a->GetLocalPlayer(); });
  ASSERT_NE(fromA, atB.end());
  EXPECT_EQ(Text(fromA->data), one);
  EXPECT_FALSE(fromA->fromHost);
}

TEST_F(InProcess, LossDropsOnlyUnguaranteedSendsAndDelaysGuaranteedOnesInOrder) {
  m_Hub.SetRoundTripMs(20);
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  Run(50);
  Drain(*a);
  // Loss starts only after the join is finished, so the joining itself runs on a clean link.
  m_Hub.SetLoss(0.5);
  for (int i = 0; i < 100; ++i) {
    std::string text = std::to_string(i);
    ASSERT_TRUE(host->SendToAll(text.data(), text.size(), SEND_GUARANTEED));
    // Flags of 0 make this an unguaranteed send. Its text cannot be mistaken for a guaranteed one,
    // which is always a decimal number.
    ASSERT_TRUE(host->SendToAll("x", 1, 0));
  }
  Run(100);
  auto received = OfType(Drain(*a), en_EventType::RECEIVE);
  std::vector<std::string> guaranteed;
  int unguaranteed = 0;
  for (auto const& event : received) {
    if (Text(event.data) == "x")
      ++unguaranteed;
    else
      guaranteed.push_back(Text(event.data));
  }
  ASSERT_EQ(guaranteed.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(guaranteed[i], std::to_string(i));
  // At a loss of 0.5 about 50 of 100 should arrive, with a standard deviation of 5. The bounds lie
  // eight deviations out, so they only catch loss that is not applied or hits everything.
  EXPECT_GT(unguaranteed, 10);
  EXPECT_LT(unguaranteed, 90);
  st_Statistics statistics;
  ASSERT_TRUE(host->GetStatistics(a->GetLocalPlayer(), statistics));
  // Shows that guaranteed sends were hit by the loss too and got through by being sent again.
  EXPECT_GT(statistics.bytesRetried, 0);
  EXPECT_EQ(statistics.roundTripMs, 20);
  EXPECT_FALSE(host->GetStatistics(999, statistics));
}

TEST_F(InProcess, HostRefusesJoinersItMustNotAdmit) {
  auto host = MakeHost();
  // No endpoint exists at the target address, which is reported differently from a host that says
  // no.
  Join("10.0.0.9", "10.0.0.77", en_ConnectResult::UNREACHABLE);

  host->SetClosed(true);
  auto closed = Join("10.0.0.2", "10.0.0.1", en_ConnectResult::REFUSED);
  EXPECT_FALSE(closed->InSession());
  // Opened again so that the refusals below can come only from the guid or the build. Each refused
  // joiner also uses an address of its own, which keeps failures from adding up against one
  // address.
  host->SetClosed(false);

  auto other = m_Hub.CreateEndpoint("10.0.0.3");
  st_ConnectSettings settings;
  settings.hostAddress = "10.0.0.1";
  settings.appGuid = t_Guid{9};
  ASSERT_TRUE(other->Connect(settings));
  EXPECT_EQ(other->WaitForConnect(), en_ConnectResult::REFUSED);
  // Another build of the program: refused, and told why.
  auto otherBuild = m_Hub.CreateEndpoint("10.0.0.4");
  // The guid is now the right one, leaving the build check as the only difference.
  settings.appGuid = m_App;
  settings.buildCheck = 0x5eed;
  ASSERT_TRUE(otherBuild->Connect(settings));
  EXPECT_EQ(otherBuild->WaitForConnect(), en_ConnectResult::WRONG_BUILD);
  EXPECT_FALSE(otherBuild->InSession());

  auto small = m_Hub.CreateEndpoint("10.0.1.1");
  st_HostSettings two;
  two.port = 2801;
  two.appGuid = m_App;
  // The limit includes the host: of two places one is already taken, so the first joiner fits and
  // the second is refused.
  two.maxPlayers = 2;
  ASSERT_TRUE(small->Host(two));
  auto first = Join("10.0.1.2", "10.0.1.1");
  auto second = Join("10.0.1.3", "10.0.1.1", en_ConnectResult::REFUSED);
  EXPECT_EQ(small->GetPlayers().size(), 2u);
  EXPECT_EQ(small->GetCounters().refused, 1);

  st_HostSettings bad = two;
  for (int max : {0, 33}) {
    bad.maxPlayers = max;
    EXPECT_FALSE(m_Hub.CreateEndpoint("10.0.2.1")->Host(bad));
  }
  // Back to a valid player limit, so that the one byte too many of reserved data is the only
  // reason left to fail.
  bad.maxPlayers = 2;
  bad.reservedData.assign(kMaxReservedData + 1, 0);
  EXPECT_FALSE(m_Hub.CreateEndpoint("10.0.2.2")->Host(bad));
}

// Joins that keep failing from one address (refused here, or removed by the host) shut that
// address out for a while; other addresses still get in, and the address again after the ban.
TEST_F(InProcess, RepeatedFailedJoinsFromOneAddressAreRefusedForAWhile) {
  auto host = MakeHost();
  // Starts from the host's current values and changes the ban alone, leaving its other timeouts as
  // they were.
  st_Timeouts timeouts = host->GetTimeouts();
  timeouts.joinBanMs = 3000;
  host->SetTimeouts(timeouts);
  t_Guid const other{9, 9, 9};
  // Every attempt up to the limit still gets the plain refusal; the ban shows from the next one
  // on.
  for (int attempt = 0; attempt < kFailedJoinLimit; ++attempt) {
    auto stranger = m_Hub.CreateEndpoint("10.0.0.66");
    st_ConnectSettings settings;
    settings.hostAddress = "10.0.0.1";
    settings.hostPort = 2801;
    settings.appGuid = other;
    ASSERT_TRUE(stranger->Connect(settings));
    EXPECT_EQ(stranger->WaitForConnect(), en_ConnectResult::REFUSED);
  }
  // This attempt carries the right guid and is still turned away, so it is the address that is
  // barred.
  auto refused = Join("10.0.0.66", "10.0.0.1", en_ConnectResult::BANNED);
  auto honest = Join("10.0.0.2");
  EXPECT_TRUE(honest->InSession());
  Run(3000);
  auto welcome = Join("10.0.0.66");
  EXPECT_TRUE(welcome->InSession());

  // A joiner the host removes for its own failing has failed too; one turned away to make room
  // for others has not, and learns that the host is busy.
  for (int attempt = 0; attempt <= kFailedJoinLimit; ++attempt) {
    auto busy = Join("10.0.0.4");
    Run(50);
    ASSERT_TRUE(host->Remove(busy->GetLocalPlayer(), en_Removal::BUSY));
    Run(50);
    auto aborted = OfType(Drain(*busy), en_EventType::CONNECT_ABORTED);
    ASSERT_EQ(aborted.size(), 1u);
    EXPECT_EQ(aborted[0].result, en_ConnectResult::BUSY);
  }
  for (int attempt = 0; attempt < kFailedJoinLimit; ++attempt) {
    auto again = Join("10.0.0.3");
    Run(50);
    // Removal without a stated reason counts against the address, although each of these joins had
    // succeeded.
    ASSERT_TRUE(host->Remove(again->GetLocalPlayer()));
    Run(50);
  }
  auto shutOut = Join("10.0.0.3", "10.0.0.1", en_ConnectResult::BANNED);
  EXPECT_FALSE(shutOut->InSession());
  auto stillWelcome = Join("10.0.0.4");
  EXPECT_TRUE(stillWelcome->InSession());
}

TEST_F(InProcess, ConnectTimesOutOnTheInjectedTimeoutAndCanBeCancelled) {
  m_Hub.SetRoundTripMs(100);
  auto host = MakeHost();
  auto joiner = m_Hub.CreateEndpoint("10.0.0.2");
  st_Timeouts timeouts;
  // Three round trips long, so a living host would answer in time and only its death can cause the
  // timeout.
  timeouts.connectMs = 300;
  joiner->SetTimeouts(timeouts);
  st_ConnectSettings settings;
  settings.hostAddress = "10.0.0.1";
  settings.appGuid = m_App;
  ASSERT_TRUE(joiner->Connect(settings));
  // The host dies after Connect has been accepted, with the attempt under way. That gives a
  // timeout instead of an unreachable address.
  m_Hub.Kill(*host);
  EXPECT_EQ(joiner->WaitForConnect(), en_ConnectResult::TIMED_OUT);
  auto completions = OfType(Drain(*joiner), en_EventType::CONNECT_COMPLETE);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].result, en_ConnectResult::TIMED_OUT);

  // The same endpoint may connect again after a failed attempt. Cancelling queues its single
  // completion at once, with no pumping in between.
  ASSERT_TRUE(joiner->Connect(settings));
  joiner->CancelConnect();
  completions = OfType(Drain(*joiner), en_EventType::CONNECT_COMPLETE);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0].result, en_ConnectResult::CANCELLED);
}

TEST_F(InProcess, AllRemainingPlayersElectTheOldestWhenTheHostDies) {
  m_Hub.SetRoundTripMs(20);
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  auto b = Join("10.0.0.3");
  auto c = Join("10.0.0.4");
  Run(50);
  t_PlayerId oldHost = host->GetLocalPlayer();
  // The second joiner leaves, so the seat of the oldest remaining is not simply its rank.
  b->Close();
  Run(50);
  for (i_Peernet* net : {a.get(), c.get()}) Drain(*net);

  ASSERT_TRUE(m_Hub.KillHost());
  // Together with the next Run this brackets the silence limit: at 4900 ms the dead host still
  // stands, and by 5100 ms the link has been given up and the election is over.
  Run(4900);
  EXPECT_EQ(a->GetHostPlayer(), oldHost) << "the link is not yet silent long enough";
  Run(200);
  for (i_Peernet* net : {a.get(), c.get()}) {
    EXPECT_EQ(net->GetHostPlayer(), a->GetLocalPlayer());
    auto events = Drain(*net);
    auto gone = OfType(events, en_EventType::PLAYER_DESTROYED);
    auto migrated = OfType(events, en_EventType::HOST_MIGRATED);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].player, oldHost);
    ASSERT_EQ(migrated.size(), 1u);
    EXPECT_EQ(migrated[0].player, a->GetLocalPlayer());
    // The event goes to both survivors but is marked local only at the one that became host.
    EXPECT_EQ(migrated[0].local, net == a.get());
  }
  EXPECT_TRUE(a->IsHost());
  // The new host keeps its seat; taking over does not move it to the old host's seat 0.
  EXPECT_EQ(c->GetSeat(a->GetLocalPlayer()), 1);

  // The new host admits later players with later join numbers and speaks as the host.
  std::string newHost;
  int newPort = 0;
  // The joiner uses the address and port that another member holds for the new host, as these need
  // not be the original 2801.
  ASSERT_TRUE(c->GetAddress(a->GetLocalPlayer(), newHost, newPort));
  auto d = Join("10.0.0.5", newHost.c_str(), en_ConnectResult::OK, newPort);
  Run(50);
  // Numbers 0 to 3 went to the old host and the three joiners. The number of the one that left is
  // not reused, so the new host continues with 4.
  EXPECT_EQ(c->GetJoinNumber(d->GetLocalPlayer()), 4);
  // Seats are reused, unlike join numbers: 0 and 2 are free here, and the newcomer gets the
  // lowest.
  EXPECT_EQ(d->GetSeat(d->GetLocalPlayer()), 0);
  ASSERT_TRUE(a->SendToAll("frame", 5, SEND_GUARANTEED));
  Run(50);
  for (i_Peernet* net : {c.get(), d.get()}) {
    auto received = OfType(Drain(*net), en_EventType::RECEIVE);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].fromHost);
  }
}

// The oldest client claims the host's place while the host lives: the host refuses and keeps
// its own player; the members hold the claim and what the claimant sends until the host's link
// would have fallen silent, then refuse it and hear the claimant as the member it is.
TEST_F(InProcess, AClaimWhileTheHostLivesCountsNowhere) {
  m_Hub.SetRoundTripMs(20);
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  auto b = Join("10.0.0.3");
  Run(50);
  for (i_Peernet* net : {host.get(), a.get(), b.get()}) Drain(*net);
  t_PlayerId const hostPlayer = host->GetLocalPlayer();

  m_Hub.ForgeHostClaim(*a, 1);
  ASSERT_TRUE(a->SendToAll("forged frame", 12, SEND_GUARANTEED));
  Run(100);
  EXPECT_TRUE(host->IsHost());
  EXPECT_EQ(host->GetPlayers().size(), 3u);
  EXPECT_EQ(b->GetHostPlayer(), hostPlayer);
  // Five round trips have passed, so the silence is the hold at work and not a slow delivery.
  EXPECT_TRUE(OfType(Drain(*b), en_EventType::RECEIVE).empty()) << "held while the claim is open";
  // The open claim holds back the claimant's messages only; the real host is still heard at once.
  ASSERT_TRUE(host->SendToAll("real frame", 10, SEND_GUARANTEED));
  Run(100);
  auto fromHost = OfType(Drain(*b), en_EventType::RECEIVE);
  ASSERT_EQ(fromHost.size(), 1u);
  EXPECT_TRUE(fromHost[0].fromHost);

  // Well past the roughly five seconds after which a dead host's link is given up. The living
  // host's link never goes silent, so the claim lapses.
  Run(10000);
  EXPECT_EQ(b->GetHostPlayer(), hostPlayer);
  auto events = Drain(*b);
  EXPECT_TRUE(OfType(events, en_EventType::HOST_MIGRATED).empty());
  auto released = OfType(events, en_EventType::RECEIVE);
  // The held message is delivered late but not lost, and as coming from an ordinary member.
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(Text(released[0].data), "forged frame");
  EXPECT_FALSE(released[0].fromHost);
  EXPECT_GE(host->GetCounters().notFromHost, 1);
  EXPECT_GE(b->GetCounters().notFromHost, 1);
  // The host still admits joiners.
  auto c = Join("10.0.0.4");
  EXPECT_TRUE(c->InSession());
}

// A claim that comes before a member noticed the host's death counts once it does, and what
// the new host sent meanwhile arrives as the host's.
TEST_F(InProcess, AnEarlyClaimOfTheRightHostCountsOnceTheHostIsGone) {
  m_Hub.SetRoundTripMs(20);
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  auto b = Join("10.0.0.3");
  Run(50);
  for (i_Peernet* net : {a.get(), b.get()}) Drain(*net);
  m_Hub.ForgeHostClaim(*a, 1);
  ASSERT_TRUE(a->SendToAll("first frame", 11, SEND_GUARANTEED));
  Run(100);
  // The claim is only about 100 ms old and still held when the host dies.
  ASSERT_TRUE(m_Hub.KillHost());
  Run(5200);
  EXPECT_EQ(b->GetHostPlayer(), a->GetLocalPlayer());
  auto events = Drain(*b);
  auto received = OfType(events, en_EventType::RECEIVE);
  // The same kind of held message as in the previous test, now released as the host's because its
  // sender won the election. The early claim and the election together still give a single
  // migration event.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].fromHost);
  EXPECT_EQ(OfType(events, en_EventType::HOST_MIGRATED).size(), 1u);
}

TEST_F(InProcess, RemovedPlayerLeavesForEverybodyAndIsHeardNoMore) {
  auto host = MakeHost();
  auto a = Join("10.0.0.2");
  auto b = Join("10.0.0.3");
  Run(20);
  for (i_Peernet* net : {host.get(), a.get(), b.get()}) Drain(*net);
  t_PlayerId pb = b->GetLocalPlayer();
  EXPECT_FALSE(a->Remove(pb)) << "only the host removes";
  ASSERT_TRUE(host->Remove(pb));
  Run(20);
  for (i_Peernet* net : {host.get(), a.get()}) {
    auto gone = OfType(Drain(*net), en_EventType::PLAYER_DESTROYED);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].player, pb);
    EXPECT_EQ(net->GetPlayers().size(), 2u);
  }
  auto atB = Drain(*b);
  // The removed player is told only of its own departure and then of the abort; it gets no events
  // for the players it leaves behind.
  ASSERT_EQ(atB.size(), 2u);
  EXPECT_EQ(atB[0].type, en_EventType::PLAYER_DESTROYED);
  EXPECT_TRUE(atB[0].local);
  EXPECT_EQ(atB[1].type, en_EventType::CONNECT_ABORTED);
  EXPECT_FALSE(b->InSession());
  EXPECT_FALSE(b->SendToAll("late", 4, SEND_GUARANTEED));
}

TEST_F(InProcess, EnumerationFindsSessionsOfTheSameApplication) {
  m_Hub.SetRoundTripMs(12);
  auto host = MakeHost();
  auto hidden = m_Hub.CreateEndpoint("10.0.0.8");
  st_HostSettings settings;
  settings.appGuid = m_App;
  // This session runs on the same hub with the same guid, so the single answer below proves that
  // it stays out of the listing.
  settings.noEnum = true;
  ASSERT_TRUE(hidden->Host(settings));
  auto seeker = m_Hub.CreateEndpoint("10.0.0.2");
  std::vector<st_EnumAnswer> found;
  st_EnumQuery query;
  query.appGuid = m_App;
  ASSERT_TRUE(seeker->Enumerate(query, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].address, "10.0.0.1");
  EXPECT_EQ(Text(found[0].reservedData), "session info");
  // The host counts itself, so an empty session reports one player.
  EXPECT_EQ(found[0].players, 1);
  EXPECT_EQ(found[0].roundTripMs, 12);
  ASSERT_TRUE(host->SetReservedData(Bytes("renamed")));
  // Emptied so that the earlier answer cannot be mistaken for the result of the second query,
  // which asks one address directly.
  found.clear();
  query.address = "10.0.0.1";
  ASSERT_TRUE(seeker->Enumerate(query, found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(Text(found[0].reservedData), "renamed");
  EXPECT_EQ(seeker->Ping("10.0.0.1", 2801), 12);
  // Nothing lives at this address, and Ping reports that with a special value instead of a time.
  EXPECT_EQ(seeker->Ping("10.0.0.99", 2801), i_Peernet::kNoPing);
}

}  // namespace
}  // namespace yarvo::platform::peernet
