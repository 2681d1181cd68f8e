// The online lobby's chat channels against the lobby server's core served from a thread of the
// test: joining by name, two players' lines under their login names, what a logged-out lobby
// answers, the bound on unread lines, and a server that stops answering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "QuazalLobbyFixture.h"
#include "services/MemStream.h"

namespace yarvo::network {
namespace {

namespace wire = platform::lobby;

class QuazalLobbyChat : public testing::cl_QuazalLobbyServerTest {
 protected:
  static void Join(cl_QuazalLobby& lobby, char const* channel) {
    kernel::cl_PropertyHolder settings;
    settings.SetValueString("Channel", channel);
    lobby.JoinMessageChannel(&settings);
  }

  // The channels of that name the server lists.
  static std::vector<wire::st_Gathering> Channels(cl_QuazalLobby& lobby, std::string const& name) {
    wire::t_Call call = lobby.GetBackend()->FindByType("Gathering", 0, wire::kMaxFindCount);
    EXPECT_EQ(lobby.GetBackend()->Wait(call, 6000), wire::en_CallState::SUCCESS);
    std::vector<wire::st_Gathering> all;
    EXPECT_TRUE(wire::ReadGatheringList(call->GetReply(), all));
    std::vector<wire::st_Gathering> named;
    for (auto const& channel : all)
      if (channel.description == name) named.push_back(channel);
    return named;
  }

  // The stream as the start menu hands it over: the text and its zero.
  static bool Say(cl_QuazalLobby& lobby, std::string const& text) {
    services::cl_MemStream stream;
    stream.WriteBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(text.c_str())),
                       static_cast<int>(text.size()) + 1);
    return lobby.SendNetMessage(stream, 0);
  }

  static std::vector<std::string> Players(cl_QuazalLobby& lobby) {
    std::vector<kernel::cl_String> players;
    EXPECT_TRUE(lobby.GetChannelPlayers(players));
    std::vector<std::string> names;
    for (auto const& player : players) names.emplace_back(player.GetBuffer());
    return names;
  }

  // Each asks the server once and waits: the sender's lines are served before its question,
  // and pushed to the reader before the reader's answer.
  static void RoundTrip(cl_QuazalLobby& sender, cl_QuazalLobby& reader) {
    Players(sender);
    Players(reader);
  }

  static std::vector<std::string> Texts(cl_QuazalLobby& lobby) {
    std::vector<std::string> texts;
    for (auto const& message : lobby.GetChatMessages()) {
      EXPECT_EQ(message.m_Size, message.m_Text.GetLength() + 1);
      texts.emplace_back(message.m_Text.GetBuffer());
    }
    return texts;
  }
};

TEST_F(QuazalLobbyChat, AJoinFindsTheNamedChannelAndAnUnknownNameIsOnlyRegistered) {
  cl_QuazalLobby& anna = Player("Anna_1");
  anna.JoinMessageChannel(nullptr);
  EXPECT_EQ(anna.GetChannel(), Channels(anna, "English").at(0).id);
  EXPECT_EQ(Players(anna), std::vector<std::string>{"Anna_1"});
  Join(anna, "German");
  EXPECT_EQ(anna.GetChannel(), Channels(anna, "German").at(0).id);

  // A name nobody offers is registered, and the lobby stays outside it until it joins again.
  Join(anna, "Latin");
  EXPECT_EQ(anna.GetChannel(), 0u);
  EXPECT_FALSE(Say(anna, "salve"));
  auto const latin = Channels(anna, "Latin");
  ASSERT_EQ(latin.size(), 1u);
  EXPECT_EQ(latin[0].minParticipants, 0);
  EXPECT_EQ(latin[0].maxParticipants, 0xffff);
  EXPECT_EQ(latin[0].flags & 1u, 1u);
  Join(anna, "Latin");
  EXPECT_EQ(anna.GetChannel(), latin[0].id);
  EXPECT_EQ(Channels(anna, "Latin").size(), 1u);
  EXPECT_TRUE(Say(anna, "salve"));
  RoundTrip(anna, anna);
  EXPECT_EQ(Texts(anna), std::vector<std::string>{"Anna_1 : salve"});
}

TEST_F(QuazalLobbyChat, TwoPlayersReadEachOthersLinesUnderTheirLoginNames) {
  cl_QuazalLobby& anna = Player("Anna_1");
  cl_QuazalLobby& boris = Player("Boris_1");
  anna.JoinMessageChannel(nullptr);
  boris.JoinMessageChannel(nullptr);
  EXPECT_EQ(Players(boris), (std::vector<std::string>{"Anna_1", "Boris_1"}));

  // A text that starts with another player's name still shows its sender first; markup of the
  // text system and control characters stay plain text.
  ASSERT_TRUE(Say(boris, "Anna_1 : I resign"));
  ASSERT_TRUE(Say(boris, "@L_NETWORK_ERROR_QUAZAL3 $C[255,0,0]red #E 5%\ttab"));
  RoundTrip(boris, anna);
  EXPECT_EQ(Texts(anna), (std::vector<std::string>{
                             "Boris_1 : Anna_1 : I resign",
                             "Boris_1 : \xef\xbc\xa0L_NETWORK_ERROR_QUAZAL3 \xef\xbc\x84"
                             "C[255,0,0]red \xef\xbc\x83"
                             "E 5\xef\xbc\x85 tab",
                         }));
  anna.ClearChatMessages();
  EXPECT_TRUE(anna.GetChatMessages().empty());

  // The receiver takes text messages only.
  anna.GetMessageReceiver().DeliveryNotification("GatheringInvitation", "Boris_1", "come");
  EXPECT_TRUE(anna.GetChatMessages().empty());
  anna.GetMessageReceiver().DeliveryNotification("TextMessage", "Boris_1", "come");
  EXPECT_EQ(Texts(anna), std::vector<std::string>{"Boris_1 : come"});
  anna.ClearChatMessages();

  // Leaving keeps the channel's ID, and the channel's lines no longer reach the lobby.
  std::uint32_t const channel = anna.GetChannel();
  anna.LeaveMessageChannel();
  EXPECT_EQ(anna.GetChannel(), channel);
  EXPECT_FALSE(anna.HasMessagingClient());
  EXPECT_FALSE(Say(anna, "bye"));
  EXPECT_EQ(Players(boris), std::vector<std::string>{"Boris_1"});
  ASSERT_TRUE(Say(boris, "anyone?"));
  RoundTrip(boris, anna);
  EXPECT_TRUE(anna.GetChatMessages().empty());
  EXPECT_EQ(Texts(boris).back(), "Boris_1 : anyone?");
}

TEST_F(QuazalLobbyChat, LinesThatTheQueryWorkerPumpsInReachTheListOnTheReadingThreadInOrder) {
  cl_QuazalLobby& anna = Player("Anna_1");
  cl_QuazalLobby& boris = Player("Boris_1");
  anna.JoinMessageChannel(nullptr);
  boris.JoinMessageChannel(nullptr);
  std::vector<cl_SmartPointer<services::i_LobbySession>> found;
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(Say(boris, std::to_string(i)));
    expected.push_back("Boris_1 : " + std::to_string(i));
    // The worker's wait for the server takes the pushed lines from the connection while this
    // thread reads the list.
    while (!anna.QuerySessions(nullptr, found, false)) anna.GetChatMessages();
  }
  RoundTrip(boris, anna);
  EXPECT_EQ(Texts(anna), expected);
}

TEST_F(QuazalLobbyChat, LoggedOutOrWithoutAMessagingClientTheChatRefusesAsItSays) {
  testing::cl_LogCapture log;
  cl_QuazalLobby& lobby = Lobby();
  std::vector<kernel::cl_String> players;
  lobby.JoinMessageChannel(nullptr);
  EXPECT_STREQ(lobby.GetLastError(), "@L_NETWORK_ERROR_QUAZAL56@TNicht eingeloggt.");
  EXPECT_FALSE(lobby.HasMessagingClient());
  lobby.SetLastError(nullptr);
  EXPECT_FALSE(lobby.GetChannelPlayers(players));
  EXPECT_STREQ(lobby.GetLastError(), "@L_NETWORK_ERROR_QUAZAL56@TNicht eingeloggt.");
  EXPECT_EQ(log.Count("@network QuazalLobby JoinMessageChannel : not logged in"), 2);
  lobby.SetLastError(nullptr);
  EXPECT_FALSE(Say(lobby, "hello"));
  EXPECT_STREQ(lobby.GetLastError(), "@L_NETWORK_ERROR_QUAZAL56@TNicht eingeloggt.");
  EXPECT_EQ(log.Count("@network QuazalLobby Send Net Message : not logged in."), 1);

  cl_QuazalLobby& anna = Player("Anna_1");
  EXPECT_FALSE(Say(anna, "hello"));
  EXPECT_TRUE(anna.GetChannelPlayers(players));
  EXPECT_TRUE(players.empty());
  // Logging out ends the messaging client with the login.
  anna.JoinMessageChannel(nullptr);
  ASSERT_TRUE(anna.Logout());
  EXPECT_FALSE(anna.HasMessagingClient());
}

TEST_F(QuazalLobbyChat, UnreadLinesAreKeptToTheNewest256) {
  cl_QuazalLobby& anna = Player("Anna_1");
  cl_QuazalLobby& boris = Player("Boris_1");
  anna.JoinMessageChannel(nullptr);
  boris.JoinMessageChannel(nullptr);
  // Anna reads (and so takes them from the connection) but never clears her list.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Say(boris, std::to_string(i)));
  RoundTrip(boris, anna);
  EXPECT_EQ(anna.GetChatMessages().size(), 200u);
  for (int i = 200; i < 300; ++i) ASSERT_TRUE(Say(boris, std::to_string(i)));
  RoundTrip(boris, anna);
  auto const texts = Texts(anna);
  ASSERT_EQ(texts.size(), 256u);
  EXPECT_EQ(texts.front(), "Boris_1 : 44");
  EXPECT_EQ(texts.back(), "Boris_1 : 299");
  EXPECT_EQ(anna.GetDroppedChatLines(), 44u);
  // Over 512 bytes is refused here already.
  EXPECT_FALSE(Say(boris, std::string(wire::kMaxChatText + 1, 'x')));
  EXPECT_TRUE(Say(boris, std::string(wire::kMaxChatText, 'x')));
}

TEST_F(QuazalLobbyChat, AServerThatStopsAnsweringEndsTheWaitsAtTheirBounds) {
  cl_QuazalLobby& anna = Player("Anna_1");
  anna.JoinMessageChannel(nullptr);
  ASSERT_NE(anna.GetChannel(), 0u);
  anna.SetWaits({100, 100, 100});
  StopServer();
  Join(anna, "German");
  std::vector<kernel::cl_String> players;
  EXPECT_TRUE(anna.GetChannelPlayers(players));
  EXPECT_TRUE(players.empty());
  // A search that got no answer joins nothing and registers nothing.
  EXPECT_EQ(anna.GetChannel(), 0u);
  EXPECT_FALSE(Say(anna, "hello?"));
}

}  // namespace
}  // namespace yarvo::network
