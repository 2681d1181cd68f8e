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
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/PlayerCharacterDesc.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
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
t_Bytes Uncompressed(yarvo::orvelgameobjects::cl_OrvelWorld& world);

// Where two byte strings part: the offset, with the bytes around it in hex.
std::string FirstDifference(t_Bytes const& a, t_Bytes const& b);

struct DataPackDayTest : gamelockstep::GameLockstepTest {
  void SetUp() override;
  void TearDown() override;

  // A script manager of its own for each world, as each peer's process has: the running scripts,
  // their order IDs and the scripts' globals are the world's.
  static void FreshScripts();
  // Fresh scripts with the game's binding "orvelgameobjects" after the framework's, as the
  // program registers them.
  static void FreshGameScripts();
  // A bare game registered as the game node, played on this machine in frames of 0.1 s, its
  // simulation controller attached as the game's module and enabled; the world comes later.
  lockstep::cl_BareGame& MakeLocalGame(
      yarvo::cl_SmartPointer<yarvo::playcore::cl_SimulationController>& controller);
  // The filter manager the game registers at its start, through which scripts search the world
  // (the computer players' plans look for people so); the test's end removes it.
  void UseGameFilterManager();
  // The description character creation leaves on the game node for the local player.
  static void AddPlayerDescription(lockstep::cl_BareGame& game);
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
      std::function<void(yarvo::orvelgameobjects::cl_OrvelWorld&)> const& beforeStart = {});
  // The stand-in renderer registered at "\Renderer" without a display, as a peer that may show
  // models has it: false (and a failed expectation) when it cannot start. Each test takes it down
  // in the order its other nodes need.
  bool StartRenderer();
  static void DropScripts();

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
