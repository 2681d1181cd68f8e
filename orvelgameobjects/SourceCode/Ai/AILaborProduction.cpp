// The labour planner's production choice, buy lists and stock keeping.
#include "orvelgameobjects/AILabor.h"

namespace yarvo::orvelgameobjects {

void cl_AILabor::CheckProduction(cl_Dynasty*) {}
void cl_AILabor::CheckProduction(cl_Building*, t_AIItemInfo&) {}
void cl_AILabor::ProcessProduction(cl_Building*, cl_Sim*) {}
bool cl_AILabor::SearchProduction(cl_Building*, cl_Sim*, int&, int&) { return false; }
bool cl_AILabor::ProductionRating(cl_Building*, int, t_ProductionList&) { return false; }
bool cl_AILabor::LayDownProduction(cl_Building*, t_ProductionSet& plans) {
  plans.clear();
  return false;
}
float cl_AILabor::GetAveragePrice(cl_Building*, cl_Settlement*, int, float&, std::vector<int32_t>&,
                                  std::vector<int32_t>&) {
  return -1.0f;
}
float cl_AILabor::GetAveragePrice(playcore::cl_SimObject*, cl_Settlement*, int, int, bool) { return -1.0f; }
float cl_AILabor::GetTotalProductionTime(int, int) { return 0.0f; }
void cl_AILabor::CheckBuyList(cl_Building*, cl_Recipe&, bool) {}
bool cl_AILabor::IsAvaiable(cl_Building*, cl_Recipe const&) { return false; }
bool cl_AILabor::CheckInventory(cl_Building*, t_AISettings const&) { return false; }
void cl_AILabor::CollectStock(cl_Building*, cl_Recipe&) {}

}  // namespace yarvo::orvelgameobjects
