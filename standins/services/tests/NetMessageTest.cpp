// Messages between peers: the type byte, reading over received bytes, the failure a lying
// length leaves behind, the size limit; and the network interfaces found by class name.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/ClassRegistrar.h"
#include "kernel/String.h"
#include "services/Log.h"
#include "services/NetMessage.h"
#include "services/Network.h"

using namespace yarvo;
using namespace yarvo::services;
using kernel::cl_String;

namespace {

// Builds messages by writing and from received bytes, then reads them back. Byte 0 holds the
// signed type and the body follows. A failed read or write makes the message invalid, and GetType
// then answers 0. Rewind returns to the start of the body and lifts a read failure, but cannot
// rescue a message whose bytes were unusable from the start. The last test goes through the class
// registrar, with cl_TestLobby as the concrete lobby that can be created by name.
std::vector<unsigned char> Bytes(cl_NetMessage& msg) {
  return std::vector<unsigned char>(msg.GetData(), msg.GetData() + msg.GetSize());
}

}  // namespace

TEST(NetMessage, TypeByteBodyAndRewind) {
  cl_NetMessage sent(static_cast<signed char>(-3));
  sent << 258 << cl_String("ab");
  std::vector<unsigned char> const expected = {
      0xFD,                    // type -3
      0x02, 0x01, 0x00, 0x00,  // int 258
      0x02, 0x00, 0x00, 0x00,  // string length 2
      'a',  'b',
  };
  EXPECT_EQ(Bytes(sent), expected);
  EXPECT_EQ(sent.GetType(), -3);

  // Copied and borrowed bytes must behave alike; for the borrowed case expected has to outlive
  // got.
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy);
    cl_NetMessage got(expected.data(), static_cast<int>(expected.size()), copy);
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.GetType(), -3);
    // The 11 bytes less the type byte; the int then takes four and leaves 6.
    EXPECT_EQ(got.GetBytesLeft(), 10) << "positioned behind the type byte";
    int number = 0;
    cl_String text;
    got >> number;
    EXPECT_EQ(number, 258);
    EXPECT_EQ(got.GetBytesLeft(), 6);
    got >> text;
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(got.GetBytesLeft(), 0);
    got.Rewind();
    EXPECT_EQ(got.GetBytesLeft(), 10);
    got >> number;
    EXPECT_EQ(number, 258);
  }
}

TEST(NetMessage, ALyingLengthFailsTheReadAndLeavesTheMessageInvalid) {
  std::vector<unsigned char> const bytes = {
      10,                      // type
      0xE8, 0x03, 0x00, 0x00,  // string length 1000, but only three bytes follow
      'a',  'b',  'c',
  };
  cl_NetMessage msg(bytes.data(), static_cast<int>(bytes.size()), false);
  cl_String text("old");
  msg >> text;
  EXPECT_EQ(text, "");
  EXPECT_FALSE(msg.IsValid());
  EXPECT_EQ(msg.GetType(), 0);
  // The four length bytes count as unread again, together with the three letters.
  EXPECT_EQ(msg.GetBytesLeft(), 7) << "the failed read moved nothing";
  // Starts at a value other than 0, so that the zero below must come from the failed read.
  int after = 5;
  msg >> after;
  EXPECT_EQ(after, 0) << "reads after a failure fail too";
  EXPECT_FALSE(msg.IsValid());

  msg.Rewind();
  EXPECT_TRUE(msg.IsValid()) << "a rewound message can be read again from its start";
  EXPECT_EQ(msg.GetType(), 10);
}

TEST(NetMessage, UnusableBytesMakeAnInvalidMessage) {
  unsigned char const one = 11;
  struct {
    unsigned char const* data;
    // A null pointer is refused even with a positive size, and a valid pointer is refused with a
    // size of 0 or less.
    int size;
  } const cases[] = {{nullptr, 5}, {&one, 0}, {&one, -1}};
  for (auto const& c : cases) {
    cl_NetMessage msg(c.data, c.size, true);
    EXPECT_FALSE(msg.IsValid()) << c.size;
    EXPECT_EQ(msg.GetType(), 0);
    msg.Rewind();
    EXPECT_FALSE(msg.IsValid()) << "rewinding does not mend it";
    EXPECT_EQ(msg.GetBytesLeft(), 0);
  }
  // The smallest valid message is a type byte with an empty body.
  cl_NetMessage typeOnly(&one, 1, false);
  EXPECT_TRUE(typeOnly.IsValid());
  EXPECT_EQ(typeOnly.GetType(), 11);
  EXPECT_EQ(typeOnly.GetBytesLeft(), 0);
}

TEST(NetMessage, AtMost64MiB) {
  std::vector<unsigned char> block(cl_NetMessage::ms_MaxMessageSize, 0x5A);
  cl_LogCapture log;
  cl_NetMessage msg(static_cast<signed char>(10));
  // The type byte counts towards the limit, so a body of the maximum less one fills the message
  // exactly.
  EXPECT_EQ(msg.WriteBuffer(block.data(), cl_NetMessage::ms_MaxMessageSize - 1),
            cl_NetMessage::ms_MaxMessageSize - 1);
  EXPECT_TRUE(msg.IsValid());
  EXPECT_EQ(msg.GetSize(), cl_NetMessage::ms_MaxMessageSize);
  msg << static_cast<unsigned char>(1);
  EXPECT_FALSE(msg.IsValid());
  // The refused byte was not added; the message keeps its size but is now invalid.
  EXPECT_EQ(msg.GetSize(), cl_NetMessage::ms_MaxMessageSize);
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "cannot be sent"));

  // Grows the block to one byte over the limit. This has to happen before received is made,
  // because push_back may move the storage that received refers to.
  block.push_back(0);
  cl_NetMessage received(block.data(), static_cast<int>(block.size()), false);
  EXPECT_FALSE(received.IsValid());
  EXPECT_TRUE(log.Contains(EN_LOG_LEVEL_WARNING, "dropped"));
}

namespace {

// The least lobby: every operation answers plainly.
class cl_TestLobby : public i_Lobby {
  // Together with YARVO_IMPLEMENT_CLASS below, this lets the registrar create the class from its
  // name.
  YARVO_DECLARE_CLASS()

 public:
  bool CreateAccount(char const*, char const*, kernel::cl_PropertyHolder*) override { return true; }
  bool Login(char const*, char const*) override { return false; }
  bool Logout() override { return false; }
  char const* GetUserName() override { return ""; }
  cl_SmartPointer<i_LobbySession> CreateSession(kernel::cl_PropertyHolder*,
                                                kernel::cl_PropertyHolder*) override {
    return nullptr;
  }
  bool QuerySessions(kernel::cl_PropertyHolder*, std::vector<cl_SmartPointer<i_LobbySession>>&,
                     bool) override {
    return false;
  }
  bool JoinSession(kernel::cl_PropertyHolder*, i_LobbySession*) override { return false; }
  bool SendNetMessage(cl_MemStream&, int) override { return false; }
  char const* GetLastError() override { return ""; }
  std::vector<st_ChatMessage>& GetChatMessages() override { return m_Chat; }
  void ClearChatMessages() override { m_Chat.clear(); }
  void JoinMessageChannel(kernel::cl_PropertyHolder*) override {}
  void LeaveMessageChannel() override {}
  bool GetChannelPlayers(std::vector<cl_String>&) override { return false; }

  // Kept as a member because GetChatMessages returns a reference, which needs a vector that
  // outlives the call.
  std::vector<st_ChatMessage> m_Chat;
};
YARVO_IMPLEMENT_CLASS(cl_TestLobby, i_Lobby, 0)

}  // namespace

TEST(NetworkInterfaces, MadeByClassName) {
  cl_Root* made = cl_ClassRegistrar::CreateObject("cl_NetMessage");
  cl_SmartPointer<cl_NetMessage> msg(DynamicCast<cl_NetMessage>(made));
  ASSERT_TRUE(msg);
  EXPECT_EQ(msg->GetType(), 0);
  // A message created without arguments already contains its type byte, with type 0.
  EXPECT_EQ(msg->GetSize(), 1);

  // The interfaces are registered, so looking them up succeeds, but creating one yields null.
  for (char const* name : {"i_Network", "i_Session", "i_Peer", "i_Lobby", "i_LobbySession"}) {
    EXPECT_NE(cl_ClassRegistrar::FindCreateStruct(name), nullptr) << name;
    EXPECT_EQ(cl_ClassRegistrar::CreateObject(name), nullptr) << name << " is abstract";
  }

  cl_SmartPointer<i_Lobby> lobby = i_Lobby::CreateLobby("cl_TestLobby");
  ASSERT_TRUE(lobby);
  // cl_TestLobby does not override Reserved1 or Reserved2, so these are the inherited answers.
  EXPECT_TRUE(lobby->Reserved1(0, 0));
  EXPECT_FALSE(lobby->Reserved2(0, 0));

  cl_LogCapture log;
  // The name is known and can be created, but the object is not an i_Lobby, so the result is
  // empty.
  EXPECT_FALSE(i_Lobby::CreateLobby("cl_NetMessage")) << "a class that is no lobby";
  EXPECT_FALSE(i_Lobby::CreateLobby("cl_NoSuchLobby"));
  EXPECT_FALSE(i_Lobby::CreateLobby(nullptr));
  // One warning for each of the three refusals, the null name included. The capture begins after
  // the successful creation above, so that call cannot add to the count.
  EXPECT_EQ(log.Count(EN_LOG_LEVEL_WARNING), 3);
}
