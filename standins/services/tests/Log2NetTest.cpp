// The log's network module: records reach a connected tool on channel "Log", nothing is kept
// while none is connected, the tool's channel filter holds, the queue is bounded and what is
// logged while sending is not sent again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIDTestClient.h"
#include "services/Log.h"
#include "services/Log2Net.h"
#include "services/MemStream.h"

using namespace yarvo::services;

namespace {

using yarvo::services::testing::ReadStreamText;

struct st_Forwarded {
  int level = 0;
  int colour = 0;
  int millis = 0;
  int thread = 0;
  int dropped = 0;
  std::string channel, text;
};

bool Decode(std::string const& body, st_Forwarded& out) {
  cl_MemStream in(reinterpret_cast<unsigned char const*>(body.data()),
                  static_cast<int>(body.size()));
  unsigned char level = 0;
  in >> level >> out.colour >> out.millis >> out.thread >> out.dropped;
  out.level = level;
  out.channel = ReadStreamText(in);
  out.text = ReadStreamText(in);
  return !in.HasFailed() && in.GetBytesLeft() == 0;
}

class Log2Net : public yarvo::services::testing::AIDNetworkFixture {
 protected:
  // Every "Log" record the tool gets until the line goes quiet, in order; only those whose text
  // holds "t:" (what the tests log), so the network's own lines do not disturb. A stream that
  // never goes quiet ends after a bound.
  std::vector<st_Forwarded> Drain(cl_AIDClient& client) {
    std::vector<st_Forwarded> records;
    unsigned kind = 0;
    std::string channel, body;
    for (int quiet = 0, frames = 0; quiet < 5 && frames < 5000; ++frames) {
      m_Network->ServeMessages();
      if (!client.ReceiveFrame(10, kind, channel, body)) {
        ++quiet;
        continue;
      }
      quiet = 0;
      st_Forwarded record;
      if (kind != 2 || channel != "Log") continue;
      EXPECT_TRUE(Decode(body, record));
      if (record.text.find("t:") != std::string::npos) records.push_back(record);
    }
    return records;
  }
  bool AttachAndConnect(cl_Log2Net& module, cl_AIDClient& client) {
    m_Log->Attach(&module);
    return Connect(client);
  }

  cl_LogSystem* m_Log = cl_LogSystem::GetInstance();
};

TEST_F(Log2Net, ForwardsOnlyWhileAToolIsConnected) {
  cl_Log2Net module;
  cl_LogSystem* log = m_Log;
  log->Attach(&module);

  log->LogMessage("Console", "t:before anyone listens");
  m_Network->ServeMessages();
  cl_AIDClient client;
  ASSERT_TRUE(Connect(client));
  log->LogMessage("Console", EN_LOG_MESSAGE_WARNING, "t:%s", "hello");
  std::vector<st_Forwarded> records = Drain(client);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 'W');
  EXPECT_EQ(records[0].colour, static_cast<int>(EN_LOG_MESSAGE_WARNING));
  EXPECT_EQ(records[0].channel, "Console");
  EXPECT_EQ(records[0].text, "t:hello");
  EXPECT_EQ(records[0].dropped, 0);

  client.Close();
  Serve(10);
  log->LogMessage("Console", "t:after the tool left");
  ASSERT_TRUE(Connect(client));
  log->LogMessage("Console", "t:back");
  records = Drain(client);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "t:back");
}

TEST_F(Log2Net, ToolChoosesChannels) {
  cl_Log2Net module;
  cl_AIDClient client;
  ASSERT_TRUE(AttachAndConnect(module, client));
  cl_LogSystem* log = m_Log;

  std::string const wanted = "NETWORK, console";
  ASSERT_TRUE(client.SendFrame(2, "Log", wanted.data(), wanted.size()));
  Serve(10);
  log->LogInfo("@Network t:joined");  // channel "network" from the tag
  log->LogInfo("@Movement t:moved");
  log->LogMessage("Console", "t:typed");
  std::vector<st_Forwarded> records = Drain(client);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].channel, "network");
  EXPECT_EQ(records[1].channel, "Console");

  // Over the limits: refused, the filter stays.
  std::string tooMany;
  for (size_t i = 0; i <= cl_Log2Net::ms_MaxFilter; ++i) tooMany += "c" + std::to_string(i) + " ";
  ASSERT_TRUE(client.SendFrame(2, "Log", tooMany.data(), tooMany.size()));
  Serve(10);
  log->LogInfo("@Movement t:moved");
  EXPECT_TRUE(Drain(client).empty());

  ASSERT_TRUE(client.SendFrame(2, "Log", "", 0));  // all again
  Serve(10);
  log->LogInfo("@Movement t:moved");
  EXPECT_EQ(Drain(client).size(), 1u);
}

TEST_F(Log2Net, QueueIsBoundedAndTellsWhatWasLeftOut) {
  cl_Log2Net module;
  cl_AIDClient client;
  ASSERT_TRUE(AttachAndConnect(module, client));
  cl_LogSystem* log = m_Log;

  size_t const extra = 76;
  for (size_t i = 0; i < cl_Log2Net::ms_MaxQueued + extra; ++i) {
    log->LogMessage("Console", "t:%zu", i);
  }
  log->Detach(&module);  // nothing more is queued while the tool drains
  std::vector<st_Forwarded> records = Drain(client);
  ASSERT_EQ(records.size(), cl_Log2Net::ms_MaxQueued);
  EXPECT_EQ(records.back().text, "t:" + std::to_string(cl_Log2Net::ms_MaxQueued - 1));
  log->Attach(&module);
  log->LogMessage("Console", "t:after");
  records = Drain(client);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].dropped, static_cast<int>(extra));
}

// A module whose every send makes a log line, as a network error would.
class cl_NoisyLog2Net : public cl_Log2Net {
 protected:
  bool SendBody(std::string const& body) override {
    cl_LogSystem::GetInstance()->LogMessage("Console", "t:noise while sending");
    return cl_Log2Net::SendBody(body);
  }
};

TEST_F(Log2Net, WhatIsLoggedWhileSendingIsNotSentAgain) {
  cl_NoisyLog2Net module;
  cl_AIDClient client;
  ASSERT_TRUE(AttachAndConnect(module, client));
  m_Log->LogMessage("Console", "t:one");
  std::vector<st_Forwarded> const records = Drain(client);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "t:one");
}

}  // namespace
