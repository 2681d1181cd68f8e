// Lines of the render interfaces and the renderer behind them go to the services log on the
// channel "render".
#pragma once

namespace yarvo::drawcore {

enum en_RenderLogLevel { EN_RENDER_INFO, EN_RENDER_WARNING, EN_RENDER_ERROR };

void RenderLog(en_RenderLogLevel level, char const* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace yarvo::drawcore
