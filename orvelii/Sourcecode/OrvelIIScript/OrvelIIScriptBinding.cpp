// The program's script binding. The HUD's functions join it with the heads-up display; until then
// a Lua state gets nothing from it, and a script that calls one of them finds no such function.
#include "orvelii/OrvelIIScriptBinding.h"

namespace yarvo::orvelii {

bool OrvelII_ScriptBinding(void* L) { return L != nullptr; }

}  // namespace yarvo::orvelii
