/*
 * Decides whether a client may have a simulation command carried out, by asking which dynasty owns
 * each object the command involves. MayActFor runs the base class's check first, then hands the
 * client's host ID to MayPlayerActFor as the player ID. That method tests the target, an object to
 * be deleted, and a game command's acting sim and dynasty in turn, and the first refusal ends the
 * test.
 */
#include "orvelgameobjects/OrvelCommandServer.h"

#include "kernel/Ascii.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/GameCommand.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/MeasureCommands.h"
#include "playcore/SimCommand.h"
#include "playcore/SimulationController.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCommandServer, playcore::cl_CommandServer, 0)

bool cl_OrvelCommandServer::MayPlayerActFor(cl_OrvelWorld& world, int playerID,
                                            playcore::cl_SimCommand const& command) {
  cl_CommandSender const sender(world, playerID);
  if (!sender.MayActForDynasty(sender.OwnerOf(command.GetTarget()))) return false;
  // The world's own command that deletes an object acts for that object.
  kernel::cl_String type;
  int deleted = 0;
  if (command.GetValueString("Type", type) &&
      kernel::EqualsNoCase(type.GetBuffer() ? type.GetBuffer() : "", "DelObj") &&
      command.GetValueInt("ID", deleted) && !sender.MayActForDynasty(sender.OwnerOf(deleted))) {
    return false;
  }
  if (auto const* game = dynamic_cast<i_GameCommand const*>(&command)) {
    // An acting sim ID of 0 means that the command names no sim, so only its dynasty is tested.
    if (game->GetActingSimID() != 0 &&
        !sender.MayActForDynasty(sender.OwnerOf(game->GetActingSimID())))
      return false;
    if (!sender.MayActForDynasty(game->GetActingDynastyID())) return false;
    // The command's own rule comes last, so it can narrow what the ownership tests allow but
    // cannot widen it.
    return game->MaySenderAct(sender);
  }
  // The framework's answer to a running measure: the object that asked says who may answer.
  if (dynamic_cast<playcore::cl_SimUserInputCommand const*>(&command)) {
    auto* asked = yarvo::DynamicCast<cl_OrvelObject>(world.GetObjectByID(command.GetTarget()));
    return !asked || asked->MayBeAnsweredBy(sender);
  }
  return true;
}

bool cl_OrvelCommandServer::MayActFor(st_ClientInfo const& client,
                                      playcore::cl_SimCommand const& command) {
  if (!cl_CommandServer::MayActFor(client, command)) return false;
  auto* world =
      yarvo::DynamicCast<cl_OrvelWorld>(m_pController ? m_pController->GetWorld() : nullptr);
  // Without a game world there is nothing a dynasty owns.
  return !world || MayPlayerActFor(*world, client.m_HostID, command);
}

}  // namespace yarvo::orvelgameobjects
