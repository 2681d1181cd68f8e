// The debug network over loopback: the token gate, frame limits, handlers on the serving thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AIDTestClient.h"
#include "services/AIDNetwork.h"
#include "services/FileSystem.h"
#include "services/Log.h"

using namespace yarvo::services;

namespace {

struct st_Seen {
  // Kind 1 arrives when a tool has passed the handshake, 2 is a data frame and 0 tells that the
  // tool has gone. bodies gets an entry for each of them too, so bodies[1] is the first data frame
  // after a connect.
  std::vector<unsigned> kinds;
  std::vector<std::string> bodies;
  // The thread of the latest message only.
  std::thread::id thread;
};

// Registered with an st_Seen as its context. The body is copied by its size, since it may hold
// zero bytes and need not end in one.
bool Record(void* context, const cl_Message& msg) {
  auto* seen = static_cast<st_Seen*>(context);
  seen->kinds.push_back(msg.kind);
  seen->bodies.emplace_back(reinterpret_cast<char const*>(msg.body), msg.size);
  seen->thread = std::this_thread::get_id();
  return true;
}

class AIDNetwork : public yarvo::services::testing::AIDNetworkFixture {
 protected:
  void SetUp() override {
    AIDNetworkFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so execution gets here
    // even when the network was not made.
    if (m_Network) m_Network->AddCommandHandler("LuaDebugger", Record, &m_Seen);
  }

  // A member and not a local: gtest calls TearDown, which destroys the network, before the
  // fixture's members go, so the handler's context outlives the network.
  st_Seen m_Seen;
};

TEST(AIDNetworkFactory, StaysOffUnlessEnabledAndRefusesRemoteWithoutConsent) {
  // Without settings that enable it there is no network object at all, so callers have to be ready
  // for a null pointer.
  EXPECT_FALSE(cl_AIDNetworkFactory::Create());
  EXPECT_EQ(cl_AIDNetworkFactory::GetAIDNetwork(), nullptr);

  cl_LogCapture capture;
  st_AIDSettings settings;
  settings.m_Enabled = true;
  settings.m_Port = 0;
  settings.m_Token = "t";
  // The wildcard address would take connections from other machines. Create accepts the settings;
  // it is Start that refuses and leaves a log line.
  settings.m_Bind = "0.0.0.0";
  ASSERT_TRUE(cl_AIDNetworkFactory::Create(settings));
  EXPECT_FALSE(cl_AIDNetworkFactory::GetAIDNetwork()->Start());
  cl_AIDNetworkFactory::Destroy();
  EXPECT_FALSE(capture.GetRecords().empty());
}

TEST(AIDNetworkFactory, EmptyTokenIsMadeAndStoredForTheUserOnly) {
  namespace fs = std::filesystem;
  // The process number keeps test runs going on at the same time out of each other's directory.
  fs::path const root = fs::temp_directory_path() / ("orvelii-aid-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // The file system is a single shared instance, so one left by an earlier test is dropped before
  // Init gives it this test's directory.
  cl_FileSystem::DestroyInstance();
  ASSERT_TRUE(cl_FileSystem::GetInstance()->Init(root.c_str(), root.c_str(), root.c_str()));

  cl_LogCapture capture;
  st_AIDSettings settings;
  settings.m_Enabled = true;
  settings.m_Port = 0;
  // m_Token stays empty here, which is what makes the network create a token of its own and write
  // it to a file.
  ASSERT_TRUE(cl_AIDNetworkFactory::Create(settings));
  i_AIDNetwork* network = cl_AIDNetworkFactory::GetAIDNetwork();
  ASSERT_TRUE(network->Start());
  fs::path const file = root / "aid.token";
  ASSERT_TRUE(fs::exists(file));
  // Exactly read and write for the owner. A further bit for group or others would make the
  // comparison fail.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  std::string token;
  std::ifstream(file) >> token;
  EXPECT_EQ(token.size(), 32u);
  EXPECT_TRUE(capture.Contains(EN_LOG_LEVEL_INFO, "aid.token"));
  // The log may name the file, as checked above, but no record may contain the token itself.
  for (st_LogRecord const& record : capture.GetRecords()) {
    EXPECT_EQ(record.m_Text.find(token), std::string::npos);
  }

  cl_AIDClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", network->GetPort()));
  ASSERT_TRUE(client.SendHandshake(token.c_str()));
  // The handshake moves on only while ServeMessages is called, so the test serves in rounds. After
  // 100 of them, 5 ms apart, it gives up instead of hanging.
  for (int i = 0; i < 100 && !network->IsConnected(); ++i) {
    network->ServeMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(network->IsConnected());
  // Taken down in the reverse order of the setup: the network, then the file system, then the
  // directory they used.
  cl_AIDNetworkFactory::Destroy();
  cl_FileSystem::DestroyInstance();
  fs::remove_all(root);
}

TEST_F(AIDNetwork, TokenAcceptedDeliversOnTheServingThreadAndSends) {
  cl_AIDClient client;
  ASSERT_TRUE(Connect(client));
  EXPECT_TRUE(m_Network->IsConnected());
  // The handler is told of the new tool before any data arrives. This entry is also why the first
  // data body is at index 1 below.
  ASSERT_EQ(m_Seen.kinds, std::vector<unsigned>{1});

  ASSERT_TRUE(client.SendFrame(2, "LuaDebugger", "abcd", 4));
  // No handler is registered for this channel. The frame is passed over without closing the
  // connection, as the reply sent further down shows.
  ASSERT_TRUE(client.SendFrame(2, "Elsewhere", "x", 1));
  Serve(20);
  ASSERT_EQ(m_Seen.kinds, (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(m_Seen.bodies[1], "abcd");
  EXPECT_EQ(m_Seen.thread, std::this_thread::get_id());

  unsigned char const reply[] = {9, 8, 7};
  ASSERT_TRUE(m_Network->Send(2, "LuaDebugger", "LuaDebugger", 0, 0, reply, 3));
  unsigned kind = 0;
  std::string channel, body;
  ASSERT_TRUE(Receive(client, kind, channel, body));
  EXPECT_EQ(kind, 2u);
  EXPECT_EQ(channel, "LuaDebugger");
  EXPECT_EQ(body, std::string("\x09\x08\x07", 3));

  // Once serving notices the close, the handler gets kind 0 and Send gives false instead of
  // keeping the frame for a later tool.
  client.Close();
  Serve(20);
  EXPECT_FALSE(m_Network->IsConnected());
  EXPECT_EQ(m_Seen.kinds.back(), 0u);
  EXPECT_FALSE(m_Network->Send(2, "LuaDebugger", "LuaDebugger", 0, 0, reply, 3));
}

TEST_F(AIDNetwork, ClosesOnBadTokenVersionKindOrSize) {
  struct st_Case {
    char const* what;
    std::string bytes;
    bool handshakeFirst;
  };
  std::string wrongToken, wrongVersion, oversized, unknownKind, dataBeforeHandshake;
  // A handshake body is a two-byte version, low byte first, followed by the token without a
  // terminator: 2 + 5 = 7 bytes here.
  WriteAIDFrame(wrongToken, 3, "", "\x01\x00wrong", 7);
  // The token is the right one, 2 + 12 = 14 bytes in all, so only the version can be the cause of
  // the close.
  WriteAIDFrame(wrongVersion, 3, "", "\x02\x00s3cret-token", 14);
  // Built by hand, as only the header is needed. The first part is kind 2, name length 11 and the
  // name, 14 bytes. The size bytes, low byte first, give 0x01000001, one byte over 16 MiB. No body
  // follows, so the size alone has to close the connection.
  oversized = std::string("\x02\x00\x0BLuaDebugger", 14) + std::string("\x01\x00\x00\x01", 4);
  WriteAIDFrame(unknownKind, 7, "LuaDebugger", "abcd", 4);
  WriteAIDFrame(dataBeforeHandshake, 2, "LuaDebugger", "abcd", 4);
  st_Case const cases[] = {
      {"wrong token", wrongToken, false},
      {"wrong version", wrongVersion, false},
      {"data before the handshake", dataBeforeHandshake, false},
      {"body over 16 MiB", oversized, true},
      {"unknown kind", unknownKind, true},
  };
  for (st_Case const& c : cases) {
    SCOPED_TRACE(c.what);
    cl_AIDClient client;
    // The last two cases are about frames from an accepted tool. Sent without a handshake they
    // would be closed for that reason and prove nothing about size or kind.
    if (c.handshakeFirst) {
      ASSERT_TRUE(Connect(client));
    } else {
      ASSERT_TRUE(client.Connect("127.0.0.1", m_Network->GetPort()));
    }
    ASSERT_TRUE(client.SendRaw(c.bytes.data(), c.bytes.size()));
    EXPECT_TRUE(ServedUntilClosed(client));
    EXPECT_FALSE(m_Network->IsConnected());
  }
  // No data frame from any of them reached the handler.
  for (unsigned kind : m_Seen.kinds) EXPECT_NE(kind, 2u);
}

TEST_F(AIDNetwork, SilentToolIsClosedAfterTwoSecondsAndOnlyOneToolAtATime) {
  cl_AIDClient silent;
  ASSERT_TRUE(silent.Connect("127.0.0.1", m_Network->GetPort()));
  // The client sends nothing at all, so no bad frame can be the cause; the connection has to end
  // by the time limit.
  EXPECT_TRUE(ServedUntilClosed(silent));

  cl_AIDClient first, second;
  ASSERT_TRUE(Connect(first));
  // Comes while first holds the tool's place. The newcomer is the one closed, and first stays
  // connected.
  ASSERT_TRUE(second.Connect("127.0.0.1", m_Network->GetPort()));
  EXPECT_TRUE(ServedUntilClosed(second));
  EXPECT_TRUE(m_Network->IsConnected());
}

// Strangers that connect again and again, sending nothing or half a frame, never hold the tool's
// place: the tool with the token gets in among them.
TEST_F(AIDNetwork, ToolGetsInWhileStrangersKeepConnecting) {
  std::vector<std::unique_ptr<cl_AIDClient>> strangers;
  // Even numbers connect and stay silent. Odd ones send 5 of the 7 header bytes: kind 3, an empty
  // name and half of the size, so the frame can never be completed. A failed connect is simply
  // left out.
  auto stranger = [&](int i) {
    auto client = std::make_unique<cl_AIDClient>();
    if (!client->Connect("127.0.0.1", m_Network->GetPort())) return;
    if (i % 2 == 1) client->SendRaw("\x03\x00\x00\x40\x00", 5);  // a handshake header, cut
    strangers.push_back(std::move(client));
  };
  for (int i = 0; i < 4; ++i) stranger(i);
  // Lets the network meet the first four strangers before the tool connects.
  m_Network->ServeMessages();
  cl_AIDClient tool;
  ASSERT_TRUE(tool.Connect("127.0.0.1", m_Network->GetPort()));
  ASSERT_TRUE(tool.SendHandshake(ms_Token));
  unsigned kind = 0;
  std::string channel, body;
  for (int round = 0; round < 50 && !m_Network->IsConnected(); ++round) {
    // Each round four new strangers come, and the four oldest give up.
    for (int i = 0; i < 4; ++i) stranger(i);
    m_Network->ServeMessages();
    // Four arrive and four leave in each round, so strangers are waiting the whole time the tool
    // tries to get in.
    strangers.erase(strangers.begin(), strangers.begin() + 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(m_Network->IsConnected());
  ASSERT_TRUE(Receive(tool, kind, channel, body));
  // The answer to an accepted handshake is itself of kind 3 and carries the program name.
  EXPECT_EQ(kind, 3u);
  EXPECT_EQ(body, "TestProgram");
  // Once the tool is in, every stranger has been sent away.
  for (auto& client : strangers) EXPECT_TRUE(client->WaitClosed(500));
}

// Before the token is shown a frame may be no larger than a handshake: the header of a larger
// one closes the connection at once, without waiting for its body or the handshake's time.
TEST_F(AIDNetwork, BeforeTheHandshakeOnlyAHandshakeSizedFrameIsRead) {
  // Kind 3 with an empty name and the size 0x00100000, which is 1 MiB. That is under the general
  // limit of 16 MiB, so only the stricter limit before the handshake can refuse it.
  std::string header = std::string("\x03\x00\x00", 3) + std::string("\x00\x00\x10\x00", 4);
  cl_AIDClient stranger;
  ASSERT_TRUE(stranger.Connect("127.0.0.1", m_Network->GetPort()));
  ASSERT_TRUE(stranger.SendRaw(header.data(), header.size()));
  bool closed = false;
  // Gives up after 40 rounds, against 300 in ServedUntilClosed, because the close has to come from
  // the header and not from the handshake's time running out.
  for (int i = 0; i < 40 && !closed; ++i) {
    m_Network->ServeMessages();
    closed = stranger.WaitClosed(10);
  }
  EXPECT_TRUE(closed);
  // A tool's frames sent right behind its handshake reach the handler, however large.
  cl_AIDClient tool;
  ASSERT_TRUE(tool.Connect("127.0.0.1", m_Network->GetPort()));
  std::string stream, big(3u * 1024u * 1024u, 'b');
  // Different first and last bytes make a shifted or cut body show up in the comparison.
  big[0] = 'B';
  big.back() = 'E';
  // The explicit length 2 keeps the zero byte of the version, which would otherwise end the
  // string.
  std::string handshake = std::string("\x01\x00", 2) + ms_Token;
  WriteAIDFrame(stream, 3, "", handshake.data(), handshake.size());
  WriteAIDFrame(stream, 2, "LuaDebugger", "first", 5);
  WriteAIDFrame(stream, 2, "LuaDebugger", big.data(), big.size());
  WriteAIDFrame(stream, 2, "LuaDebugger", "last", 4);
  // Three megabytes can be more than the socket buffers hold, so the send may block until the
  // network reads. On the test's own thread nothing would then be serving, and both sides would
  // wait for ever.
  std::thread sender([&] { tool.SendRaw(stream.data(), stream.size()); });
  // Four messages are due: the notice of the connection and three data frames.
  for (int i = 0; i < 2000 && m_Seen.kinds.size() < 4; ++i) {
    m_Network->ServeMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.join();
  ASSERT_EQ(m_Seen.kinds, (std::vector<unsigned>{1, 2, 2, 2}));
  EXPECT_EQ(m_Seen.bodies[1], "first");
  // EXPECT_TRUE instead of EXPECT_EQ, so that a failure does not print 3 MiB of text.
  EXPECT_TRUE(m_Seen.bodies[2] == big);
  EXPECT_EQ(m_Seen.bodies[3], "last");
}

TEST_F(AIDNetwork, RemovedHandlerGetsNothingAndReplacementTakesOver) {
  st_Seen other;
  // Removal needs the context the handler was added with. This one does not match, so the handler
  // stays and can still be removed two lines below.
  EXPECT_FALSE(m_Network->RemoveCommandHandler("LuaDebugger", &other));
  EXPECT_TRUE(m_Network->AddCommandHandler("Console", Record, &other));
  EXPECT_TRUE(m_Network->RemoveCommandHandler("LuaDebugger", &m_Seen));
  cl_AIDClient client;
  ASSERT_TRUE(Connect(client));
  ASSERT_TRUE(client.SendFrame(2, "LuaDebugger", "abcd", 4));
  Serve(20);
  EXPECT_TRUE(m_Seen.kinds.empty());
  // Only the notice of the connection. The data frame was for a channel that no longer has a
  // handler and is not handed to another one.
  EXPECT_EQ(other.kinds, std::vector<unsigned>{1});
  // other is a local and is gone before TearDown destroys the network, so its handler has to be
  // removed here.
  EXPECT_TRUE(m_Network->RemoveCommandHandler("Console", &other));
}

// A handler whose work serves the network again (a script stopping in the debugger inside a
// console command) gets the later frames once each and in order.
bool Nested(void* context, const cl_Message& msg) {
  auto* seen = static_cast<st_Seen*>(context);
  // Notices of a tool coming or going are not recorded, so bodies holds data frames alone.
  if (msg.kind != 2) return true;
  seen->bodies.emplace_back(reinterpret_cast<char const*>(msg.body), msg.size);
  // The body is recorded before serving again, so "a" stands ahead of whatever the inner call
  // delivers. Only "a" does this, which keeps the nesting one level deep.
  if (seen->bodies.back() == "a") cl_AIDNetworkFactory::GetAIDNetwork()->ServeMessages();
  return true;
}

TEST_F(AIDNetwork, NestedServingKeepsFramesInOrder) {
  st_Seen nested;
  m_Network->AddCommandHandler("Nest", Nested, &nested);
  cl_AIDClient client;
  ASSERT_TRUE(Connect(client));
  std::string frames;
  for (char const* body : {"a", "b", "c"}) WriteAIDFrame(frames, 2, "Nest", body, 1);
  // All three frames go out in one send, so "b" and "c" can already have been received while "a"
  // is being handled.
  ASSERT_TRUE(client.SendRaw(frames.data(), frames.size()));
  Serve(20);
  EXPECT_EQ(nested.bodies, (std::vector<std::string>{"a", "b", "c"}));
  m_Network->RemoveCommandHandler("Nest", &nested);
}

void CountServe(void* context) { ++*static_cast<int*>(context); }

TEST_F(AIDNetwork, ServeHooksRunOncePerServeUntilRemoved) {
  int calls = 0;
  EXPECT_TRUE(m_Network->AddServeHook(CountServe, &calls));
  // Adding the same function and context again gives true but does not register it twice: two
  // serves make 2 calls, not 4.
  EXPECT_TRUE(m_Network->AddServeHook(CountServe, &calls));  // once only
  m_Network->ServeMessages();
  m_Network->ServeMessages();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(m_Network->RemoveServeHook(CountServe, &calls));
  // A second removal finds nothing, which also shows that the repeated add left no second entry.
  EXPECT_FALSE(m_Network->RemoveServeHook(CountServe, &calls));
  m_Network->ServeMessages();
  EXPECT_EQ(calls, 2);
}

TEST(AIDFrame, ReaderTable) {
  std::string whole;
  WriteAIDFrame(whole, 2, "ab", "xyz", 3);
  // kind 2 | name length 2 | "ab" | size 3 | "xyz"
  EXPECT_EQ(whole, std::string("\x02\x00\x02"
                               "ab"
                               "\x03\x00\x00\x00"
                               "xyz",
                               12));
  st_AIDFrame frame;
  auto const* bytes = reinterpret_cast<unsigned char const*>(whole.data());
  // Every cut from 0 to 11 bytes gives 0, meaning that more bytes are needed; a partial frame is
  // not an error.
  for (size_t cut = 0; cut < whole.size(); ++cut) EXPECT_EQ(ReadAIDFrame(bytes, cut, frame), 0);
  // A complete frame gives the bytes it takes up: 2 for the kind, 1 for the name length, 2 for the
  // name, 4 for the size and 3 for the body.
  ASSERT_EQ(ReadAIDFrame(bytes, whole.size(), frame), 12);
  EXPECT_EQ(frame.channel, "ab");
  EXPECT_EQ(std::string(reinterpret_cast<char const*>(frame.body), frame.size), "xyz");
  // Kind 2 and a name length of 65, with no name behind it. The length byte alone is enough for
  // -1, so the reader does not wait for a name it would refuse. The writer below refuses the same
  // length.
  unsigned char const longName[] = {2, 0, 65};
  EXPECT_EQ(ReadAIDFrame(longName, sizeof(longName), frame), -1);
  EXPECT_FALSE(WriteAIDFrame(whole, 2, std::string(65, 'n').c_str(), "", 0));
}

}  // namespace
