// A lobby server core served from a thread of the test on an ephemeral loopback port, with its
// accounts in memory; stopped when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "lobby/Backend.h"
#include "lobbyd/Server.h"

namespace yarvo::platform::lobby::testing {

inline tools::lobbyd::st_ServerConfig ServerConfig() {
  tools::lobbyd::st_ServerConfig config;
  config.accessKey = "key-of-the-test";
  config.guestName = "guest_tester";
  config.guestPassword = "guest-password";
  config.port = 0;
  return config;
}

class cl_LobbyServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pServer = std::make_unique<tools::lobbyd::cl_Server>();
    ASSERT_TRUE(m_pServer->Open(ServerConfig()));
    m_Thread = std::thread([this] { m_pServer->Run(); });
  }
  void TearDown() override { StopServer(); }

  // Ends the serving thread; the connections stay open (nobody answers) until DropServer.
  void StopServer() {
    if (!m_Thread.joinable()) return;
    m_pServer->Stop();
    m_Thread.join();
  }
  void DropServer() {
    StopServer();
    m_pServer.reset();
  }

  std::unique_ptr<cl_Backend> Connect(std::string const& key = ServerConfig().accessKey) {
    auto backend = std::make_unique<cl_Backend>();
    EXPECT_TRUE(backend->Open("127.0.0.1", m_pServer->GetPort(), key, 2000));
    return backend;
  }

  // Through the guest, then logged in.
  std::unique_ptr<cl_Backend> User(std::string const& name) {
    auto backend = Connect();
    auto created = backend->CreateAccount(ServerConfig().guestName, ServerConfig().guestPassword,
                                          name, "password-of-" + name, name + "@example.org");
    EXPECT_EQ(backend->Wait(created, 6000), en_CallState::SUCCESS);
    auto login = backend->Login(name, "password-of-" + name, 2801);
    EXPECT_EQ(backend->Wait(login, 6000), en_CallState::SUCCESS);
    return backend;
  }

  std::unique_ptr<tools::lobbyd::cl_Server> m_pServer;
  std::thread m_Thread;
};

}  // namespace yarvo::platform::lobby::testing
