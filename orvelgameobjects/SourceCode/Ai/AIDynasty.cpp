#include "orvelgameobjects/AIDynasty.h"

#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

namespace {
constexpr float kBoughtBudget = 1000.0f;
}  // namespace

void cl_AIDynasty::NotifyBuildingBought(cl_Building* building) {
  if (building) building->SetBudget(kBoughtBudget, false);
}

void cl_AIDynasty::NotifyBuildingSold(cl_Building* building) {
  if (building) building->SetBudget(-1.0f, true);
}

}  // namespace yarvo::orvelgameobjects
