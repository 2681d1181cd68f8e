// The world makes a resource where a position object or a game object stands.
#include "drawcore/VectorProperty.h"
#include "orvelgameobjects/OrvelResource.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/Position.h"

namespace yarvo::orvelgameobjects {

// Makes a cl_OrvelResource where the given node stands, reading the spot from a position object or
// a game object; a node of neither kind gives null and creates nothing.
cl_OrvelResource* cl_OrvelWorld::CreateResource(kernel::cl_CoreNode* where, int proto) {
  services::cl_Vector3 position;
  if (auto* locator = yarvo::DynamicCast<playcore::cl_Position>(where)) {
    position = locator->GetPosition();
  } else if (auto* object = yarvo::DynamicCast<cl_OrvelObject>(where)) {
    position = object->GetPosition();
  } else {
    return nullptr;
  }
  // Pos and Proto travel as properties, so they are at hand while the object is created.
  kernel::cl_PropertyHolder properties;
  drawcore::cl_VectorProperty::SetValueVector(properties, "Pos", position);
  properties.SetValueInt("Proto", proto);
  return yarvo::DynamicCast<cl_OrvelResource>(
      static_cast<cl_Root*>(CreateNewObject("cl_OrvelResource", &properties)));
}

}  // namespace yarvo::orvelgameobjects
