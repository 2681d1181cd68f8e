// Registers the binding "playcore": the class module first, then every global function.
#include "playcore/PlaycoreBinding.h"

#include "PlaycoreScript.h"
#include "kernel/Core.h"
#include "playcore/ScriptHelpers.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/Random.h"
#include "shellkit/LuaScriptMgr.h"

namespace yarvo::playcore {

namespace {

// The world a script's math.random draws from inside the simulation: the world of the object
// the running script acts for, else the game's world.
services::cl_Random* ScriptWorldRandom() {
  cl_RootRef* object = GetThis();
  cl_SimWorld* world = nullptr;
  if (auto* sim = DynamicCast<cl_SimObject>(object))
    world = sim->GetWorld();
  else
    world = DynamicCast<cl_SimWorld>(object);
  if (!world) {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    world = core ? DynamicCast<cl_SimWorld>(core->FindNode("\\World", false)) : nullptr;
  }
  return world ? &world->GetRandom() : nullptr;
}

}  // namespace

bool RegisterPlaycoreBinding(void* opaque) {
  auto* state = static_cast<lua_State*>(opaque);
  if (shellkit::cl_LuaScriptMgr* manager = shellkit::cl_LuaScriptMgr::FromLuaState(state))
    manager->SetWorldRandomSource(ScriptWorldRandom);
  script::OpenPlaycoreClassModule(state);
  RegisterScriptFunctions(state, script::GetFrameworkFunctions());
  RegisterScriptFunctions(state, script::GetGfxFunctions());
  return true;
}

}  // namespace yarvo::playcore
