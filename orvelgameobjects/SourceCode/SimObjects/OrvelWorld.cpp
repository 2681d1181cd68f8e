#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelWorld, playcore::cl_SimWorld, 42)

cl_OrvelWorld::cl_OrvelWorld() = default;
// The objects leave the registry while it still exists: the framework's own exit would run
// after it is gone.
cl_OrvelWorld::~cl_OrvelWorld() {
  if (IsInitialized()) Exit();
}

}  // namespace yarvo::orvelgameobjects
