/*
 * Chooses a log colour by the tag found anywhere in a line; errors are tested first, so they win
 * over warnings, and untagged lines get colour 0.
 */
#include "LayerLog.h"

#include <cstdint>
#include <cstring>

#include "services/Log.h"

namespace yarvo::drawcore::detail {

void ForwardLayerLog(char const* line) {
  std::uint32_t colour = 0;
  if (std::strstr(line, "#E")) {
    colour = services::EN_LOG_MESSAGE_ERROR;
  } else if (std::strstr(line, "#W") || std::strstr(line, "#w")) {
    colour = services::EN_LOG_MESSAGE_WARNING;
  }
  services::cl_LogSystem::GetInstance()->LogText(nullptr, colour, line);
}

}  // namespace yarvo::drawcore::detail
