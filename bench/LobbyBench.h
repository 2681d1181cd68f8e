// A lobby server core served from a thread of the benchmark on an ephemeral loopback port, and
// clients logged in to new accounts through its guest.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "lobby/Backend.h"
#include "lobbyd/Server.h"

namespace yarvo::bench {

class cl_BenchLobbyServer {
 public:
  cl_BenchLobbyServer() {
    m_Config.accessKey = "bench-key";
    m_Config.guestName = "bench_guest";
    m_Config.guestPassword = "bench-guest-pw";
    m_Config.port = 0;
    if (m_Server.Open(m_Config)) m_Serving = std::thread([this] { m_Server.Run(); });
  }
  ~cl_BenchLobbyServer() {
    if (!m_Serving.joinable()) return;
    m_Server.Stop();
    m_Serving.join();
  }
  cl_BenchLobbyServer(cl_BenchLobbyServer const&) = delete;
  cl_BenchLobbyServer& operator=(cl_BenchLobbyServer const&) = delete;

  bool IsServing() const { return m_Serving.joinable(); }

  // A client logged in to the new account `name`; null when the server does not answer.
  std::unique_ptr<platform::lobby::cl_Backend> Client(std::string const& name) {
    using platform::lobby::en_CallState;
    auto client = std::make_unique<platform::lobby::cl_Backend>();
    if (!client->Open("127.0.0.1", m_Server.GetPort(), m_Config.accessKey, 2000)) return nullptr;
    auto created = client->CreateAccount(m_Config.guestName, m_Config.guestPassword, name,
                                         "bench-password", "");
    if (client->Wait(created, 6000) != en_CallState::SUCCESS) return nullptr;
    if (client->Wait(client->Login(name, "bench-password", 2801), 6000) != en_CallState::SUCCESS)
      return nullptr;
    return client;
  }

 private:
  tools::lobbyd::st_ServerConfig m_Config;
  tools::lobbyd::cl_Server m_Server;
  std::thread m_Serving;
};

}  // namespace yarvo::bench
