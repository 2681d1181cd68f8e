/*
 * Tells which dynasty a command's sender plays and who owns an object. A player ID is taken only
 * if it names a dynasty; OwnerOf gives a dynasty its own ID and anything that is no game object
 * -1.
 */
#include "orvelgameobjects/CommandSender.h"

#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

cl_CommandSender::cl_CommandSender(cl_OrvelWorld& world, int playerID) : m_World(world) {
  if (AsDynasty(world.GetObjectByID(playerID))) m_DynastyID = playerID;
}

playcore::cl_SimObject* cl_CommandSender::GetObject(int id) const {
  return m_World.GetObjectByID(id);
}

int cl_CommandSender::OwnerOf(int id) const {
  playcore::cl_SimObject* object = m_World.GetObjectByID(id);
  if (AsDynasty(object)) return id;
  if (auto* owned = yarvo::DynamicCast<cl_OrvelObject>(object)) return owned->GetDynastyId();
  return -1;
}

}  // namespace yarvo::orvelgameobjects
