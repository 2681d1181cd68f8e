#include "drawcore/RenderLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace yarvo::drawcore {

namespace {
std::atomic<int> g_LineCount{0};
}

void RenderLog(en_RenderLogLevel level, char const* format, ...) {
  static char const* const kLevels[] = {"info", "warning", "error"};
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "[render][%s] %s\n", kLevels[level], text);
  g_LineCount.fetch_add(1, std::memory_order_relaxed);
}

int GetRenderLogCount() { return g_LineCount.load(std::memory_order_relaxed); }

}  // namespace yarvo::drawcore
