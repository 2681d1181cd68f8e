#include "orvelgameobjects/BuildingCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BuildingCommand, playcore::cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_BuildBuildingCommand, playcore::cl_SimCommand, 0)

}  // namespace yarvo::orvelgameobjects
