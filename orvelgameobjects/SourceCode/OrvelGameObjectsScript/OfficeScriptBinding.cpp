// The office binding: offices, applications, council sessions and elections. Its rows join as the
// office functions are written.
#include "ScriptTables.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetOfficeFunctions() { return {}; }

}  // namespace yarvo::orvelgameobjects::script
