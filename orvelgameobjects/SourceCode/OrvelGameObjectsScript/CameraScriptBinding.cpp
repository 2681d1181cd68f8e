// The camera binding: the game camera's and the cutscene camera's functions. Its rows join as the
// camera functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetCameraFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
