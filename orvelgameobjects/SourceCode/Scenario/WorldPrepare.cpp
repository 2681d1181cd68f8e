#include "orvelgameobjects/WorldPrepare.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_WorldPrepare, cl_Root, 0)

}  // namespace yarvo::orvelgameobjects
