// What the sim functions' two units share: the character a function needs, the ranking of
// courting actions, and the answer that hands a script its own last argument back.
#pragma once

#include <span>
#include <vector>

#include "orvelgameobjects/ScriptFrame.h"
#include "orvelgameobjects/SimCourting.h"

namespace yarvo::orvelgameobjects {
class cl_CharacterSystem;
}

namespace yarvo::orvelgameobjects::script {

// The character of the sim of argument `index`; null, with a line and the row's failure value
// pushed, for a sim without one.
cl_CharacterSystem* Character(cl_Call& call, int index);

// Up to three actions with a value above 0, best first; on equal values the lower action.
std::vector<int> BestCourtingActions(int const (&values)[cl_SimCourting::kActionCount]);

// One result that is the script's own last argument (nil without arguments): what a few
// functions answer where they have nothing to tell.
void PushLastArgument(cl_Call& call);

// The character, health, needs and behaviour functions.
std::span<st_Function const> GetSimCharacterFunctions();

}  // namespace yarvo::orvelgameobjects::script
