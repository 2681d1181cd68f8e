// Online lobbies given the settings of a lobby server core served from a thread of the test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "LobbyServerFixture.h"
#include "network/QuazalLobby.h"

namespace yarvo::network::testing {

class cl_QuazalLobbyServerTest : public platform::lobby::testing::cl_LobbyServerTest {
 protected:
  void TearDown() override {
    m_Lobbies.clear();
    cl_LobbyServerTest::TearDown();
  }

  // A lobby made by class name, given the server's settings.
  cl_QuazalLobby& Lobby() {
    cl_SmartPointer<services::i_Lobby> made = services::i_Lobby::CreateLobby("cl_QuazalLobby");
    auto* lobby = yarvo::DynamicCast<cl_QuazalLobby>(static_cast<cl_Root*>(made));
    EXPECT_NE(lobby, nullptr);
    kernel::cl_PropertyHolder network;
    auto const config = platform::lobby::testing::ServerConfig();
    network.SetValueString("LobbyHost", "127.0.0.1");
    network.SetValueInt("LobbyPort", m_pServer->GetPort());
    network.SetValueString("LobbyAccessKey", config.accessKey.c_str());
    network.SetValueString("LobbyGuestName", config.guestName.c_str());
    network.SetValueString("LobbyGuestPassword", config.guestPassword.c_str());
    lobby->SetBackendSettings(network);
    m_Lobbies.push_back(made);
    return *lobby;
  }

  // A lobby logged in to a new account.
  cl_QuazalLobby& Player(char const* name) {
    cl_QuazalLobby& lobby = Lobby();
    kernel::cl_PropertyHolder account;
    EXPECT_TRUE(lobby.CreateAccount(name, "password-1", &account));
    EXPECT_TRUE(lobby.Login(name, "password-1")) << lobby.GetLastError();
    return lobby;
  }

  std::vector<cl_SmartPointer<services::i_Lobby>> m_Lobbies;
};

}  // namespace yarvo::network::testing
