// The registry of game objects (least form the game objects need; the world root completes it).
#include <algorithm>

#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

bool cl_OrvelWorld::s_bPlayerHasTotalControl = false;
float cl_OrvelWorld::s_fObjectsHaveXHitpoints = -1.0f;

void cl_OrvelWorld::Attach(cl_OrvelObject* object) {
  if (object) m_OrvelObjects[*object->GetCreateStruct()].push_back(object);
}

bool cl_OrvelWorld::Detach(cl_OrvelObject* object) {
  if (!object) return false;
  auto const found = m_OrvelObjects.find(*object->GetCreateStruct());
  if (found == m_OrvelObjects.end()) return false;
  auto const at = std::find(found->second.begin(), found->second.end(), object);
  if (at == found->second.end()) return false;
  found->second.erase(at);
  return true;
}

}  // namespace yarvo::orvelgameobjects
