// The labour planner's selling, carts and escorts.
#include "orvelgameobjects/AILabor.h"

namespace yarvo::orvelgameobjects {

void cl_AILabor::SetCartStatus(cl_Cart*, en_CartStatus) {}
cl_AILabor::en_CartStatus cl_AILabor::GetCartStatus(cl_Cart*) { return CS_NONE; }
bool cl_AILabor::CheckCartOwner(cl_Cart*, cl_Building*) { return false; }
bool cl_AILabor::MoveCart(cl_Cart*, cl_Building*, cl_Building*, en_MoveReason) { return false; }
void cl_AILabor::ProcessCarts(cl_Building*, t_AIItemInfo&) {}
bool cl_AILabor::ProcessCartStatus(cl_Cart*, cl_Building*) { return false; }
void cl_AILabor::CartActionHome(cl_Building*) {}
void cl_AILabor::CartActionMarket(cl_Building*, t_AIItemInfo&) {}
void cl_AILabor::ProcessCartMovement(cl_Building*, t_AIItemInfo&) {}
bool cl_AILabor::CartMoveToMarket(cl_Cart*, cl_Building*, int, int) { return false; }
int cl_AILabor::CreateSellList(cl_Building*, t_AIItemInfo&) { return 0; }
bool cl_AILabor::_CreateSellList(cl_Building*, cl_OrvelObject*, cl_Settlement*, float, t_AIItemInfo*, float& profit) {
  profit = 0.0f;
  return false;
}
cl_Settlement* cl_AILabor::FindSellCity(cl_Building*, cl_OrvelObject*, float, float& profit) {
  profit = 0.0f;
  return nullptr;
}
float cl_AILabor::GetSellFactor(t_AISettings const& settings) {
  if (settings[AIS_ENABLE] == 0 || settings[AIS_BUYSELL] == 0) return 1.0f;
  switch (settings[AIS_BUYSELL_PRICELEVEL]) {
    case 0: return 0.5f;
    case 1: return 0.75f;
    case 2: return 1.0f;
    case 3: return 1.25f;
    case 4: return 1.5f;
    default: return 0.0f;
  }
}
void cl_AILabor::FillCart(cl_Cart*, cl_Building*, int&, t_AIItemInfo&) {}
bool cl_AILabor::CartSellGoods(cl_Building*, cl_Cart*) { return false; }
bool cl_AILabor::SellGoodsForcebly(cl_Building*) { return true; }
bool cl_AILabor::NeedMoreInventorySpace(cl_Building*) { return true; }
bool cl_AILabor::GetRidOfThis(cl_Building*, int, int) { return false; }
void cl_AILabor::CheckTransportCapacity(cl_Building*, t_AISettings const&) {}
float cl_AILabor::GetMovingTime(cl_Building*, cl_Cart*, playcore::cl_SimObject*) { return 8.0f; }
void cl_AILabor::InsertCartSampleValue(cl_Building*, int, float) {}
cl_Cart* cl_AILabor::GetFreeCart(cl_Building*, cl_Building*) { return nullptr; }
int cl_AILabor::WantedEscorts(float loadValue) {
  return loadValue > 1000.0f ? 3 : loadValue > 500.0f ? 2 : loadValue > 100.0f ? 1 : 0;
}
bool cl_AILabor::DispatchCart(cl_Cart*, cl_Building*, cl_Building*) { return false; }
void cl_AILabor::EscortRule(cl_Cart*, cl_Building*) {}
void cl_AILabor::CollectControlledCarts(cl_Building*, bool) {}

}  // namespace yarvo::orvelgameobjects
