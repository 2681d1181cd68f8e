// Address texts and the setting checks both back ends share.
#include <string_view>

#include "PeernetInternal.h"

namespace yarvo::platform::peernet {

namespace {

constexpr std::string_view kScheme = "x-directplay:/";

// Leaves out ';' and '=', which divide the address text, so an accepted host cannot change its
// structure when it is put into a new one. ':' is let through, but square brackets are not.
bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == ':';
}

}  // namespace

// Neither argument is checked here. Host "lan-pc" and port 2300 give
// "x-directplay:/provider=IP;hostname=lan-pc;port=2300".
std::string BuildAddressText(std::string const& host, int port) {
  return std::string(kScheme) + "provider=IP;hostname=" + host + ";port=" + std::to_string(port);
}

// Accepts key=value pairs in any order, but needs provider=IP, one hostname and one port. host and
// port are written only on success. A single ';' at the end is accepted, while an empty pair in
// the middle has no '=' and fails.
bool ParseAddressText(std::string const& text, std::string& host, int& port) {
  std::string_view rest(text);
  if (rest.substr(0, kScheme.size()) != kScheme) return false;
  rest.remove_prefix(kScheme.size());
  std::string foundHost;
  // -1 means no port seen yet, which is how a second port key is detected.
  long foundPort = -1;
  bool provider = false;
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = pair.substr(0, equals);
    std::string_view value = pair.substr(equals + 1);
    if (key == "provider") {
      if (value != "IP") return false;
      provider = true;
    } else if (key == "hostname") {
      if (value.empty() || value.size() > 255 || !foundHost.empty()) return false;
      for (char c : value)
        if (!IsHostCharacter(c)) return false;
      foundHost = value;
    } else if (key == "port") {
      // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
      // "2300" builds up as 2, 23, 230, 2300.
      if (value.empty() || value.size() > 5 || foundPort >= 0) return false;
      foundPort = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return false;
        foundPort = foundPort * 10 + (c - '0');
      }
      if (foundPort < 1 || foundPort > 65535) return false;
    }
    // Other keys of such texts (device names, traversal modes) say nothing we use.
  }
  if (!provider || foundHost.empty() || foundPort < 0) return false;
  host = foundHost;
  port = static_cast<int>(foundPort);
  return true;
}

// Stops at the first setting out of range and logs that one alone.
bool CheckHostSettings(st_HostSettings const& settings) {
  if (settings.maxPlayers < 1 || settings.maxPlayers > kMaxPlayers) {
    os::Log(os::EN_LOG_ERROR, "network", "peernet: maximum players %d outside 1..%d",
            settings.maxPlayers, kMaxPlayers);
    return false;
  }
  if (settings.reservedData.size() > static_cast<size_t>(kMaxReservedData)) {
    os::Log(os::EN_LOG_ERROR, "network", "peernet: session info of %zu bytes (at most %d)",
            settings.reservedData.size(), kMaxReservedData);
    return false;
  }
  // Port 0 passes here, unlike in an address text, where ParseAddressText wants 1 or more.
  if (settings.port < 0 || settings.port > 65535) {
    os::Log(os::EN_LOG_ERROR, "network", "peernet: port %d outside 0..65535", settings.port);
    return false;
  }
  if (settings.playersPerAddress < 1 || settings.joinsPerAddressPerMinute < 1) {
    os::Log(os::EN_LOG_ERROR, "network",
            "peernet: joiners per address (%d at once, %d a minute) must be 1 or more",
            settings.playersPerAddress, settings.joinsPerAddressPerMinute);
    return false;
  }
  return true;
}

char const* ConnectResultText(en_ConnectResult result) {
  switch (result) {
    case en_ConnectResult::OK:
      return "joined";
    case en_ConnectResult::REFUSED:
      return "refused";
    case en_ConnectResult::TIMED_OUT:
      return "no answer";
    case en_ConnectResult::CANCELLED:
      return "cancelled";
    case en_ConnectResult::UNREACHABLE:
      return "unreachable";
    case en_ConnectResult::WRONG_BUILD:
      return "another build";
    case en_ConnectResult::BUSY:
      return "refused: busy";
    case en_ConnectResult::BANNED:
      return "banned";
  }
  // Reached for a value that is no enumerator, so the caller gets a text and not a null pointer.
  // Leaving default out of the switch lets the compiler warn when a new result has no case.
  return "refused";
}

}  // namespace yarvo::platform::peernet
