// The lobby client against the real server core: calls, waits, the guest's account creation,
// matchmaking between two clients, and a server that goes away.
#include <gtest/gtest.h>

#include <thread>

#include "LobbyServerFixture.h"

namespace yarvo::platform::lobby {
namespace {

using testing::ServerConfig;

class LobbyBackend : public testing::cl_LobbyServerTest {};

// Waits for the call and gives its result. A null call gives 0xffffffff, which equals none of the
// named results, so a call that never started cannot pass for an expected failure. When the wait
// runs out first, the result is kTimeOut, the value a running call holds.
std::uint32_t Outcome(cl_Backend& backend, t_Call const& call, int ms = 6000) {
  if (!call) return 0xffffffff;
  backend.Wait(call, ms);
  return call->GetResult();
}

TEST_F(LobbyBackend, AccountsThroughTheGuestAndLoginResults) {
  auto backend = Connect();
  auto const guest = ServerConfig().guestName;
  auto const guestPassword = ServerConfig().guestPassword;
  EXPECT_EQ(Outcome(*backend, backend->CreateAccount(guest, guestPassword, "Greta", "gretas-pw",
                                                     "greta@example.org")),
            kSuccess);
  std::string email;
  // Asks the server core directly, so the check does not depend on what the client reports.
  ASSERT_TRUE(m_pServer->GetAccountEmail("Greta", email));
  EXPECT_EQ(email, "greta@example.org");
  // The guest logged out again after creating.
  EXPECT_EQ(backend->GetPrincipal(), 0u);

  // Each row starts one call that must fail. The lambdas capture nothing, which lets them convert
  // to the plain function pointer.
  struct st_Case {
    char const* what;
    t_Call (*start)(cl_Backend&);
    std::uint32_t result;
  } const cases[] = {
      {"name taken",
       [](cl_Backend& b) {
         // Differs from the existing "Greta" in case alone and must still count as taken.
         return b.CreateAccount(ServerConfig().guestName, ServerConfig().guestPassword, "GRETA",
                                "other-pw", "");
       },
       kNameTaken},
      {"wrong guest password",
       [](cl_Backend& b) {
         // The new name is free, so the failure can come from the guest's login alone; the
         // combined call must pass that result on.
         return b.CreateAccount(ServerConfig().guestName, "not-the-guest", "Otto", "ottos-pw", "");
       },
       kWrongPassword},
      {"unknown name", [](cl_Backend& b) { return b.Login("Nobody", "gretas-pw", 2801); },
       kUnknownUser},
      {"wrong password", [](cl_Backend& b) { return b.Login("Greta", "not-gretas", 2801); },
       kWrongPassword},
  };
  for (auto const& entry : cases) {
    // A new client per row keeps one row's login state from reaching the next.
    auto other = Connect();
    EXPECT_EQ(Outcome(*other, entry.start(*other)), entry.result) << entry.what;
    EXPECT_EQ(other->GetPrincipal(), 0u) << entry.what;
  }

  // Uses the client that created the account, so the guest's logout must have left the connection
  // usable; the lower-case name must find the account as well.
  EXPECT_EQ(Outcome(*backend, backend->Login("greta", "gretas-pw", 2801)), kSuccess);
  EXPECT_NE(backend->GetPrincipal(), 0u);
  EXPECT_EQ(Outcome(*backend, backend->Logout()), kSuccess);
  EXPECT_EQ(backend->GetPrincipal(), 0u);
}

TEST_F(LobbyBackend, AWrongAccessKeyRefusesEveryCall) {
  // Connecting does not report the refusal; it shows in the first call, as kNotAuthenticated
  // rather than a verdict on the name or password.
  auto backend = Connect("not-the-key");
  EXPECT_EQ(Outcome(*backend, backend->Login("Greta", "gretas-pw", 2801)), kNotAuthenticated);
}

TEST_F(LobbyBackend, OneClientHostsAnotherFindsJoinsAndChats) {
  auto host = User("Host_1");
  auto client = User("Client_1");

  st_Gathering gathering;
  gathering.type = "MatchGame";
  gathering.minParticipants = 1;
  gathering.maxParticipants = 4;
  gathering.sessionData = {1, 2, 3};
  auto registered = host->Register(gathering);
  ASSERT_EQ(Outcome(*host, registered), kSuccess);
  // Every later call names the gathering by this ID, so the test cannot go on without it.
  ASSERT_TRUE(ReadRegisteredId(registered->GetReply(), gathering.id));
  EXPECT_EQ(Outcome(*host, host->Participate(gathering.id, "")), kSuccess);
  EXPECT_EQ(Outcome(*host, host->Launch(gathering.id, "127.0.0.1:2801")), kSuccess);

  auto find = client->FindByType("MatchGame", 0, 20);
  ASSERT_EQ(Outcome(*client, find, 24000), kSuccess);
  std::vector<st_Gathering> found;
  ASSERT_TRUE(ReadGatheringList(find->GetReply(), found));
  ASSERT_EQ(found.size(), 1u);
  // The registered record had no host URL and a host of 0, so both values found here were filled
  // in after Register.
  EXPECT_EQ(found[0].hostUrl, "127.0.0.1:2801");
  EXPECT_EQ(found[0].sessionData, gathering.sessionData);
  EXPECT_EQ(found[0].host, host->GetPrincipal());

  EXPECT_EQ(Outcome(*client, client->Participate(gathering.id, "")), kSuccess);
  auto names = client->Participants(gathering.id);
  ASSERT_EQ(Outcome(*client, names), kSuccess);
  std::vector<std::string> participants;
  ASSERT_TRUE(ReadTextList(names->GetReply(), participants));
  // The order matters: the host took part first.
  EXPECT_EQ(participants, (std::vector<std::string>{"Host_1", "Client_1"}));

  auto urls = client->StationUrls(found[0].host);
  ASSERT_EQ(Outcome(*client, urls), kSuccess);
  std::vector<std::string> stations;
  ASSERT_TRUE(ReadTextList(urls->GetReply(), stations));
  EXPECT_EQ(stations, (std::vector<std::string>{"station:/address=127.0.0.1;port=2801"}));

  EXPECT_EQ(Outcome(*client, client->Deliver(gathering.id, "hello")), kSuccess);
  std::vector<st_Notification> lines;
  // Deliver's reply reaches the client, while the line travels on the host's own connection and
  // may come later. TakeNotifications does not wait, so this polls, sleeping about one second in
  // all (200 times 5 ms) before giving up.
  for (int i = 0; i < 200 && lines.empty(); ++i) {
    lines = host->TakeNotifications();
    if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].sender, "Client_1");
  EXPECT_EQ(lines[0].text, "hello");

  // Oversized session data is refused by the server.
  gathering.sessionData.assign(kMaxSessionData + 1, 0);
  // 1025 bytes fit easily in a frame and pass ReadGathering, so the refusal has to come from the
  // separate session data limit.
  EXPECT_EQ(Outcome(*host, host->Update(gathering)), kBufferTooLarge);

  EXPECT_EQ(Outcome(*host, host->Unregister(gathering.id)), kSuccess);
  find = client->FindByType("MatchGame", 0, 20);
  ASSERT_EQ(Outcome(*client, find), kSuccess);
  ASSERT_TRUE(ReadGatheringList(find->GetReply(), found));
  // The vector still held the record of the first search, so this also shows that the reader
  // replaces old contents.
  EXPECT_TRUE(found.empty());
}

TEST_F(LobbyBackend, AClientNobodyReadsKeepsItsNewestLinesAndCountsTheRest) {
  auto anna = User("Anna_1");
  auto boris = User("Boris_1");
  // Nothing in this test registers a gathering, so the server must already offer one of this type.
  auto find = anna->FindByType("Gathering", 0, 20);
  ASSERT_EQ(Outcome(*anna, find), kSuccess);
  std::vector<st_Gathering> channels;
  ASSERT_TRUE(ReadGatheringList(find->GetReply(), channels));
  ASSERT_FALSE(channels.empty());
  std::uint32_t const channel = channels[0].id;
  ASSERT_EQ(Outcome(*anna, anna->Participate(channel, "")), kSuccess);
  ASSERT_EQ(Outcome(*boris, boris->Participate(channel, "")), kSuccess);

  // 256 + 44 = 300 lines, numbered "0" to "299". The oldest 44 give way, which leaves "44" to
  // "299".
  std::size_t const sent = kMaxUnreadNotifications + 44;
  std::vector<t_Call> calls;
  // All requests go out before the first wait, so many calls are pending on one connection and
  // replies must be matched by call ID.
  for (std::size_t i = 0; i < sent; ++i) calls.push_back(anna->Deliver(channel, std::to_string(i)));
  for (auto const& call : calls) ASSERT_EQ(Outcome(*anna, call), kSuccess);
  // Every line was pushed to Boris before the server reads his next request, so its answer
  // comes behind them.
  ASSERT_EQ(Outcome(*boris, boris->Participants(channel)), kSuccess);
  auto const lines = boris->TakeNotifications();
  ASSERT_EQ(lines.size(), kMaxUnreadNotifications);
  EXPECT_EQ(lines.front().text, "44");
  EXPECT_EQ(lines.back().text, std::to_string(sent - 1));
  // Read after the lines were taken: taking them does not reset the count.
  EXPECT_EQ(boris->GetDroppedNotifications(), 44u);
  EXPECT_TRUE(boris->TakeNotifications().empty());
}

TEST_F(LobbyBackend, TwoThreadsCallAndWaitOnOneClient) {
  auto backend = User("Busy_1");
  // Bit 0 stays set until the worker has finished its loop, so a worker that stops early cannot
  // look like success. Results are OR-ed together; a failure made by MakeResult has bit 31 set,
  // which survives the clearing of bit 0.
  std::uint32_t workerResult = 1;
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i)
      workerResult |= Outcome(*backend, backend->FindByType("MatchGame", 0, 20));
    workerResult &= ~1u;
  });
  std::uint32_t mainResult = 0;
  for (int i = 0; i < 20; ++i)
    mainResult |= Outcome(*backend, backend->StationUrls(backend->GetPrincipal()));
  // The join must come before workerResult is read, as the worker writes it without a lock.
  worker.join();
  EXPECT_EQ(workerResult, kSuccess);
  EXPECT_EQ(mainResult, kSuccess);
}

TEST_F(LobbyBackend, AServerThatGoesAwayEndsTheCallInATimeOut) {
  auto backend = User("Lonely_1");
  StopServer();
  // Nobody answers: the wait ends on its bound with the call still running.
  auto call = backend->FindByType("MatchGame", 0, 20);
  // The request can still be sent, because stopping the server leaves the connection open;
  // DropServer below is what closes it.
  ASSERT_TRUE(call);
  // The result is kTimeOut both here and after the close, so the state is what tells a running
  // call from an ended one.
  EXPECT_EQ(backend->Wait(call, 50), en_CallState::RUNNING);
  EXPECT_EQ(call->GetResult(), kTimeOut);
  // The connection closes: the running call fails with the time-out, and nothing starts after.
  DropServer();
  // The 6000 ms are an upper bound; the wait ends as soon as the closed connection fails the call.
  EXPECT_EQ(backend->Wait(call, 6000), en_CallState::FAILURE);
  EXPECT_EQ(call->GetResult(), kTimeOut);
  EXPECT_FALSE(backend->IsOpen());
  EXPECT_EQ(backend->Login("Lonely_1", "password-of-Lonely_1", 2801), nullptr);
}

TEST(LobbyBackendOpen, NoServerAtTheAddressFailsToOpen) {
  cl_Backend backend;
  // Port 1 is privileged: no test server listens there.
  EXPECT_FALSE(backend.Open("127.0.0.1", 1, "key", 500));
  // After a failed Open a request gives null, not a call object with a failure in it.
  EXPECT_EQ(backend.Login("a_name", "a-password", 0), nullptr);
}

TEST(LobbyReplyReaders, DamagedRepliesAreRefusedWhole) {
  cl_WireWriter one;
  one.U32(1);
  st_Gathering gathering;
  gathering.type = "MatchGame";
  WriteGathering(one, gathering);
  std::vector<st_Gathering> found;
  // The undamaged list must pass first, or the refusals below would prove nothing. It also leaves
  // one record in found, so the later emptiness checks show that a refusal clears the output.
  ASSERT_TRUE(ReadGatheringList(one.Get(), found));

  cl_WireWriter tooMany;
  // A count of 21, one over the limit, with no records behind it.
  tooMany.U32(kMaxFindCount + 1);
  cl_WireWriter bigData;
  bigData.U32(1);
  // ReadGathering accepts this block, since its own limit is kMaxFrame; the list reader has to
  // apply kMaxSessionData itself.
  gathering.sessionData.assign(kMaxSessionData + 1, 0);
  WriteGathering(bigData, gathering);
  // The session data is empty, so the record ends in its four count bytes; cutting one leaves
  // three, and reading the count fails.
  std::vector<std::uint8_t> const truncated(one.Get().begin(), one.Get().end() - 1);
  auto trailing = one.Get();
  // Here the record itself reads well, and the one byte left over must be enough for a refusal.
  trailing.push_back(0);
  for (auto const& bytes : {tooMany.Get(), bigData.Get(), truncated, trailing}) {
    EXPECT_FALSE(ReadGatheringList(bytes, found));
    EXPECT_TRUE(found.empty());
  }
  std::vector<std::string> texts;
  // The count reads as 0x7fffffff with no bytes after it, so it must be refused rather than
  // believed.
  EXPECT_FALSE(ReadTextList({0xff, 0xff, 0xff, 0x7f}, texts));
}

}  // namespace
}  // namespace yarvo::platform::lobby
