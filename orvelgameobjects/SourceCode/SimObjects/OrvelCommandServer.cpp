#include "orvelgameobjects/OrvelCommandServer.h"

#include "kernel/Ascii.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/GameCommand.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimCommand.h"
#include "playcore/SimulationController.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCommandServer, playcore::cl_CommandServer, 0)

namespace {

// The dynasty an object belongs to: a dynasty to itself, a game object to its owner; -1 for
// nobody (no object, or one that is no game object).
int OwnerOf(cl_OrvelWorld& world, int id) {
  playcore::cl_SimObject* object = world.GetObjectByID(id);
  if (yarvo::DynamicCast<cl_Dynasty>(object)) return id;
  if (auto* owned = yarvo::DynamicCast<cl_OrvelObject>(object)) return owned->GetDynastyId();
  return -1;
}

}  // namespace

bool cl_OrvelCommandServer::MayPlayerActFor(cl_OrvelWorld& world, int playerID, playcore::cl_SimCommand const& command) {
  int const playing = yarvo::DynamicCast<cl_Dynasty>(world.GetObjectByID(playerID)) ? playerID : -1;
  auto const allowed = [playing](int dynasty) { return dynasty < 1 || dynasty == playing; };
  if (!allowed(OwnerOf(world, command.GetTarget()))) return false;
  if (auto const* game = dynamic_cast<i_GameCommand const*>(&command)) {
    if (game->GetActingSimID() != 0 && !allowed(OwnerOf(world, game->GetActingSimID()))) return false;
    if (!allowed(game->GetActingDynastyID())) return false;
  }
  // The world's own command that deletes an object acts for that object.
  kernel::cl_String type;
  int deleted = 0;
  if (command.GetValueString("Type", type) && kernel::EqualsNoCase(type.GetBuffer() ? type.GetBuffer() : "", "DelObj") &&
      command.GetValueInt("ID", deleted) && !allowed(OwnerOf(world, deleted))) {
    return false;
  }
  return true;
}

bool cl_OrvelCommandServer::MayActFor(st_ClientInfo const& client, playcore::cl_SimCommand const& command) {
  if (!cl_CommandServer::MayActFor(client, command)) return false;
  auto* world = yarvo::DynamicCast<cl_OrvelWorld>(m_pController ? m_pController->GetWorld() : nullptr);
  // Without a game world there is nothing a dynasty owns.
  return !world || MayPlayerActFor(*world, client.m_HostID, command);
}

}  // namespace yarvo::orvelgameobjects
