// The labour planner's hourly pass: new workshops, workers, repairs, upgrades and level-ups.
#include "orvelgameobjects/AILabor.h"

namespace yarvo::orvelgameobjects {

void cl_AILabor::PingHour() {}
bool cl_AILabor::ProcessNewBuilding(cl_Dynasty*) { return false; }
cl_Building* cl_AILabor::FindNewBuilding(cl_Dynasty*, en_BuyMode) { return nullptr; }
int cl_AILabor::GetBuildingValue(cl_Dynasty*, cl_Settlement*, int) { return 0; }
int cl_AILabor::Fill(cl_Building*, cl_Settlement*) { return -1; }
bool cl_AILabor::FireWorker(cl_Building*) { return false; }
void cl_AILabor::ProcessWorker(cl_Building*, t_AISettings const&) {}
void cl_AILabor::CheckForWorkers(cl_Building*, t_AISettings const&) {}
bool cl_AILabor::GetProfessionAndCount(cl_Building*, int& profession, int& count) {
  profession = 0;
  count = 0;
  return true;
}
void cl_AILabor::CheckForUpgrades(cl_Building*, t_AISettings const&) {}
cl_Building::st_UpgradeInfo const* cl_AILabor::FindUpgrade(cl_Building*, float&, int& count) {
  count = 0;
  return nullptr;
}
float cl_AILabor::RateUpgrade(cl_Dynasty*, cl_Building*, unsigned) { return 0.5f; }
bool cl_AILabor::ProcessRepair(cl_Building*, t_AISettings const&, float&) { return false; }
bool cl_AILabor::CheckLevelUp(cl_Building*, float) { return false; }
void cl_AILabor::UpdatePriceIndex(cl_Building*) {}
int cl_AILabor::GetPriceSell(int, int) { return -1; }
int cl_AILabor::GetTrend(std::vector<float> const&) { return 0; }
bool cl_AILabor::IsDriverPaused() const { return false; }

}  // namespace yarvo::orvelgameobjects
