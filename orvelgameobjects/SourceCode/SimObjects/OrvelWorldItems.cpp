/*
 * Runs the building table step before any product information is handled.
 */
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

void cl_OrvelWorld::FillProductInfo() {
  if (!LoadBuildingTables()) return;
}

}  // namespace yarvo::orvelgameobjects
