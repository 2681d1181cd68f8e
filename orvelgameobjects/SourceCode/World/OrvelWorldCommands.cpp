// The commands the world root executes itself: build orders, which it checks and carries out,
// and the remote key commands of the input controller. Every other command goes through the
// framework to the object it addresses.
#include "kernel/ClassRegistrar.h"
#include "kernel/Core.h"
#include "orvelgameobjects/BuildingCommands.h"
#include "orvelgameobjects/BuildingPlacement.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/RemoteKeyCommand.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Game.h"
#include "playcore/GameModule.h"

namespace yarvo::orvelgameobjects {

bool cl_OrvelWorld::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* build = yarvo::DynamicCast<cl_BuildBuildingCommand>(&command)) {
    // The builder must be a sim; its dynasty builds and pays.
    cl_Sim* builder = AsSim(GetObjectByID(build->GetOwnerID()));
    cl_Dynasty* dynasty = builder ? SimObject(builder)->GetDynasty() : nullptr;
    t_CheckPosition check;
    if (CheckPosition(dynasty, build->GetPosition(), build->GetRotation(), build->GetProto(),
                      check)) {
      BuildNewBuilding(build->GetProto(), check.settlement, check.area, builder,
                       check.placedPosition, check.placedRotation, true);
    }
    // A refused place is still handled: the order is used up on every peer alike.
    return true;
  }
  if (yarvo::DynamicCast<cl_RemoteKeyCommand>(&command)) {
    // Dropped when the program has no input controller.
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    auto* game = core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
                      : nullptr;
    if (playcore::cl_GameModule* input =
            game ? game->GetModuleByName("GeneralInputCtrl") : nullptr) {
      input->ProcessCommand(command);
    }
    return true;
  }
  return cl_SimWorld::ProcessCommand(command);
}

}  // namespace yarvo::orvelgameobjects
