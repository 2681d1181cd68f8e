// Lines of the platform layers beneath drawcore ("... #E layer: text") go to the services log at
// the level their tag names.
#pragma once

namespace yarvo::drawcore::detail {

void ForwardLayerLog(char const* line);

}  // namespace yarvo::drawcore::detail
