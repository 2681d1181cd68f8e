#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelWorld, playcore::cl_SimWorld, 42)

cl_OrvelWorld::cl_OrvelWorld() = default;
cl_OrvelWorld::~cl_OrvelWorld() = default;

}  // namespace yarvo::orvelgameobjects
