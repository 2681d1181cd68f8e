/*
 * Answers the building table step with success, without reading anything.
 */
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

bool cl_OrvelWorld::LoadBuildingTables() { return true; }

}  // namespace yarvo::orvelgameobjects
