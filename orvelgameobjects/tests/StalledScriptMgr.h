// A script manager that knows every function of its scripts folder but starts none, as when
// the Lua state cannot take another thread: the callers must report that as a failure.
#pragma once

#include <vector>

#include "services/Variant.h"
#include "shellkit/LuaScriptMgr.h"

class cl_StalledScriptMgr : public yarvo::shellkit::cl_LuaScriptMgr {
 public:
  yarvo::shellkit::cl_LuaScript* StartScript(
      char const*, char const*, yarvo::cl_RootRef*, yarvo::shellkit::i_Script::en_ScheduleType,
      std::vector<yarvo::services::cl_Variant> const&) override {
    return nullptr;
  }
  yarvo::shellkit::cl_LuaScript* StartScript(char const*, char const*, yarvo::cl_RootRef*,
                                             yarvo::shellkit::i_Script::en_ScheduleType,
                                             char const*, ...) override {
    return nullptr;
  }
};
