// The server core's rules, fed frame by frame through test connections.
#include <gtest/gtest.h>

#include "LobbydTestSupport.h"

namespace yarvo::tools::lobbyd {
namespace {

using namespace testing;
using wire::en_Operation;

// GoogleTest builds a new fixture for each test, so accounts, gatherings, and login and creation
// counts start afresh every time. The peers the helpers return refer to m_Server and are valid
// only within their test.
class LobbydServer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Server.OpenWithoutSocket(TestConfig())); }

  // A connection past HELLO, logged in as the guest.
  cl_TestPeer Guest() {
    // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and cannot
    // be used in a function that returns a peer.
    cl_TestPeer peer(m_Server);
    EXPECT_EQ(peer.Hello(TestConfig().accessKey), wire::kSuccess);
    EXPECT_EQ(peer.Login(TestConfig().guestName, TestConfig().guestPassword).result,
              wire::kSuccess);
    return peer;
  }

  // A connection logged in to a new account.
  cl_TestPeer User(std::string const& name) {
    // Each account is made over a guest connection of its own, so a test may call User more than
    // three times without meeting the limit on creations per connection. The new player then logs
    // in on a second connection, which has one login counted against it already.
    cl_TestPeer guest = Guest();
    EXPECT_EQ(guest.CreateAccount(name, "password-of-" + name, name + "@example.org"),
              wire::kSuccess);
    cl_TestPeer peer(m_Server);
    EXPECT_EQ(peer.Hello(TestConfig().accessKey), wire::kSuccess);
    EXPECT_EQ(peer.Login(name, "password-of-" + name).result, wire::kSuccess);
    return peer;
  }

  // Builds the payload of a REGISTER request. The size of the session data is the caller's, so
  // that a test can go right up to the limit and one byte past it.
  static wire::cl_WireWriter Gathering(std::size_t sessionBytes,
                                       std::string const& type = "MatchGame") {
    wire::st_Gathering gathering;
    gathering.type = type;
    gathering.minParticipants = 1;
    gathering.maxParticipants = 4;
    gathering.sessionData.assign(sessionBytes, 7);
    wire::cl_WireWriter writer;
    wire::WriteGathering(writer, gathering);
    return writer;
  }

  cl_Server m_Server;
};

TEST_F(LobbydServer, RequestsBeforeHelloOrLoginAreRefused) {
  cl_TestPeer peer(m_Server);
  // The order of the calls matters, as they share one connection: a login before HELLO is refused,
  // a wrong key changes nothing, and the right key is still accepted afterwards. A refused HELLO
  // thus neither closes the connection nor bars another try.
  EXPECT_EQ(peer.Login("somebody", "whatever-pw").result, wire::kNotAuthenticated);
  EXPECT_EQ(peer.Hello("not-the-key"), wire::kNotAuthenticated);
  EXPECT_EQ(peer.Login("somebody", "whatever-pw").result, wire::kNotAuthenticated);
  EXPECT_EQ(peer.Hello(TestConfig().accessKey), wire::kSuccess);
  // Past HELLO but not logged in: no matchmaking.
  EXPECT_EQ(peer.Call(en_Operation::REGISTER, Gathering(0)).result, wire::kNotAuthenticated);
  // The guest may create accounts and nothing else.
  cl_TestPeer guest = Guest();
  EXPECT_EQ(guest.Call(en_Operation::REGISTER, Gathering(0)).result, wire::kNotAuthenticated);
}

TEST_F(LobbydServer, GuestCreatesAccountsWithTheGivenEmail) {
  cl_TestPeer guest = Guest();
  EXPECT_EQ(guest.CreateAccount("Hanna_1", "secret-pw", "hanna@example.org"), wire::kSuccess);
  std::string email;
  // The account was created as "Hanna_1" and is looked up in lower case, so the lookup must ignore
  // case as well.
  ASSERT_TRUE(m_Server.GetAccountEmail("hanna_1", email));
  EXPECT_EQ(email, "hanna@example.org");
  // Names are unique without regard to case; the guest's own name is never an account's.
  EXPECT_EQ(guest.CreateAccount("HANNA_1", "secret-pw", ""), wire::kNameTaken);
  EXPECT_EQ(guest.CreateAccount(TestConfig().guestName, "secret-pw", ""), wire::kNameTaken);

  // Only the guest creates accounts.
  cl_TestPeer user(m_Server);
  // The result is not checked here, since the login below succeeds only after an accepted HELLO.
  user.Hello(TestConfig().accessKey);
  ASSERT_EQ(user.Login("Hanna_1", "secret-pw").result, wire::kSuccess);
  EXPECT_EQ(user.CreateAccount("Other_1", "secret-pw", ""), wire::kNotAuthenticated);
}

TEST_F(LobbydServer, AccountNamesAndPasswordsAreChecked) {
  struct st_Case {
    std::string name;
    std::string password;
  } const cases[] = {
      {"ab", "long-enough"},                  // name too short
      {std::string(25, 'a'), "long-enough"},  // name too long
      {"with space", "long-enough"},          // outside [A-Za-z0-9_]
      {"Umlaut\xc3\xa4", "long-enough"},      // not ASCII
      {"Fine_name", "short"},                 // password under 8 bytes
      {"Fine_name", std::string(129, 'p')},   // password over 128 bytes
  };
  // One guest connection makes all the attempts. Six are refused and two succeed, so refused names
  // and passwords must not count towards the three creations an hour; if they did, the fourth case
  // would get kNotAuthenticated instead of kBadArgument.
  cl_TestPeer guest = Guest();
  for (auto const& entry : cases)
    EXPECT_EQ(guest.CreateAccount(entry.name, entry.password, ""), wire::kBadArgument)
        << entry.name;
  // The shortest and longest values that pass: names of 3 and 24 characters, passwords of 8 and
  // 128 bytes. The cases above lie one step outside these limits, at 2 and 25, and at 5 and 129.
  EXPECT_EQ(guest.CreateAccount("abc", std::string(8, 'p'), ""), wire::kSuccess);
  EXPECT_EQ(guest.CreateAccount(std::string(24, 'z'), std::string(128, 'p'), ""), wire::kSuccess);
}

TEST_F(LobbydServer, LoginTellsUnknownNamesFromWrongPasswordsAndIsRateLimited) {
  {
    cl_TestPeer guest = Guest();
    ASSERT_EQ(guest.CreateAccount("Kurt", "kurts-password", ""), wire::kSuccess);
  }
  cl_TestPeer peer(m_Server);
  peer.Hello(TestConfig().accessKey);
  // Failed logins count towards the limit like successful ones: unknown name, wrong password,
  // wrong guest password and two good logins make five. Adding a login to this sequence would move
  // the refusal to an earlier line.
  EXPECT_EQ(peer.Login("Nobody", "kurts-password").result, wire::kUnknownUser);
  EXPECT_EQ(peer.Login("Kurt", "not-kurts-password").result, wire::kWrongPassword);
  EXPECT_EQ(peer.Login(TestConfig().guestName, "not-the-guest-pw").result, wire::kWrongPassword);
  EXPECT_EQ(peer.Login("kurt", "kurts-password").result, wire::kSuccess);
  // Each good login is followed by a logout, so the refusal at the end comes from the count and
  // not from a session that is still open.
  ASSERT_EQ(peer.Logout(), wire::kSuccess);
  EXPECT_EQ(peer.Login("Kurt", "kurts-password").result, wire::kSuccess);
  ASSERT_EQ(peer.Logout(), wire::kSuccess);
  // That was the fifth login of the minute on this connection.
  EXPECT_EQ(peer.Login("Kurt", "kurts-password").result, wire::kNotAuthenticated);
  cl_TestPeer other(m_Server);
  other.Hello(TestConfig().accessKey);
  EXPECT_EQ(other.Login("Kurt", "kurts-password").result, wire::kSuccess);
}

TEST_F(LobbydServer, ThreeAccountCreationsAnHourPerConnection) {
  cl_TestPeer guest = Guest();
  for (char const* name : {"First", "Second", "Third"})
    EXPECT_EQ(guest.CreateAccount(name, "password", ""), wire::kSuccess);
  // Name and password would pass the checks ("password" has exactly the 8 bytes required), so only
  // the count of three can refuse this one.
  EXPECT_EQ(guest.CreateAccount("Fourth", "password", ""), wire::kNotAuthenticated);
}

TEST_F(LobbydServer, GatheringsAreFoundJoinedAndWithdrawn) {
  cl_TestPeer host = User("Host_1");
  cl_TestPeer client = User("Client_1");

  // One byte over the limit is refused, and exactly the limit is accepted below. The refused
  // gathering must not be stored either, or the search would count two.
  EXPECT_EQ(host.Call(en_Operation::REGISTER, Gathering(wire::kMaxSessionData + 1)).result,
            wire::kBufferTooLarge);
  st_Reply registered = host.Call(en_Operation::REGISTER, Gathering(wire::kMaxSessionData));
  ASSERT_EQ(registered.result, wire::kSuccess);
  std::uint32_t id = 0;
  wire::cl_WireReader(registered.body.data(), registered.body.size()).U32(id);
  // A gathering of another type, there to show that the search for "MatchGame" leaves it out.
  host.Call(en_Operation::REGISTER, Gathering(3, "Gathering"));

  wire::cl_WireWriter find;
  find.Text("MatchGame");
  find.U32(0);
  find.U32(20);
  st_Reply found = client.Call(en_Operation::FIND_BY_TYPE, find);
  ASSERT_EQ(found.result, wire::kSuccess);
  wire::cl_WireReader reader(found.body.data(), found.body.size());
  std::uint32_t count = 0;
  reader.U32(count);
  ASSERT_EQ(count, 1u);
  // Reading goes on with the same reader, because the gatherings follow directly after their
  // count.
  wire::st_Gathering gathering;
  ASSERT_TRUE(wire::ReadGathering(reader, gathering));
  EXPECT_EQ(gathering.id, id);
  // The owner is the principal id that the host received at login, not a value the host sent in
  // its gathering.
  EXPECT_EQ(gathering.owner, host.Principal());
  EXPECT_EQ(gathering.sessionData.size(), wire::kMaxSessionData);

  // Only the owner withdraws or launches it.
  wire::cl_WireWriter byId;
  byId.U32(id);
  // Any refusal will do here. That the gathering was not withdrawn all the same shows in the next
  // steps, which take part in it and send a line to it.
  EXPECT_NE(client.Call(en_Operation::UNREGISTER, byId).result, wire::kSuccess);
  wire::cl_WireWriter participate;
  participate.U32(id);
  participate.Text("");
  EXPECT_EQ(client.Call(en_Operation::PARTICIPATE, participate).result, wire::kSuccess);

  wire::cl_WireWriter stations;
  stations.U32(host.Principal());
  st_Reply urls = client.Call(en_Operation::STATION_URLS, stations);
  wire::cl_WireReader urlReader(urls.body.data(), urls.body.size());
  std::string url;
  urlReader.U32(count);
  urlReader.Text(url, 1024);
  // The address is the one given to AddTestConnection, 0x7f000001, and the port is the default
  // gamePort that Login sent.
  EXPECT_EQ(url, "station:/address=127.0.0.1;port=2801");

  // A chat line carries the sender's authenticated name.
  wire::cl_WireWriter deliver;
  deliver.U32(id);
  deliver.Text("Host_1 : forged");
  EXPECT_EQ(client.Call(en_Operation::DELIVER, deliver).result, wire::kSuccess);
  // The sender takes part in the gathering and so receives its own line. Call has already drained
  // the connection while looking for its reply and left the push in the peer's queue.
  auto pushed = client.TakePushed();
  ASSERT_EQ(pushed.size(), 1u);
  wire::cl_WireReader notify(pushed[0].payload.data(), pushed[0].payload.size());
  std::string sender;
  // The first field of a NOTIFY is the channel id; count only serves to step over it to the
  // sender.
  notify.U32(count);
  notify.Text(sender, 64);
  EXPECT_EQ(sender, "Client_1");

  // Logging out takes the host's gatherings with it.
  ASSERT_EQ(host.Logout(), wire::kSuccess);
  // The request is sent a second time unchanged, as a writer keeps its bytes after Get().
  found = client.Call(en_Operation::FIND_BY_TYPE, find);
  wire::cl_WireReader(found.body.data(), found.body.size()).U32(count);
  EXPECT_EQ(count, 0u);
}

// The gatherings of a type as the server lists them.
std::vector<wire::st_Gathering> Find(cl_TestPeer& peer, std::string const& type) {
  wire::cl_WireWriter find;
  find.Text(type);
  find.U32(0);
  find.U32(20);
  st_Reply const found = peer.Call(en_Operation::FIND_BY_TYPE, find);
  EXPECT_EQ(found.result, wire::kSuccess);
  wire::cl_WireReader reader(found.body.data(), found.body.size());
  std::uint32_t count = 0;
  reader.U32(count);
  // Sized from the count the server sent, then filled in order by the one reader; a count of 0
  // gives an empty list.
  std::vector<wire::st_Gathering> out(count);
  for (auto& gathering : out) EXPECT_TRUE(wire::ReadGathering(reader, gathering));
  return out;
}

// PARTICIPATE, END_PARTICIPATION and DELIVER all take this layout, an id followed by a text.
wire::cl_WireWriter IdAndText(std::uint32_t id, std::string const& text) {
  wire::cl_WireWriter writer;
  writer.U32(id);
  writer.Text(text);
  return writer;
}

std::uint32_t Participate(cl_TestPeer& peer, std::uint32_t channel) {
  return peer.Call(en_Operation::PARTICIPATE, IdAndText(channel, "")).result;
}

struct st_Line {
  std::uint32_t channel = 0;
  std::string sender;
  std::string text;
};

// Empties the peer's queue, so a second call returns only lines that came after the first. A reply
// that no Call picked up would show here as a frame that is not NOTIFY.
std::vector<st_Line> Lines(cl_TestPeer& peer) {
  std::vector<st_Line> lines;
  for (auto const& frame : peer.TakePushed()) {
    EXPECT_EQ(frame.operation, static_cast<std::uint16_t>(en_Operation::NOTIFY));
    wire::cl_WireReader reader(frame.payload.data(), frame.payload.size());
    st_Line line;
    reader.U32(line.channel);
    reader.Text(line.sender, 64);
    reader.Text(line.text, wire::kMaxChatText);
    // Nothing may follow channel, sender and text; an added field would fail here.
    EXPECT_TRUE(reader.AtEnd());
    lines.push_back(line);
  }
  return lines;
}

TEST_F(LobbydServer, TheThreeChannelsAreThereFromTheStartAndOutliveEveryLogin) {
  cl_TestPeer anna = User("Anna_1");
  auto channels = Find(anna, "Gathering");
  // ASSERT, because the lines below index the list. Other tests rely on this order too and take
  // English from place 0 and German from place 1.
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0].description, "English");
  EXPECT_EQ(channels[1].description, "German");
  EXPECT_EQ(channels[2].description, "Russian");
  for (auto const& channel : channels) {
    EXPECT_EQ(channel.minParticipants, 0);
    // The largest value of 16 bits.
    EXPECT_EQ(channel.maxParticipants, 0xffff);
    EXPECT_EQ(channel.flags & 1u, 1u);
    // Nobody but the server may change or withdraw them.
    wire::cl_WireWriter byId;
    byId.U32(channel.id);
    // The loop tries this on all three channels, and the search by Boris at the end shows that
    // none was withdrawn.
    EXPECT_NE(anna.Call(en_Operation::UNREGISTER, byId).result, wire::kSuccess);
  }
  EXPECT_TRUE(Find(anna, "MatchGame").empty());
  ASSERT_EQ(anna.Logout(), wire::kSuccess);
  // A player's own gatherings go when the player logs out, so a second account looks after Anna's
  // logout to show that the channels stay.
  cl_TestPeer boris = User("Boris_1");
  EXPECT_EQ(Find(boris, "Gathering").size(), 3u);
}

TEST_F(LobbydServer, ALineReachesEveryParticipantUnderTheSendersLoginName) {
  cl_TestPeer anna = User("Anna_1");
  cl_TestPeer boris = User("Boris_1");
  cl_TestPeer carl = User("Carl_1");
  auto const channels = Find(anna, "Gathering");
  std::uint32_t const english = channels.at(0).id;
  ASSERT_EQ(Participate(anna, english), wire::kSuccess);
  ASSERT_EQ(Participate(boris, english), wire::kSuccess);
  // Carl joins the German channel as the control: he must get nothing of what is said in the
  // English one.
  ASSERT_EQ(Participate(carl, channels.at(1).id), wire::kSuccess);

  // A text that names another player is still Boris's.
  ASSERT_EQ(boris.Call(en_Operation::DELIVER, IdAndText(english, "Anna_1 : I give up")).result,
            wire::kSuccess);
  // Boris is in the list as well, since the sender gets a copy of his own line.
  for (cl_TestPeer* peer : {&anna, &boris}) {
    auto const lines = Lines(*peer);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, english);
    EXPECT_EQ(lines[0].sender, "Boris_1");
    EXPECT_EQ(lines[0].text, "Anna_1 : I give up");
  }
  EXPECT_TRUE(Lines(carl).empty()) << "another channel's participant";

  wire::cl_WireWriter byId;
  byId.U32(english);
  // Carl asks without being in the channel, so the list of participants is open to him too. The
  // names come in the order in which the players joined.
  st_Reply const who = carl.Call(en_Operation::PARTICIPANTS, byId);
  wire::cl_WireReader reader(who.body.data(), who.body.size());
  std::uint32_t count = 0;
  std::string first, second;
  reader.U32(count);
  reader.Text(first, 64);
  reader.Text(second, 64);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(first, "Anna_1");
  EXPECT_EQ(second, "Boris_1");

  // Once Anna leaves, the channel's lines no longer reach her.
  ASSERT_EQ(anna.Call(en_Operation::END_PARTICIPATION, IdAndText(english, "")).result,
            wire::kSuccess);
  ASSERT_EQ(boris.Call(en_Operation::DELIVER, IdAndText(english, "still here?")).result,
            wire::kSuccess);
  // The loop above already took the first line from both queues, so an empty list for Anna and a
  // single line for Boris can only concern the second one.
  EXPECT_TRUE(Lines(anna).empty());
  EXPECT_EQ(Lines(boris).size(), 1u);
}

TEST_F(LobbydServer, LinesTooLongNotUtf8OrOutsideTheChannelAreRefused) {
  cl_TestPeer anna = User("Anna_1");
  // Boris is the witness: he takes part in the English channel and shows whether a line really
  // went out, whatever result Anna gets.
  cl_TestPeer boris = User("Boris_1");
  auto const channels = Find(anna, "Gathering");
  std::uint32_t const english = channels.at(0).id;
  std::uint32_t const german = channels.at(1).id;
  ASSERT_EQ(Participate(anna, english), wire::kSuccess);
  ASSERT_EQ(Participate(boris, english), wire::kSuccess);
  struct st_Case {
    char const* what;
    std::uint32_t channel;
    // Held as bytes, because the limit counts bytes and several cases are not valid UTF-8. C0 AF
    // carries the bits of 0x2F, a slash, in two bytes where one is enough; ED A0 80 decodes to
    // U+D800, a surrogate; E2 announces three bytes, but only two are there. The "b" after \x80 is
    // added separately, as a hex escape would otherwise take it as a further digit.
    std::string text;
    std::uint32_t result;
  } const cases[] = {
      {"512 bytes", english, std::string(wire::kMaxChatText, 'a'), wire::kSuccess},
      {"two-byte letters", english, "Gr\xc3\xbc\xc3\x9f Gott", wire::kSuccess},
      {"513 bytes", english, std::string(wire::kMaxChatText + 1, 'a'), wire::kBufferTooLarge},
      {"a lone continuation byte", english, std::string("a\x80") + "b", wire::kBadArgument},
      {"a cut sequence", english, "ab\xe2\x82", wire::kBadArgument},
      {"an overlong slash", english, "\xc0\xaf", wire::kBadArgument},
      {"a surrogate", english, "\xed\xa0\x80", wire::kBadArgument},
      {"a channel Anna is not in", german, "hello", wire::MakeResult(1, 6)},
      {"no such channel", 999, "hello", wire::kBadArgument},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(anna.Call(en_Operation::DELIVER, IdAndText(c.channel, c.text)).result, c.result)
        << c.what;
    // Lines empties the queue on each round, so the count belongs to this case alone: one line for
    // an accepted text, none for a refused one.
    EXPECT_EQ(Lines(boris).size(), c.result == wire::kSuccess ? 1u : 0u) << c.what;
  }

  // Before a login, and as the guest, nothing is delivered.
  cl_TestPeer stranger(m_Server);
  ASSERT_EQ(stranger.Hello(TestConfig().accessKey), wire::kSuccess);
  EXPECT_EQ(stranger.Call(en_Operation::DELIVER, IdAndText(english, "hi")).result,
            wire::kNotAuthenticated);
  cl_TestPeer guest = Guest();
  EXPECT_EQ(guest.Call(en_Operation::DELIVER, IdAndText(english, "hi")).result,
            wire::kNotAuthenticated);
  // Boris is still in the channel, so a line that went out in spite of its refusal would turn up
  // here.
  EXPECT_TRUE(Lines(boris).empty());
}

TEST_F(LobbydServer, DamagedFramesCloseTheConnection) {
  cl_TestPeer peer(m_Server);
  ASSERT_EQ(peer.Hello(TestConfig().accessKey), wire::kSuccess);
  // A payload that ends inside its text's count is refused, the connection stays.
  std::vector<std::uint8_t> shortLogin = wire::EncodeFrame(2, 9, {5, 0, 0, 0, 'a'});
  EXPECT_FALSE(peer.Raw(shortLogin, 2).closed);
  // A length beyond 64 KiB breaks the stream.
  std::vector<std::uint8_t> huge = {0x01, 0x00, 0x01, 0x00, 1, 0, 0, 0, 0, 0};
  EXPECT_TRUE(peer.Raw(huge, 1).closed);
}

}  // namespace
}  // namespace yarvo::tools::lobbyd
