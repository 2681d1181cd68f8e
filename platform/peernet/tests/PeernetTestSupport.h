// Helpers of the peernet tests: draining events, and a session of several ends on the
// in-process hub or on loopback sockets.
#pragma once

#include <string>
#include <vector>

#include "peernet/Peernet.h"

namespace yarvo::platform::peernet::testing {

// Every queued event of an end.
inline std::vector<st_Event> Drain(i_Peernet& net) {
  std::vector<st_Event> events;
  st_Event event;
  while (net.PollEvent(event)) events.push_back(event);
  return events;
}

// The events of one type.
inline std::vector<st_Event> OfType(std::vector<st_Event> const& events, en_EventType type) {
  std::vector<st_Event> picked;
  for (auto const& event : events)
    if (event.type == type) picked.push_back(event);
  return picked;
}

inline std::vector<uint8_t> Bytes(std::string const& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string Text(std::vector<uint8_t> const& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace yarvo::platform::peernet::testing
