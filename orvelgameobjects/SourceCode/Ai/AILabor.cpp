#include "orvelgameobjects/AILabor.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_AILabor, playcore::cl_SimObject, 0)

}  // namespace yarvo::orvelgameobjects
