#include "GameCommandTable.h"

#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/CourtCommand.h"
#include "orvelgameobjects/DynastyCommand.h"
#include "orvelgameobjects/EventCommand.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OrvelCommandServer.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/ShipCommand.h"
#include "orvelgameobjects/SimGameCommands.h"
#include "orvelgameobjects/TradeCommands.h"
#include "kernel/ClassRegistrar.h"
#include "playcore/CommandDispatcher.h"

namespace yarvo::orvelgameobjects {

namespace {
// Part of the network format: a command travels as its index in this table, so every peer
// registers the same classes in this order, and a new class may only be appended.
st_ObjectCreateStruct const* const kNetCommandClasses[] = {
    &cl_SimTradeCommand::m_cs,                // 6
    &cl_OfficeCommand::m_cs,                  // 7
    &cl_SimInventoryRemoveItemCommand::m_cs,  // 8
    &cl_BuildingCommand::m_cs,                // 9
    &cl_DynastyCommand::m_cs,                 // 10
    &cl_SimProductionCommand::m_cs,           // 11
    &cl_CourtCommand::m_cs,                   // 12
    &cl_BuildBuildingCommand::m_cs,           // 13
    &cl_SimGameCommand::m_cs,                 // 14
    &cl_SimChangeNameCommand::m_cs,           // 15
    &cl_SetImpactCommand::m_cs,               // 16
    &cl_ShipCommand::m_cs,                    // 17
    &cl_RemoteKeyCommand::m_cs,               // 18
    &cl_EventCommand::m_cs,                   // 19
};

// Parts of a game world that are no simulated objects, so that a joiner takes the world: the
// plain nodes that group objects ("Dynasties"), inventories, the memories (with their events) and
// credits of the world and the dynasties, a bank's credit offers, the world's battle control and
// actions, what the objects carry, and the world's helpers whose classes later parts of the game
// bring, by the name the world makes them by.
struct st_WorldPart {
  char const* m_ClassName;
  bool m_WithDerived;
};
constexpr st_WorldPart kWorldParts[] = {
    {"cl_CoreNode", false},
    {"cl_Inventory", true},
    {"cl_PresetManager", true},
    {"cl_TerrainDecorator", true},
    {"cl_SimMemory", true},
    {"cl_SimMemoryEvent", true},
    {"cl_Credit", true},
    {"cl_CreditHolder", true},
    {"cl_FogOfWar", false},
    {"cl_BattleCtrl", true},
    // The registry of running actions and its actions.
    {"cl_Action", false},
    {"cl_ActionData", false},
    // What the objects carry: impact effects, a moving object's movement, its behaviour, its
    // avoidance and its group, a character's system, model and needs, and a sim's courtship.
    {"cl_ImpactEffectMgr", true},
    {"cl_MovementCtrl", true},
    {"i_MovementBehavior", true},
    {"cl_AvoidanceCtrl", true},
    {"cl_AvoidanceGroup", true},
    {"cl_CharacterSystem", true},
    {"cl_CharacterModel", true},
    {"cl_Need", true},
    {"cl_SimCourting", false},
    // The outdoor world's scene (its record carries the description it was made from), its
    // light manager and its weathers.
    {"i_Scene3D", true},
    {"cl_LightManager", true},
    {"cl_Weather", true},
    // The map's outdoor locators: where buildings that stand in the open are put.
    {"cl_Position", false},
    // The map's fences (their elements are decorations).
    {"cl_Fence", false},
    // The penalties a town keeps, of every kind, and the levels of its office tree.
    {"cl_Penalty", true},
    {"cl_OfficeLevel", true},
    // The cases before a town's court.
    {"cl_CourtCase", false},
    // The world's cutscene manager, whose children are the cutscenes.
    {"cl_CutsceneMgr", false},
    // The world's quest system, and the cameras the cutscenes show their scenes through.
    {"cl_QuestSystem", false},
    {"cl_CutsceneCamera", false},
};

void RegisterWorldParts() {
  for (st_WorldPart const& part : kWorldParts) {
    if (st_ObjectCreateStruct const* cs = cl_ClassRegistrar::FindCreateStruct(part.m_ClassName)) {
      playcore::cl_CommandDispatcher::AddWorldClass(*cs, part.m_WithDerived);
    }
  }
}
}  // namespace

bool RegisterGameCommands() {
  // A second start of the library must not append the classes again.
  if (playcore::cl_CommandDispatcher::GetNetClassIdx(*kNetCommandClasses[0]) == 0) {
    for (st_ObjectCreateStruct const* cs : kNetCommandClasses)
      playcore::cl_CommandDispatcher::RegisterNetClass(*cs);
  }
  playcore::cl_CommandServer::SetHostClass(&cl_OrvelCommandServer::m_cs);
  RegisterWorldParts();
  return true;
}

void UnregisterGameCommands() { playcore::cl_CommandServer::SetHostClass(nullptr); }

}  // namespace yarvo::orvelgameobjects
