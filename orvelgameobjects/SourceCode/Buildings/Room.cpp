#include "orvelgameobjects/Room.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Room, cl_OrvelObject, 0)

}  // namespace yarvo::orvelgameobjects
