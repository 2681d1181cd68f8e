// A started debug network with a known token, and a tool client driven against it over
// loopback: shared by the tests of the network and of the channels on it (tree, log, console).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "kernel/String.h"
#include "services/AIDNetwork.h"
#include "services/MemStream.h"

namespace yarvo::services::testing {

// One string of a channel's answer, as a tool reads it from the stream encoding.
inline std::string ReadStreamText(cl_MemStream& in) {
  kernel::cl_String text;
  in >> text;
  return text.GetBuffer() ? std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength()))
                          : std::string();
}

class AIDNetworkFixture : public ::testing::Test {
 protected:
  static constexpr char const* ms_Token = "s3cret-token";

  void SetUp() override {
    st_AIDSettings settings;
    settings.m_Enabled = true;
    settings.m_Port = 0;
    settings.m_Token = ms_Token;
    settings.m_ProgramName = "TestProgram";
    ASSERT_TRUE(cl_AIDNetworkFactory::Create(settings));
    m_Network = cl_AIDNetworkFactory::GetAIDNetwork();
    ASSERT_TRUE(m_Network->Start());
  }
  void TearDown() override { cl_AIDNetworkFactory::Destroy(); }

  // Serves until the client holds a frame (or the time is up).
  bool Receive(cl_AIDClient& client, unsigned& kind, std::string& channel, std::string& body) {
    for (int i = 0; i < 200; ++i) {
      m_Network->ServeMessages();
      if (client.ReceiveFrame(10, kind, channel, body)) return true;
    }
    return false;
  }
  // Serves until a data frame on `channel` arrives, passing over frames of other channels.
  bool ReceiveOn(cl_AIDClient& client, char const* channel, std::string& body) {
    unsigned kind = 0;
    std::string got;
    while (Receive(client, kind, got, body)) {
      if (kind == 2 && got == channel) return true;
    }
    return false;
  }
  bool ServedUntilClosed(cl_AIDClient& client) {
    for (int i = 0; i < 300; ++i) {
      m_Network->ServeMessages();
      if (client.WaitClosed(10)) return true;
    }
    return false;
  }
  void Serve(int times) {
    for (int i = 0; i < times; ++i) {
      m_Network->ServeMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Connects and passes the handshake.
  bool Connect(cl_AIDClient& client) {
    unsigned kind = 0;
    std::string channel, body;
    return client.Connect("127.0.0.1", m_Network->GetPort()) && client.SendHandshake(ms_Token) &&
           Receive(client, kind, channel, body) && kind == 3 && body == "TestProgram";
  }

  i_AIDNetwork* m_Network = nullptr;
};

}  // namespace yarvo::services::testing
