#include "orvelgameobjects/OrvelGameObjectsLib.h"

#include "GameCommandTable.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AreaCityWalls.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "orvelgameobjects/OrvelGameObjectsScript.h"
#include "orvelgameobjects/RoomLoadWorkerThread.h"
#include "orvelgameobjects/SimBasics.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/TreeData.h"
#include "playcore/PlaycoreLib.h"

namespace yarvo::orvelgameobjects {

bool InitLib(kernel::cl_Core& core) {
  kernel::cl_Core::SetInstance(core);
  // The framework's commands hold the first wire indexes and the game's follow them; a game
  // library started before the framework would give its commands the framework's indexes.
  playcore::InitLib(core);
  RegisterGameCommands();
  InitTreeProperties();
  return true;
}

// The static tables of sims, buildings and characters join this list as their classes come;
// the room-loading worker is stopped last, within a bounded wait.
bool ExitLib() {
  UnregisterGameCommands();
  playcore::lookup::ClearGameLookups();
  FreeSimStatics();
  cl_CharacterSystem::ClearLookupTables();
  cl_SimMemory::CleanUpLookUps();
  cl_CharacterModelFactory::DestroyInstance();
  cl_CharacterModel::FreeStaticData();
  cl_RoomLoadWorkerThread::Shutdown();
  cl_AreaCityWalls::ClearCatalogue();
  FreeBuildingUpgrades();
  script::ClearSharedArguments();
  ResetMovePatterns();
  return true;
}

}  // namespace yarvo::orvelgameobjects
