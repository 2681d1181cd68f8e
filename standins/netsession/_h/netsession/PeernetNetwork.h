// The network object ("\Network") of test programs: hosts, joins and finds sessions through
// peernet and pumps the layer on the main thread. Stands in for the network library's own
// classes until they exist.
//
//   auto network = cl_SmartPointer<cl_PeernetNetwork>(new
//   cl_PeernetNetwork(hub.CreateEndpoint(..))); settings: "MaxPlayers", "LocalPort" (0: 2801 when
//   hosting, 2816 when joining; negative: any free port), "NoEnum", "AppGUID" (16-byte blob);
//   joining: "SessionURL" (an address text). Hosting and joining carry the class registry's table
//   hash as the build check, so a peer of another build is refused at its hello (the join fails
//   with a log line saying so). i_Session* session = network->Host(settings, info);   // or
//   Connect(settings) every frame: network->Update();   // events and messages reach the handlers
//   here
#pragma once

#include <memory>
#include <string>

#include "netsession/PeernetSession.h"

namespace yarvo::netsession {

class cl_PeernetNetwork : public services::i_Network {
  YARVO_DECLARE_CLASS()

 public:
  // Over ENet (made by class name, as the game makes its network).
  cl_PeernetNetwork();
  explicit cl_PeernetNetwork(std::unique_ptr<platform::peernet::i_Peernet> net);
  ~cl_PeernetNetwork() override;

  services::i_Session* Host(kernel::cl_PropertyHolder& settings,
                            kernel::cl_PropertyHolder& sessionInfo) override;
  services::i_Session* Connect(kernel::cl_PropertyHolder& storeOrSettings) override;
  bool Init(int unused) override;
  void Close() override;
  bool EnumHosts(kernel::cl_PropertyHolder& settings,
                 std::vector<cl_SmartPointer<kernel::cl_PropertyHolder>>& found) override;
  bool Update() override;

  // The session of the latest Host or Connect; null before and after Close.
  cl_PeernetSession* GetSession() const { return m_spSession; }
  // Our own address text (what joiners put in "SessionURL"); empty outside a session.
  kernel::cl_String GetHostAddressText() const;
  platform::peernet::i_Peernet* GetNet() const { return m_pNet.get(); }
  // Why the latest Connect failed, or the session ended for us, as a player reads it
  // ("refused: busy", "banned", "another build", ...); empty while none did.
  std::string const& GetLeaveReason() const { return m_LeaveReason; }

 private:
  void Pump();

  std::unique_ptr<platform::peernet::i_Peernet> m_pNet;
  cl_SmartPointer<cl_PeernetSession> m_spSession;
  std::string m_LeaveReason;
};

}  // namespace yarvo::netsession
