#include "orvelgameobjects/AISquad.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_AISquad, playcore::cl_MeasureSimObject, 0)

}  // namespace yarvo::orvelgameobjects
