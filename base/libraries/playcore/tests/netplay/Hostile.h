// A hostile peer against honest players, across processes over the real ENet back end. Each
// attack is one row: the attacker (role "hostile", a client whose program was changed) joins the
// honest host and clients while they play, runs the row's steps, and the row passes when the
// honest players end with byte-identical worlds and the attack shows in the log of the honest
// player the row names.
//
// A row is added from any file of the netplay tests:
//
//   bool Claim(cl_Attacker& attacker) { ...; return true; }   // one step a turn; true when done
//   cl_AttackRow const kClaim({.name = "ClaimWhileTheHostLives", .act = &Claim,
//                              .loggedBy = "host", .logged = "host claim"});
//
// The attacker is a full client (it loads the world, runs the frames and answers as a client
// does), so an attack may also lie in what a client would send; beside that it reaches the
// transport itself (raw bytes to a player, the layer's control messages) and may open links of
// its own.
#pragma once

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "NetPlayer.h"
#include "peernet/Peernet.h"
#include "peernet/Testing.h"

namespace lockstep {

class cl_Attacker;

struct st_Attack {
  char const* name = "";                // the row's name: letters and digits only
  bool (*act)(cl_Attacker&) = nullptr;  // one step a turn; true once the attack is done
  char const* loggedBy = "host";        // the honest role whose log shows the attack
  char const* logged = "";              // a text of that log line
  int clients = 1;                      // honest clients beside the host (1 or 2)
  bool joinsFirst = false;              // joins before the honest clients: the oldest client
  bool joins = true;                    // joins as a player; else its steps make their own links
  char const* capped = nullptr;  // a text that may stand in the log above at most `cap` times
  int cap = 0;
  bool alone = false;  // run by a test of its own, not as a row of the others
};

// A row is named by its name alone in test output.
inline void PrintTo(st_Attack const& row, std::ostream* out) { *out << row.name; }

// Every row, from whichever file registered it.
inline std::vector<st_Attack>& Attacks() {
  static std::vector<st_Attack> rows;
  return rows;
}
struct cl_AttackRow {
  explicit cl_AttackRow(st_Attack const& row) { Attacks().push_back(row); }
};

// What an attack's steps may use.
class cl_Attacker {
 public:
  using t_PlayerId = yarvo::platform::peernet::t_PlayerId;
  using cl_NetMessage = yarvo::services::cl_NetMessage;

  cl_Attacker(st_Player& player, std::string port) : m_Player(player), m_Port(std::move(port)) {}

  // Its own client; its network is null when the row does not join.
  st_Player& Player() { return m_Player; }
  // Its end of the transport; null when the row does not join.
  yarvo::platform::peernet::i_Peernet* Net() {
    return m_Player.m_spNetwork ? m_Player.m_spNetwork->GetEnd() : nullptr;
  }
  t_PlayerId HostPlayer() { return Net() ? Net()->GetHostPlayer() : 0; }
  // The other players but the host, in join order.
  std::vector<t_PlayerId> Members() {
    std::vector<t_PlayerId> members;
    if (!Net()) return members;
    for (t_PlayerId id : Net()->GetPlayers())
      if (id != HostPlayer() && id != Net()->GetLocalPlayer()) members.push_back(id);
    return members;
  }
  // A dispatcher message of the type, ready for its fields.
  static cl_SmartPointer<cl_NetMessage> Message(int type) {
    cl_SmartPointer<cl_NetMessage> message =
        new cl_NetMessage(yarvo::playcore::kDispatcherNetMessage);
    *message << type;
    return message;
  }
  // Bytes to one player as they stand (guaranteed unless told otherwise).
  bool SendRaw(t_PlayerId to, std::vector<unsigned char> const& bytes, bool guaranteed = true) {
    return Net() &&
           Net()->Send(to, bytes.data(), bytes.size(),
                       guaranteed ? unsigned{yarvo::platform::peernet::SEND_GUARANTEED} : 0u);
  }
  bool Send(t_PlayerId to, cl_NetMessage& message) {
    return Net() && Net()->Send(to, message.GetData(), static_cast<size_t>(message.GetSize()),
                                yarvo::platform::peernet::SEND_GUARANTEED);
  }
  bool SendToHost(cl_NetMessage& message) { return Send(HostPlayer(), message); }
  // One of the transport's own control messages, as bytes, on its control channel.
  bool SendControl(t_PlayerId to, std::vector<unsigned char> const& bytes) {
    return Net() && yarvo::platform::peernet::testing::SendControl(*Net(), to, bytes);
  }
  // The host's game port on 127.0.0.1, for links of the attack's own.
  int HostPort() const { return std::atoi(m_Port.c_str()); }
  // Turns since the attack began (0 in its first step).
  int Turn() const { return m_Turn; }
  void NextTurn() { ++m_Turn; }
  // Ends of the transport the steps opened; they live until the attacker ends.
  std::vector<std::unique_ptr<yarvo::platform::peernet::i_Peernet>>& Ends() { return m_Ends; }

 private:
  st_Player& m_Player;
  std::string m_Port;
  int m_Turn = 0;
  std::vector<std::unique_ptr<yarvo::platform::peernet::i_Peernet>> m_Ends;
};

}  // namespace lockstep
