// Registers the binding "playcore": the class module first, then every global function.
#include "playcore/PlaycoreBinding.h"

#include "PlaycoreScript.h"

namespace yarvo::playcore {

bool RegisterPlaycoreBinding(void* opaque) {
  auto* state = static_cast<lua_State*>(opaque);
  script::OpenPlaycoreClassModule(state);
  RegisterScriptFunctions(state, script::GetFrameworkFunctions());
  RegisterScriptFunctions(state, script::GetGfxFunctions());
  return true;
}

}  // namespace yarvo::playcore
