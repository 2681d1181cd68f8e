#include "orvelgameobjects/Cart.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyStatistics.h"
#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Cart, cl_OrvelObject, 0)

cl_Cart::cl_Cart() = default;
cl_Cart::~cl_Cart() = default;

int cl_Cart::GetPriceSell() const {
  return MoneyToInt(static_cast<float>(m_iCartType + 1) * 250.0f * GetHPRelative() * 0.75f);
}

cl_OrvelObject* cl_Cart::WhoMustPayForMe() { return GetDynasty(); }

cl_Sim* cl_Cart::GetOperator() {
  // Asking makes no node: a check must not change what the cart saves.
  kernel::cl_CoreNode* sims = FindChild("Sims");
  return sims && sims->GetLinkCnt() > 0 ? yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(0)) : nullptr;
}

}  // namespace yarvo::orvelgameobjects
