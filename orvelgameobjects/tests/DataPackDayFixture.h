// A game day built from the data pack on the lockstep road: the built database and models beneath
// the data root, the repository's scripts found first in the write root, the impact, measure and
// state tables read from that database, a script manager of its own for each world, and the
// world's savegame without compression, so that two days can be compared byte for byte.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameLockstepFixture.h"
#include "drawcore/Renderer3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CharacterModelFactory.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/WorldPrepare.h"
#include "playcore/FilterManager.h"
#include "playcore/Lookup.h"
#include "playcore/PlaycoreBinding.h"
#include "renderer/Renderer.h"
#include "renderer/Testing.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"
#include "shellkit/LuaScriptMgr.h"

namespace datapackday {

using t_Bytes = std::vector<unsigned char>;

// The world's savegame without compression, so that a difference shows where it lies.
inline t_Bytes Uncompressed(yarvo::orvelgameobjects::cl_OrvelWorld& world) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                        ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
  out.AddSerializeable(world);
  yarvo::services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

// Where two byte strings part: the offset, with the bytes around it in hex.
inline std::string FirstDifference(t_Bytes const& a, t_Bytes const& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  std::string text = std::to_string(at) + ":";
  char hex[8];
  for (size_t i = at >= 16 ? at - 16 : 0; i < at + 16 && i < a.size() && i < b.size(); ++i) {
    std::snprintf(hex, sizeof hex, " %02x/%02x", a[i], b[i]);
    text += hex;
  }
  return text;
}

struct DataPackDayTest : gamelockstep::GameLockstepTest {
  void SetUp() override {
    GameLockstepTest::SetUp();
    yarvo::services::cl_FileSystem::DestroyInstance();
    ASSERT_TRUE(yarvo::services::cl_FileSystem::GetInstance()->Init(
        ORVELII_DATA_PACK_DIR, m_User.c_str(), ORVELII_DATA_PACK_DIR));
    std::filesystem::copy(std::filesystem::path(ORVELII_SOURCE_DATA_DIR) / "scripts",
                          m_User / "scripts", std::filesystem::copy_options::recursive);
    yarvo::services::cl_Database* database = yarvo::services::cl_Database::Create();
    ASSERT_TRUE(database->Import("db/tables.dbt"));
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*database, "\\Database", true);
    yarvo::orvelgameobjects::i_GLImpactHolder::ResetDefaultLookup();
    yarvo::playcore::lookup::measure::Clear();
    yarvo::orvelgameobjects::cl_OrvelObject::InitState();
    yarvo::orvelgameobjects::cl_OrvelWorld::FillProductInfo();
    // The character models are read from the database when the factory is first asked; one left
    // by an earlier test holds that test's models, and sims would draw other looks.
    yarvo::orvelgameobjects::cl_CharacterModelFactory::DestroyInstance();
  }
  void TearDown() override {
    GameLockstepTest::TearDown();
    if (m_spFilters) {
      yarvo::kernel::cl_Core::GetInstance()->UnregisterNode("\\FilterManager");
      m_spFilters = nullptr;
    }
    yarvo::orvelgameobjects::cl_CharacterModelFactory::DestroyInstance();
    DropScripts();
    yarvo::playcore::lookup::measure::Clear();
    RemoveDatabase();
  }

  // A script manager of its own for each world, as each peer's process has: the running scripts,
  // their order IDs and the scripts' globals are the world's.
  static void FreshScripts() {
    DropScripts();
    yarvo::shellkit::cl_LuaScriptMgr* scripts = yarvo::shellkit::cl_LuaScriptMgr::GetInstance();
    scripts->RegisterBinding("playcore", &yarvo::playcore::RegisterPlaycoreBinding);
    yarvo::kernel::cl_Core::GetInstance()->RegisterNode(*scripts, "\\ScriptMgr");
  }
  // Fresh scripts with the game's binding "orvelgameobjects" after the framework's, as the
  // program registers them.
  static void FreshGameScripts() {
    FreshScripts();
    yarvo::shellkit::cl_LuaScriptMgr::GetInstance()->RegisterBinding(
        "orvelgameobjects", &yarvo::orvelgameobjects::OrvelGameObjects_ScriptBinding);
  }
  // A bare game registered as the game node, played on this machine in frames of 0.1 s, its
  // simulation controller attached as the game's module and enabled; the world comes later.
  lockstep::cl_BareGame& MakeLocalGame(
      yarvo::cl_SmartPointer<yarvo::playcore::cl_SimulationController>& controller) {
    lockstep::cl_BareGame& game = MakeGame();
    m_GameNode.Unregister();
    EXPECT_TRUE(m_GameNode.Register(game));
    game.SetValueString("SessionType", "LOCALHOST");
    game.SetValueFloat("SimulationFrameLength", 0.1f);
    controller = new yarvo::playcore::cl_SimulationController();
    game.AttachModule("SimulationController", *controller);
    controller->Enable(0);
    m_Controllers.push_back(controller);
    return game;
  }
  // The filter manager the game registers at its start, through which scripts search the world
  // (the computer players' plans look for people so); the test's end removes it.
  void UseGameFilterManager() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\FilterManager")) core->UnregisterNode("\\FilterManager");
    m_spFilters = new yarvo::playcore::cl_FilterManager();
    m_spFilters->Init();
    core->RegisterNode(*m_spFilters, "\\FilterManager", true);
  }
  // The description character creation leaves on the game node for the local player.
  static void AddPlayerDescription(lockstep::cl_BareGame& game) {
    yarvo::cl_SmartPointer<yarvo::orvelgameobjects::cl_PlayerCharacterDesc> desc =
        new yarvo::orvelgameobjects::cl_PlayerCharacterDesc();
    desc->SetName("PlayerDesc0");
    desc->m_Desc.m_Class = 2;
    desc->m_FirstName = "Ada";
    desc->m_LastName = "Lindqvist";
    game.AddChild(*desc);
  }
  // How a test starts the sample campaign: for one player (named "PlayerName0" when `m_Player` is
  // given) from `m_Seed`, the sync log started when the test compares peers, a world that makes
  // no models when `m_Renderable` is false; `beforeStart` sets what else the test needs before the
  // game starts. Null (and a failed expectation) when the campaign cannot be prepared.
  struct st_SampleStart {
    unsigned m_Seed = 94;
    char const* m_Player = nullptr;
    bool m_SyncLog = false;
    bool m_Renderable = true;
  };
  static yarvo::orvelgameobjects::cl_OrvelWorld* StartSampleCampaign(
      st_SampleStart const& start,
      std::function<void(yarvo::orvelgameobjects::cl_OrvelWorld&)> const& beforeStart = {}) {
    yarvo::orvelgameobjects::cl_OrvelWorld* world =
        yarvo::orvelgameobjects::cl_WorldPrepare::InitCampaign("Sample");
    EXPECT_NE(world, nullptr);
    if (!world) return nullptr;
    if (!start.m_Renderable) world->SetRenderable(false);
    world->SetValueInt("PlayerCnt", 1);
    if (start.m_Player) world->SetValueString("PlayerName0", start.m_Player);
    world->SetRandomSeed(start.m_Seed);
    if (beforeStart) beforeStart(*world);
    if (start.m_SyncLog) StartSyncLog();
    EXPECT_TRUE(world->GameStart());
    return world;
  }
  // The stand-in renderer registered at "\Renderer" without a display, as a peer that may show
  // models has it: false (and a failed expectation) when it cannot start. Each test takes it down
  // in the order its other nodes need.
  bool StartRenderer() {
    yarvo::kernel::cl_Core* core = yarvo::kernel::cl_Core::GetInstance();
    yarvo::platform::renderer::InitLib(*core);
    m_pRenderer = yarvo::drawcore::i_Renderer3D::CreateRenderer3D(
        yarvo::platform::renderer::kRendererClassName);
    EXPECT_TRUE(m_pRenderer && m_pRenderer->Init(1024, 768, 2, false, "1", 0));
    if (!m_pRenderer) return false;
    bool const registered = core->RegisterNode(*m_pRenderer, "\\Renderer");
    EXPECT_TRUE(registered);
    return registered;
  }
  static void DropScripts() {
    auto* core = yarvo::kernel::cl_Core::GetInstance();
    if (core->FindNode("\\ScriptMgr")) core->UnregisterNode("\\ScriptMgr");
    yarvo::shellkit::cl_LuaScriptMgr::DestroyInstance();
  }

  yarvo::drawcore::i_Renderer3D* m_pRenderer = nullptr;  // the core holds it while registered

  template <class T>
  static T* Make(yarvo::orvelgameobjects::cl_OrvelWorld& world, char const* className,
                 yarvo::kernel::cl_PropertyHolder* properties = nullptr) {
    return yarvo::DynamicCast<T>(
        static_cast<yarvo::cl_Root*>(world.CreateNewObject(className, properties)));
  }

  yarvo::cl_SmartPointer<yarvo::playcore::cl_FilterManager> m_spFilters;
};

}  // namespace datapackday
