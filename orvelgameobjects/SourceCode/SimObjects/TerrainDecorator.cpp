#include "orvelgameobjects/TerrainDecorator.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(cl_TerrainDecorator, kernel::cl_CoreNode, 2)

}  // namespace yarvo::orvelgameobjects
