#include "drawcore/RenderLog.h"

#include <cstdarg>
#include <cstdio>

#include "services/Log.h"

namespace yarvo::drawcore {

void RenderLog(en_RenderLogLevel level, char const* format, ...) {
  static uint32_t const kColours[] = {0, services::EN_LOG_MESSAGE_WARNING,
                                      services::EN_LOG_MESSAGE_ERROR};
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Names in the text come from data files: logged as text, never as a format.
  services::cl_LogSystem::GetInstance()->LogText("render", kColours[level], text);
}

}  // namespace yarvo::drawcore
