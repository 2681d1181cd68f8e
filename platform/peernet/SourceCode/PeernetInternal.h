// Helpers shared by the back ends of peernet.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "os/Log.h"
#include "peernet/Peernet.h"

namespace yarvo::platform::peernet {

// Bytes that passed over the last second, for the throughput statistics.
class cl_ThroughputWindow {
 public:
  void Add(int64_t nowNs, int64_t bytes) {
    Trim(nowNs);
    m_Samples.emplace_back(nowNs, bytes);
  }
  int64_t PerSecond(int64_t nowNs) const {
    int64_t sum = 0;
    for (auto const& [time, bytes] : m_Samples)
      if (nowNs - time < kSecondNs) sum += bytes;
    return sum;
  }

 private:
  static constexpr int64_t kSecondNs = 1000000000;
  void Trim(int64_t nowNs) {
    while (!m_Samples.empty() && nowNs - m_Samples.front().first >= kSecondNs)
      m_Samples.pop_front();
  }
  std::deque<std::pair<int64_t, int64_t>> m_Samples;
};

// False (and a log line) for host settings out of range.
bool CheckHostSettings(st_HostSettings const& settings);

// What both back ends keep alike: time-outs, the session's settings, counters and the queue of
// events, and the roster's rules (seats, the election of the oldest player).
class cl_PeernetEnd : public i_Peernet {
 public:
  void SetTimeouts(st_Timeouts const& timeouts) override { m_Timeouts = timeouts; }
  st_Timeouts GetTimeouts() const override { return m_Timeouts; }
  bool SetReservedData(std::vector<uint8_t> const& data) override {
    if (!IsHost() || data.size() > static_cast<size_t>(kMaxReservedData)) return false;
    m_Settings.reservedData = data;
    return true;
  }
  void SetClosed(bool closed) override { m_Settings.closed = closed; }
  bool IsClosed() const override { return m_Settings.closed; }
  bool PollEvent(st_Event& event) override {
    if (m_Events.empty()) return false;
    event = std::move(m_Events.front());
    m_Events.pop_front();
    return true;
  }
  st_Counters GetCounters() const override { return m_Counters; }

 protected:
  static st_Event MakeEvent(en_EventType type, t_PlayerId player, bool local = false) {
    st_Event event;
    event.type = type;
    event.player = player;
    event.local = local;
    return event;
  }
  void Queue(st_Event event) { m_Events.push_back(std::move(event)); }

  // The lowest seat no member holds (the host admits no more than kMaxPlayers, so one is free).
  template <class Members, class SeatOf>
  static int FreeSeat(Members const& members, SeatOf seatOf) {
    for (int seat = 0; seat < kMaxPlayers; ++seat) {
      bool taken = false;
      for (auto const& member : members) taken = taken || static_cast<int>(seatOf(member)) == seat;
      if (!taken) return seat;
    }
    return 0;
  }
  // The member with the lowest join number, leaving `without` out: the one every remaining
  // player elects when the host goes. 0 for none.
  template <class Members, class IdOf, class JoinOf>
  static t_PlayerId Oldest(Members const& members, t_PlayerId without, IdOf idOf, JoinOf joinOf) {
    t_PlayerId oldest = 0;
    int64_t lowest = 0;
    for (auto const& member : members) {
      if (idOf(member) == without) continue;
      if (oldest == 0 || static_cast<int64_t>(joinOf(member)) < lowest) {
        oldest = idOf(member);
        lowest = static_cast<int64_t>(joinOf(member));
      }
    }
    return oldest;
  }

  st_Timeouts m_Timeouts;
  st_HostSettings m_Settings;
  std::deque<st_Event> m_Events;
  st_Counters m_Counters;
};

}  // namespace yarvo::platform::peernet
