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
#include <vector>

#include "AnchorRatio.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/OrvelGameObjectsLib.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelTextParser.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "playcore/PlaycoreBinding.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

struct st_DataPack {
  st_DataPack(char const* name, bool scripts) : withScripts(scripts) {
    namespace fs = std::filesystem;
    user = fs::temp_directory_path() /
           ("orvelii-" + std::string(name) + "-bench-" + std::to_string(getpid()));
    fs::remove_all(user);
    fs::create_directories(user);
    std::error_code failed;
    if (withScripts) {
      fs::copy(fs::path(ORVELII_SOURCE_DATA_DIR) / "scripts", user / "scripts",
               fs::copy_options::recursive, failed);
    }
    ok = !failed && yarvo::services::cl_FileSystem::GetInstance()->Init(
                        ORVELII_DATA_PACK_DIR, user.c_str(), ORVELII_DATA_PACK_DIR);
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
    yarvo::playcore::cl_TextSystem::GetInstance()->Init(
        new yarvo::orvelgameobjects::cl_OrvelTextParser());
    return true;
  }

  std::filesystem::path user;
  bool withScripts = false;
  bool ok = false;
};

// A world file of the built data pack read as the game reads one; null when it cannot be.
inline yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> ReadPackWorld(
    char const* file) {
  std::vector<unsigned char> bytes;
  if (!yarvo::services::cl_FileSystem::GetInstance()->ReadFile(file, bytes)) return nullptr;
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()), false);
  return yarvo::orvelgameobjects::cl_OrvelWorld::LoadSavegame(source);
}

// The sample world as a script of the game sees it: the game library started, its binding
// "orvelgameobjects" on the pack's script manager, the world read; null (the benchmark skipped
// with the reason) when the world cannot be read.
inline yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> ReadSampleForScripts(
    benchmark::State& state) {
  yarvo::orvelgameobjects::InitLib(*yarvo::kernel::cl_Core::GetInstance());
  yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
      "orvelgameobjects", &yarvo::orvelgameobjects::OrvelGameObjects_ScriptBinding);
  yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_OrvelWorld> world =
      ReadPackWorld("Worlds/Sample.wld");
  if (!world) state.SkipWithError("the sample world could not be read");
  return world;
}

// Scales the world to `count` buildings: copies of its own buildings placed beside them, one ring
// further out per round of copies, of no town. `originals` receives the world's buildings as they
// were. False when it has none or a copy cannot be made.
inline bool ScaleBuildings(
    yarvo::orvelgameobjects::cl_OrvelWorld& world, int count,
    std::vector<yarvo::orvelgameobjects::cl_Building*>* originals = nullptr) {
  using namespace yarvo::orvelgameobjects;
  std::vector<cl_Building*> own;
  if (auto* list = world.GetOrvelObjectsExact(static_cast<int>(cl_Building::m_cs))) {
    for (cl_OrvelObject* object : *list) {
      if (auto* building = yarvo::DynamicCast<cl_Building>(object)) own.push_back(building);
    }
  }
  if (originals) *originals = own;
  if (own.empty()) return false;
  for (std::size_t i = 0; own.size() + i < static_cast<std::size_t>(count); ++i) {
    cl_Building* original = own[i % own.size()];
    float const ring = 40.0f * static_cast<float>(1 + i / own.size());
    yarvo::services::cl_Vector3 const at =
        original->GetPosition() + yarvo::services::cl_Vector3(ring, 0.0f, ring);
    if (!cl_Building::Create(at, original->GetRotation(), &world, nullptr, original->GetProto()))
      return false;
  }
  return true;
}

// Readies the buildings of every town as a new game readies them, then hands each town that has
// worker houses (the trading post has none) to `town` with its houses; stops when `town` answers
// false.
template <class F>
void ForEachReadiedTown(yarvo::orvelgameobjects::cl_OrvelWorld& world, F&& town) {
  using namespace yarvo::orvelgameobjects;
  for (int t = 0; t < world.GetSettlementCount(); ++t) {
    cl_Settlement* settlement = world.GetSettlement(t);
    yarvo::kernel::cl_CoreNode* buildings = settlement ? settlement->GetBuildings() : nullptr;
    if (!buildings) continue;
    std::vector<cl_Building*> huts;
    for (int i = 0; i < buildings->GetChildCnt(); ++i) {
      auto* building = yarvo::DynamicCast<cl_Building>(buildings->GetChildAt(i));
      if (!building) continue;
      building->SetReady();
      if (building->GetType() == EN_BUILDINGTYPE_WORKER_HOUSING) huts.push_back(building);
    }
    if (!huts.empty() && !town(*settlement, huts)) return;
  }
}

// The processor time of one game hour of `world` (600 frames of 0.1 s from `time`, which it
// advances). With `scripts` every frame also resumes the script manager's waiting scripts, as the
// game's script module does after each simulation frame.
inline double CpuSecondsForGameHour(yarvo::orvelgameobjects::cl_OrvelWorld& world, float& time,
                                    bool scripts = false) {
  constexpr float kFrame = 0.1f;
  constexpr int kFramesPerHour = 60 * 10;
  yarvo::shellkit::cl_LuaScriptMgr* manager =
      scripts ? yarvo::shellkit::cl_LuaScriptMgr::GetInstance() : nullptr;
  return yarvo::bench::CpuSecondsFor(
      [&] {
        for (int frame = 0; frame < kFramesPerHour; ++frame) {
          world.ProcessUpdate(time, kFrame);
          if (manager) manager->Frame(yarvo::shellkit::i_Script::EN_SCHEDULE_PHYSICSFRAME, kFrame);
          time += kFrame;
        }
      },
      1);
}
