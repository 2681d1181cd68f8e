// Helpers shared by the back ends of peernet.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "os/Clock.h"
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

// The joins that failed from each address, for a host: an address with kFailedJoinLimit of them
// within a minute is refused for the ban's time. The table is bounded, so addresses cannot grow
// it for ever.
template <class Address>
class cl_JoinFailures {
 public:
  // Whether joins from the address are refused now.
  bool IsBanned(Address const& address, int64_t nowNs) const {
    auto found = m_Table.find(address);
    return found != m_Table.end() && nowNs < found->second.bannedUntil;
  }
  // Counts one; true when this one starts a ban.
  bool Note(Address const& address, int64_t nowNs, int banMs) {
    if (m_Table.size() >= kLimit && !m_Table.count(address)) m_Table.clear();
    st_Failures& failures = m_Table[address];
    if (nowNs < failures.bannedUntil) return false;
    if (failures.count == 0 || nowNs - failures.since >= kWindowNs) {
      failures.since = nowNs;
      failures.count = 0;
    }
    if (++failures.count < kFailedJoinLimit) return false;
    failures.count = 0;
    failures.bannedUntil = nowNs + static_cast<int64_t>(banMs) * 1000000;
    return true;
  }
  void Clear() { m_Table.clear(); }

 private:
  struct st_Failures {
    int count = 0;
    int64_t since = 0;
    int64_t bannedUntil = 0;
  };
  static constexpr size_t kLimit = 4096;
  static constexpr int64_t kWindowNs = 60ll * 1000000000;
  std::map<Address, st_Failures> m_Table;
};

// The joiners a host admitted from each address in the current minute: more than the setting
// allows are refused before the program hears of them. Bounded like the failures' table.
template <class Address>
class cl_JoinRate {
 public:
  // Counts one admission from the address; false (nothing counted) when its minute is full.
  bool Admit(Address const& address, int64_t nowNs, int perMinute) {
    if (m_Table.size() >= kLimit && !m_Table.count(address)) m_Table.clear();
    auto& [since, count] = m_Table[address];
    if (count == 0 || nowNs - since >= kWindowNs) {
      since = nowNs;
      count = 0;
    }
    if (count >= perMinute) return false;
    ++count;
    return true;
  }
  void Clear() { m_Table.clear(); }

 private:
  static constexpr size_t kLimit = 4096;
  static constexpr int64_t kWindowNs = 60ll * 1000000000;
  std::map<Address, std::pair<int64_t, int>> m_Table;
};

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
  // A host claim held until it counts or is refused, with what the claimant sent meanwhile.
  struct st_Claim {
    t_PlayerId claimant = 0;
    uint32_t epoch = 0;
    int64_t since = 0;
    std::deque<st_Event> held;
  };
  // Events held behind a claim at most; more are dropped.
  static constexpr size_t kHeldLimit = 4096;

  // A new host announces itself. It counts only once this end has lost the host's link itself
  // (or the host left): a claim to the host is refused, and a member holds a claim of the one
  // it would elect without the host (`successor`), with what the claimant sends, until its own
  // link to the host drops. A host that stays linked means the claim was a lie.
  void HostClaim(t_PlayerId sender, uint32_t epoch, t_PlayerId successor) {
    t_PlayerId const host = GetHostPlayer();
    if (sender == host) {
      if (epoch == m_Epoch + 1)
        m_Epoch = epoch;
      else
        NotePeer(sender, os::EN_LOG_WARNING, "host claim of %08x (epoch %u) ignored", sender,
                 epoch);
      return;
    }
    if (IsHost()) {
      ++m_Counters.notFromHost;
      NotePeer(sender, os::EN_LOG_WARNING,
               "host claim of %08x refused: this end is the host and lives", sender);
      return;
    }
    if (sender != successor || m_Claim.claimant != 0) {
      ++m_Counters.notFromHost;
      NotePeer(sender, os::EN_LOG_WARNING, "host claim of %08x (epoch %u) ignored", sender, epoch);
      return;
    }
    m_Claim = st_Claim{sender, epoch, os::MonotonicNs(), {}};
    Note(os::EN_LOG_INFO, "host claim of %08x held until the host's link is lost", sender);
  }
  // A received event; false when it was held behind the open claim of its sender (or dropped
  // beyond the limit), so the caller queues it only on true.
  bool PassesClaim(st_Event& event) {
    if (m_Claim.claimant == 0 || event.player != m_Claim.claimant) return true;
    if (m_Claim.held.size() < kHeldLimit) m_Claim.held.push_back(std::move(event));
    return false;
  }
  // The claim is settled: what the claimant sent meanwhile goes on, from the host when it was
  // right.
  void SettleClaim(bool taken) {
    if (m_Claim.claimant == 0) return;
    if (taken && m_Claim.epoch == m_Epoch + 1) m_Epoch = m_Claim.epoch;
    for (auto& event : m_Claim.held) {
      event.fromHost = taken;
      Queue(std::move(event));
    }
    m_Claim = st_Claim{};
  }
  // A claim still open after twice the link time-out: the host lives.
  void ExpireClaim(int64_t nowNs) {
    if (m_Claim.claimant == 0 ||
        nowNs - m_Claim.since < 2 * static_cast<int64_t>(m_Timeouts.linkSilenceMs) * 1000000)
      return;
    ++m_Counters.notFromHost;
    Note(os::EN_LOG_WARNING, "host claim of %08x refused: the host is still linked",
         m_Claim.claimant);
    SettleClaim(false);
  }
  // The player left (0: the session ended); its claim goes with it.
  void ForgetClaim(t_PlayerId player) {
    if (player == 0 || player == m_Claim.claimant) m_Claim = st_Claim{};
  }
  t_PlayerId Claimant() const { return m_Claim.claimant; }

  // A line of this back end's own.
  void Note(os::en_LogLevel level, char const* format, ...) const
      __attribute__((format(printf, 3, 4))) {
    va_list args;
    va_start(args, format);
    os::LogV(level, "network", m_LogPrefix, format, args);
    va_end(args);
  }

  // A line that a peer's message set off: a few of each kind a peer and second, so that a peer
  // sending message after bad message cannot fill the log; the lines held back are counted and
  // told before the next line of that kind.
  void NotePeer(t_PlayerId sender, os::en_LogLevel level, char const* format, ...)
      __attribute__((format(printf, 4, 5))) {
    constexpr int64_t kSecondNs = 1000000000;
    constexpr int kLinesPerSecond = 3;
    int64_t const now = os::MonotonicNs();
    if (m_PeerLines.size() >= 1024 && !m_PeerLines.count({sender, format})) m_PeerLines.clear();
    st_PeerLines& lines = m_PeerLines[{sender, format}];
    if (now - lines.since >= kSecondNs) {
      if (lines.held > 0)
        Note(os::EN_LOG_WARNING, "%lld more lines of this kind from %08x were dropped: %s",
             static_cast<long long>(lines.held), sender, format);
      lines = st_PeerLines{now, 0, 0};
    }
    if (++lines.count > kLinesPerSecond) {
      ++lines.held;
      return;
    }
    va_list args;
    va_start(args, format);
    os::LogV(level, "network", m_LogPrefix, format, args);
    va_end(args);
  }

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
  uint32_t m_Epoch = 0;  // host changes so far in the session
  char const* m_LogPrefix = "peernet: ";

 private:
  struct st_PeerLines {
    int64_t since = -(int64_t(1) << 62);
    int count = 0;
    int64_t held = 0;
  };
  std::map<std::pair<t_PlayerId, char const*>, st_PeerLines> m_PeerLines;  // by sender and kind
  st_Claim m_Claim;  // a claim of the host's place while this end still links to the host
};

}  // namespace yarvo::platform::peernet
