// The kernel's binding "Base": the classes from cl_Root down to cl_CoreNode declared to tolua,
// so that every other library's binding can derive its classes from them. Scripts never own
// engine objects: no class gets a collector.
#include <initializer_list>

#include "script/LuaInternal.h"

extern "C" {
#include "tolua++.h"
}

namespace yarvo::shellkit {

namespace {

struct st_BoundClass {
  char const* m_Name;
  char const* m_Base;
};

// Script-side names; the serialisable class is "cl_Serializable" to scripts.
constexpr st_BoundClass kClasses[] = {
    {"cl_Root", ""},
    {"cl_RootRef", "cl_Root"},
    {"cl_Serializable", "cl_RootRef"},
    {"cl_PropertyHolder", "cl_Serializable"},
    {"cl_CoreNode", "cl_PropertyHolder"},
};

}  // namespace

bool KernelBinding(void* opaque) {
  auto* state = static_cast<lua_State*>(opaque);
  tolua_open(state);
  // tolua's own script table could hand an engine object to the collector, which would free
  // it: scripts do without it.
  lua_pushnil(state);
  lua_setglobal(state, "tolua");
  for (char const* type : {"cl_PropertyHolder", "cl_Serializable", "cl_Root", "cl_CoreNode", "cl_RootRef"})
    tolua_usertype(state, type);
  tolua_module(state, nullptr, 0);
  tolua_beginmodule(state, nullptr);
  for (st_BoundClass const& bound : kClasses)
    tolua_cclass(state, bound.m_Name, bound.m_Name, bound.m_Base, nullptr);
  tolua_endmodule(state);
  return true;
}

}  // namespace yarvo::shellkit
