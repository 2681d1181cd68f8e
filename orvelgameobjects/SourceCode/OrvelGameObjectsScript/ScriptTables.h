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

// The main binding's topics, one unit each, joined into its table in this order after its own
// rows (GetMainFunctions()).
std::span<st_Function const> GetMeasureFunctions();
std::span<st_Function const> GetSimFunctions();
std::span<st_Function const> GetWorkplaceFunctions();
std::span<st_Function const> GetDynastyFunctions();
std::span<st_Function const> GetMovementFunctions();
std::span<st_Function const> GetQuestFunctions();
std::span<st_Function const> GetPresentationFunctions();
std::span<st_Function const> GetMessageFunctions();
std::span<st_Function const> GetTownFunctions();
std::span<st_Function const> GetJusticeFunctions();
std::span<st_Function const> GetCutsceneFunctions();

}  // namespace yarvo::orvelgameobjects::script
