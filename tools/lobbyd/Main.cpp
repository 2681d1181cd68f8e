// orvelii-lobbyd: the online lobby's server. Serves accounts, logins and gatherings on a loopback
// port until SIGINT or SIGTERM.
//
//   orvelii-lobbyd --config lobbyd.conf [--database lobby.db] [--port N]
//
// The config holds the access key and the guest's name and password (see the README); port 0
// takes a free port. Once serving, the program writes "listening <port>" on its output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lobbyd/Server.h"

namespace {

yarvo::tools::lobbyd::cl_Server* g_pServer = nullptr;

void OnSignal(int) {
  if (g_pServer) g_pServer->Stop();
}

int Usage() {
  std::fprintf(stderr, "usage: orvelii-lobbyd --config FILE [--database FILE] [--port N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace yarvo::tools::lobbyd;
  st_ServerConfig config;
  char const* configPath = nullptr;
  char const* database = nullptr;
  char const* port = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 >= argc) return Usage();
    if (std::strcmp(argv[i], "--config") == 0)
      configPath = argv[++i];
    else if (std::strcmp(argv[i], "--database") == 0)
      database = argv[++i];
    else if (std::strcmp(argv[i], "--port") == 0)
      port = argv[++i];
    else
      return Usage();
  }
  if (!configPath || !ReadConfigFile(configPath, config)) return Usage();
  if (database) config.database = database;
  if (port) {
    char* end = nullptr;
    long const value = std::strtol(port, &end, 10);
    if (*end != '\0' || value < 0 || value > 65535) return Usage();
    config.port = static_cast<std::uint16_t>(value);
  }
  cl_Server server;
  if (!server.Open(config)) return 1;
  g_pServer = &server;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::printf("listening %u\n", server.GetPort());
  std::fflush(stdout);
  server.Run();
  g_pServer = nullptr;
  return 0;
}
