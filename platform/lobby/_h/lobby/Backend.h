// The client of the lobby server: one TCP connection, a call object per request, replies matched
// by call ID. Nothing runs in the background: whoever waits pumps the socket on its own thread,
// under a short lock that no wait holds, so the lobby's query worker and the main thread may both
// call and wait at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lobby/Wire.h"

namespace yarvo::platform::lobby {

enum class en_CallState { RUNNING, SUCCESS, FAILURE };

// One request's outcome. Filled by whichever thread pumps the reply in; read it after Wait.
class cl_Call {
 public:
  en_CallState GetState() const;
  // kSuccess, the server's failure result, or kTimeOut while the call still runs.
  std::uint32_t GetResult() const;
  // The reply's payload after its result.
  std::vector<std::uint8_t> GetReply() const;

 private:
  friend class cl_Backend;
  mutable std::mutex m_Lock;
  en_CallState m_State = en_CallState::RUNNING;
  std::uint32_t m_Result = kTimeOut;
  std::vector<std::uint8_t> m_Reply;
};
using t_Call = std::shared_ptr<cl_Call>;

// A chat line the server pushed: the sender's name is the one it logged in with.
struct st_Notification {
  std::uint32_t gathering = 0;
  std::string sender;
  std::string text;
};

constexpr std::size_t kMaxUnreadNotifications = 256;

class cl_Backend {
 public:
  cl_Backend();
  ~cl_Backend();
  cl_Backend(cl_Backend const&) = delete;
  cl_Backend& operator=(cl_Backend const&) = delete;

  // Connects (waiting at most timeoutMs) and sends HELLO with the access key. False with a log
  // line when the server cannot be reached; a refused key shows in the first calls' results.
  bool Open(std::string const& host, std::uint16_t port, std::string const& accessKey,
            int timeoutMs);
  bool IsOpen() const;

  // Each starts a request and returns its call, or null when there is no connection (the call
  // could not start). Passwords are wiped from the request's bytes once sent.
  t_Call Login(std::string const& name, std::string const& password, int gamePort);
  t_Call Logout();
  // Logs in as the guest, creates the account and logs the guest out again; the call ends with
  // the creation's result (or the guest login's failure).
  t_Call CreateAccount(std::string const& guestName, std::string const& guestPassword,
                       std::string const& name, std::string const& password,
                       std::string const& email);
  t_Call Register(st_Gathering const& gathering);
  t_Call Update(st_Gathering const& gathering);
  t_Call Unregister(std::uint32_t gathering);
  t_Call Participate(std::uint32_t gathering, std::string const& message);
  t_Call EndParticipation(std::uint32_t gathering, std::string const& message);
  t_Call Launch(std::uint32_t gathering, std::string const& hostUrl);
  t_Call FindByType(std::string const& type, std::uint32_t offset, std::uint32_t count);
  t_Call Participants(std::uint32_t gathering);
  t_Call StationUrls(std::uint32_t principal);
  t_Call Deliver(std::uint32_t gathering, std::string const& text);

  // Pumps the socket until the call ends or `ms` pass; the call's state then. A connection that
  // goes away ends every running call with kTimeOut.
  en_CallState Wait(t_Call const& call, int ms);
  // Pumps without waiting and hands out the chat lines pushed so far: the newest
  // kMaxUnreadNotifications of them, so that a client nobody reads does not grow without bound.
  std::vector<st_Notification> TakeNotifications();
  // How many unread lines were dropped for newer ones since the client was made.
  std::uint64_t GetDroppedNotifications() const;

  // The logged-in principal, 0 while logged out.
  std::uint32_t GetPrincipal() const;

 private:
  struct st_Pending;
  t_Call Start(en_Operation operation, cl_WireWriter& payload, int kind = 0);
  bool SendLocked(en_Operation operation, std::uint32_t callId, std::vector<std::uint8_t>& payload);
  void PumpLocked();
  void HandleLocked(st_Frame& frame);
  void FailAllLocked(std::uint32_t result);

  mutable std::mutex m_Lock;
  int m_Fd = -1;
  std::uint32_t m_NextCall = 1;
  cl_FrameReader m_Reader;
  std::vector<std::unique_ptr<st_Pending>> m_Pending;
  std::vector<st_Notification> m_Notifications;
  std::uint64_t m_DroppedNotifications = 0;
  std::uint32_t m_Principal = 0;
  std::array<std::uint8_t, kTokenSize> m_Token{};
};

// Overwrites a secret text's bytes (where the compiler cannot drop it) and empties it.
void WipeText(std::string& secret);

// Readers of reply payloads from the server: bounded, false for damaged bytes.
bool ReadRegisteredId(std::vector<std::uint8_t> const& reply, std::uint32_t& id);
bool ReadGatheringList(std::vector<std::uint8_t> const& reply, std::vector<st_Gathering>& out);
bool ReadTextList(std::vector<std::uint8_t> const& reply, std::vector<std::string>& out);
bool ReadNotification(std::vector<std::uint8_t> const& payload, st_Notification& out);

}  // namespace yarvo::platform::lobby
