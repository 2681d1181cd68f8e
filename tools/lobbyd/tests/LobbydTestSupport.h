// Talks to a server core through its test connections: frames in, replies out, no sockets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/Wire.h"
#include "lobbyd/Server.h"

namespace yarvo::tools::lobbyd::testing {

namespace wire = platform::lobby;

// Tests call this again for the key and the guest's credentials instead of repeating the literals,
// so a changed value here reaches both the server and the peers.
inline st_ServerConfig TestConfig() {
  st_ServerConfig config;
  config.accessKey = "k3y-of-the-test";
  config.guestName = "guest_tester";
  config.guestPassword = "guest-password";
  config.port = 0;
  return config;
}

// The result keeps 0xffffffff when the connection was closed or no frame matched the request, so a
// missing reply does not pass for an answer.
struct st_Reply {
  std::uint32_t result = 0xffffffff;
  std::vector<std::uint8_t> body;
  bool closed = false;
};

// Holds a reference to the server and a connection id, so the server must outlive it. There is no
// destructor: a peer that goes out of scope leaves its connection open on the server, and a copy
// speaks on the same connection.
class cl_TestPeer {
 public:
  cl_TestPeer(cl_Server& server, std::uint32_t ipv4 = 0x7f000001)
      : m_Server(server), m_Id(server.AddTestConnection(ipv4)) {}

  st_Reply Call(wire::en_Operation operation, wire::cl_WireWriter const& payload) {
    auto const frame =
        wire::EncodeFrame(static_cast<std::uint16_t>(operation), ++m_CallId, payload.Get());
    return Raw(frame, static_cast<std::uint16_t>(operation));
  }

  st_Reply Raw(std::vector<std::uint8_t> const& bytes, std::uint16_t operation) {
    st_Reply reply;
    // A closed connection returns before Drain, so output still waiting on the server is not
    // collected.
    reply.closed = !m_Server.ReceiveTestBytes(m_Id, bytes.data(), bytes.size());
    if (reply.closed) return reply;
    Drain();
    for (auto it = m_Frames.begin(); it != m_Frames.end(); ++it) {
      // Frames that do not match stay in m_Frames, which is how pushes survive until TakePushed.
      // Raw does not advance m_CallId, so a hand-made frame's reply is matched only if it carries
      // the id of the last Call.
      if (it->operation != (operation | wire::kReplyBit) || it->callId != m_CallId) continue;
      wire::cl_WireReader reader(it->payload.data(), it->payload.size());
      reader.U32(reply.result);
      // The body starts after the four bytes of the result just read.
      reply.body.assign(it->payload.begin() + 4, it->payload.end());
      m_Frames.erase(it);
      break;
    }
    return reply;
  }

  // Pushed frames (NOTIFY) that arrived so far.
  std::vector<wire::st_Frame> TakePushed() {
    Drain();
    return std::exchange(m_Frames, {});
  }

  std::uint32_t Hello(std::string const& key) {
    wire::cl_WireWriter writer;
    writer.Text(key);
    writer.Int(wire::kProtocolVersion);
    return Call(wire::en_Operation::HELLO, writer).result;
  }

  st_Reply Login(std::string const& name, std::string const& password, int gamePort = 2801) {
    wire::cl_WireWriter writer;
    writer.Text(name);
    writer.Text(password);
    writer.Int(gamePort);
    st_Reply reply = Call(wire::en_Operation::LOGIN, writer);
    // A refused login leaves the principal and token of the previous one in place.
    if (reply.result == wire::kSuccess) {
      wire::cl_WireReader reader(reply.body.data(), reply.body.size());
      reader.U32(m_Principal);
      reader.Bytes(m_Token, wire::kTokenSize);
    }
    return reply;
  }

  std::uint32_t Logout() {
    wire::cl_WireWriter writer;
    writer.Bytes(m_Token);
    return Call(wire::en_Operation::LOGOUT, writer).result;
  }

  std::uint32_t CreateAccount(std::string const& name, std::string const& password,
                              std::string const& email) {
    wire::cl_WireWriter writer;
    writer.Text(name);
    writer.Text(password);
    writer.Text(email);
    writer.U32(0x20);
    return Call(wire::en_Operation::CREATE_ACCOUNT, writer).result;
  }

  std::uint32_t Principal() const { return m_Principal; }

 private:
  // m_Reader is a member so that a frame split over two outputs is completed by the next Drain.
  void Drain() {
    auto const output = m_Server.TakeTestOutput(m_Id);
    m_Reader.Feed(output.data(), output.size());
    wire::st_Frame frame;
    while (m_Reader.Next(frame)) m_Frames.push_back(frame);
  }

  cl_Server& m_Server;
  int m_Id;
  std::uint32_t m_CallId = 0;
  wire::cl_FrameReader m_Reader;
  std::vector<wire::st_Frame> m_Frames;
  std::uint32_t m_Principal = 0;
  std::vector<std::uint8_t> m_Token;
};

}  // namespace yarvo::tools::lobbyd::testing
