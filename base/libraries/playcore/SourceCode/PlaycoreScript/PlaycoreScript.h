// What the files of the binding "playcore" share: the function tables, the class module and the
// small readers of the call context the functions have in common.
#pragma once

#include <span>

#include "playcore/ScriptHelpers.h"

struct lua_State;

namespace yarvo::playcore {

class cl_SimWorld;
class i_Game;

namespace script {

// The world of the call context: the context object's world when it is a simulated object, else
// the context object itself when it is the world; null otherwise.
cl_SimWorld* GetContextWorld();
// The game at "\Application\Game", or null.
i_Game* GetGame();
// A mandatory number argument used as an integer: truncated toward zero, held within int's
// range; the default when it is no number, reported as "'number' expected".
int GetParamTruncated(lua_State* state, unsigned int index, int def);
int PushBool(lua_State* state, bool value);
int PushNumber(lua_State* state, double value);

std::span<st_ScriptFunction const> GetFrameworkFunctions();
std::span<st_ScriptFunction const> GetGfxFunctions();

// The bound classes, the stop constants and the embedded wrappers; 1.
int OpenPlaycoreClassModule(lua_State* state);

}  // namespace script

}  // namespace yarvo::playcore
