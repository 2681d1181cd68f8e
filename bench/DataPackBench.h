// The built data pack mounted for a benchmark of the game world: the data pack as the data root,
// a write root of the benchmark's own under the temporary directory, the database at "\Database"
// and, for benchmarks that run the game's scripts, the repository's scripts found first in the
// write root and a script manager with the framework's functions at "\ScriptMgr". The destructor
// undoes it all.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "kernel/Core.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "shellkit/LuaScriptMgr.h"

struct st_DataPack {
  st_DataPack(char const* name, bool scripts) : withScripts(scripts) {
    namespace fs = std::filesystem;
    user = fs::temp_directory_path() / ("orvelii-" + std::string(name) + "-bench-" + std::to_string(getpid()));
    fs::remove_all(user);
    fs::create_directories(user);
    std::error_code failed;
    if (withScripts) {
      fs::copy(fs::path(ORVELII_SOURCE_DATA_DIR) / "scripts", user / "scripts", fs::copy_options::recursive, failed);
    }
    ok = !failed && yarvo::services::cl_FileSystem::GetInstance()->Init(ORVELII_DATA_PACK_DIR, user.c_str(),
                                                                          ORVELII_DATA_PACK_DIR);
    yarvo::services::cl_Database* database = ok ? yarvo::services::cl_Database::Create() : nullptr;
    ok = database && database->Import("db/tables.dbt");
    if (!ok) return;
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    if (withScripts) {
      yarvo::shellkit::cl_LuaScriptMgr* manager = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
      manager->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
      yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*manager, "\\ScriptMgr");
    }
  }
  ~st_DataPack() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (withScripts) {
      if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
      yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
    }
    if (ok) core->UnregisterNode("\\Database");
    yarvo::services::cl_Database::DestroyInstance();
    yarvo::services::cl_FileSystem::DestroyInstance();
    std::filesystem::remove_all(user);
  }
  st_DataPack(st_DataPack const&) = delete;
  st_DataPack& operator=(st_DataPack const&) = delete;

  // The tables the game reads once its database stands: the object states, the product info and
  // the text parser. False, with the benchmark skipped, when the pack could not be mounted.
  bool Ready(benchmark::State& state) const {
    if (!ok) {
      state.SkipWithError("the built data pack could not be mounted");
      return false;
    }
    yarvo::orvelgameobjects::cl_OrvelObject::InitState();
    yarvo::orvelgameobjects::cl_OrvelWorld::FillProductInfo();
    yarvo::playcore::cl_TextSystem::GetInstance()->Init(new yarvo::orvelgameobjects::cl_OrvelTextParser());
    return true;
  }

  std::filesystem::path user;
  bool withScripts = false;
  bool ok = false;
};
