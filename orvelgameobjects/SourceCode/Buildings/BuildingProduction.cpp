#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

t_ProductionInfo* cl_Building::StartOrGetProduction(int /*item*/, bool /*silent*/) { return nullptr; }

bool cl_Building::StopProduction(int /*item*/) { return false; }

void cl_Building::CheckProduction() {}

}  // namespace yarvo::orvelgameobjects
