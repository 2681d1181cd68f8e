// The real orvelii-lobbyd: started with a config file, spoken to over TCP, stopped by SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "lobby/Wire.h"

extern char** environ;

namespace yarvo::tools::lobbyd {
namespace {

namespace wire = platform::lobby;

TEST(LobbydProgram, ServesHelloAndStopsOnSigterm) {
  // The process id keeps test runs going on at the same time out of each other's files.
  auto const folder =
      std::filesystem::temp_directory_path() / ("lobbyd-smoke-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto const config = folder / "lobbyd.conf";
  auto const database = folder / "lobby.db";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the server is started. Port 0 lets the system pick a free port.
  std::ofstream(config) << "# test server\naccess_key = smoke-key\nguest_name = guest_smoke\n"
                           "guest_password = smoke-guest-pw\nport = 0\n";

  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, so the test can read what the server
  // prints.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // Named strings, because argv keeps only their c_str() pointers and these must stay valid until
  // the spawn.
  std::string const configText = config.string();
  std::string const databaseText = database.string();
  char const* argv[] = {ORVELII_LOBBYD, "--config",           configText.c_str(),
                        "--database",   databaseText.c_str(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(
      posix_spawn(&child, ORVELII_LOBBYD, &actions, nullptr, const_cast<char**>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end is closed by now, so a child that dies early gives end of file here
  // instead of a read that blocks for good.
  FILE* output = ::fdopen(out[0], "r");
  unsigned port = 0;
  // This read also waits until the server is up: the database and the port are looked at only
  // after the line has come.
  ASSERT_EQ(std::fscanf(output, "listening %u", &port), 1);

  struct stat status {};
  ASSERT_EQ(::stat(databaseText.c_str(), &status), 0);
  // The mask drops the file type bits; 0600 means that only the owner may read and write the
  // database.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  wire::cl_WireWriter hello;
  hello.Text("smoke-key");
  hello.Int(wire::kProtocolVersion);
  auto const frame = wire::EncodeFrame(1, 77, hello.Get());
  ASSERT_EQ(::send(fd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
  wire::cl_FrameReader reader;
  wire::st_Frame reply;
  // TCP may deliver the reply in pieces, so bytes are fed until a whole frame is there. A closed
  // connection gives 0 and fails the test instead of looping.
  while (!reader.Next(reply)) {
    std::uint8_t buffer[256];
    ssize_t const got = ::recv(fd, buffer, sizeof(buffer), 0);
    ASSERT_GT(got, 0);
    reader.Feed(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(reply.operation, 1 | wire::kReplyBit);
  EXPECT_EQ(reply.callId, 77u);
  std::uint32_t result = 1;
  wire::cl_WireReader(reply.payload.data(), reply.payload.size()).U32(result);
  EXPECT_EQ(result, wire::kSuccess);
  ::close(fd);

  ::kill(child, SIGTERM);
  int exit = -1;
  ASSERT_EQ(::waitpid(child, &exit, 0), child);
  // A process killed by an unhandled SIGTERM would fail WIFEXITED, so this asks for an orderly
  // exit with code 0.
  EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0);
  std::fclose(output);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace yarvo::tools::lobbyd
