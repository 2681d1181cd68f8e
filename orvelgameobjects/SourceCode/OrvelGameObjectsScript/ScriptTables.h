// The function tables of the sub-bindings, one unit each; the binding registers them in the order
// of GetScriptBindings().
#pragma once

#include <span>

#include "orvelgameobjects/ScriptFrame.h"

namespace yarvo::orvelgameobjects::script {

std::span<st_Function const> GetBuildingFunctions();
std::span<st_Function const> GetWeatherFunctions();
std::span<st_Function const> GetCameraFunctions();
std::span<st_Function const> GetOfficeFunctions();
std::span<st_Function const> GetMainFunctions();

}  // namespace yarvo::orvelgameobjects::script
