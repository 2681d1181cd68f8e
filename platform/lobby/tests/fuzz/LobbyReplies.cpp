// Replies and pushed lines as a server may send them: the readers take them whole or refuse
// them, never read past them, and what they take stays within the client's limits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lobby/Backend.h"

using namespace yarvo::platform::lobby;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::vector<std::uint8_t> const bytes(data, data + size);
  std::vector<st_Gathering> gatherings;
  if (ReadGatheringList(bytes, gatherings)) {
    if (gatherings.size() > static_cast<std::size_t>(kMaxFindCount)) std::abort();
    for (auto const& gathering : gatherings)
      if (gathering.sessionData.size() > kMaxSessionData) std::abort();
  }
  std::vector<std::string> texts;
  ReadTextList(bytes, texts);
  st_Notification notification;
  if (ReadNotification(bytes, notification) && notification.text.size() > kMaxChatText)
    std::abort();
  std::uint32_t id = 0;
  ReadRegisteredId(bytes, id);
  cl_FrameReader frames;
  frames.Feed(data, size);
  st_Frame frame;
  while (frames.Next(frame))
    if (frame.payload.size() + kFrameHeader > kMaxFrame) std::abort();
  return 0;
}
