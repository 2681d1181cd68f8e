// The log channel "render" of the render interfaces and the renderer behind them. Until the
// services log system exists, lines go to standard error with their channel and level tags;
// tests read how many lines were written.
#pragma once

namespace yarvo::drawcore {

enum en_RenderLogLevel { EN_RENDER_INFO, EN_RENDER_WARNING, EN_RENDER_ERROR };

void RenderLog(en_RenderLogLevel level, char const* format, ...)
    __attribute__((format(printf, 2, 3)));
// The number of lines written so far.
int GetRenderLogCount();

}  // namespace yarvo::drawcore
