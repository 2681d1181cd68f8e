#include "orvelgameobjects/Cart.h"

#include <vector>

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/DynastyStatistics.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Sim.h"
#include "services/Log.h"
#include "services/Variant.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Cart, cl_OrvelObject, 0)

namespace {

// Goods space of the land carts by type: slots and pieces per slot.
struct st_CartSpace {
  int slots;
  int capacity;
};
constexpr st_CartSpace kCartSpace[] = {{1, 20}, {2, 20}, {3, 40}, {3, 20}};

constexpr char kFormulas[] = "Library/GamePlayFormulas.lua";
// The driver: a sim of the carters' profession, without class of its own.
constexpr int kDriverProfession = 20;
constexpr int kDriverClass = 6;

}  // namespace

cl_Cart::cl_Cart() = default;
cl_Cart::~cl_Cart() = default;

int cl_Cart::GetSellPrice(int type, float relativeHP) {
  return MoneyToInt(static_cast<float>(type + 1) * 250.0f * relativeHP * 0.75f);
}

int cl_Cart::GetPriceSell() const { return GetSellPrice(m_iCartType, GetHPRelative()); }

int cl_Cart::GetBuyPrice(int type, cl_OrvelObject& runner) {
  std::vector<services::cl_Variant> const arguments = {services::cl_Variant(static_cast<int32_t>(type))};
  services::cl_Variant result;
  if (!runner.RunScriptUnscheduled(kFormulas, "CalcCartBuyPrice", &arguments, &result)) return 0;
  float price = 0.0f;
  return result.GetFloat(price) ? MoneyToInt(price) : 0;
}

bool cl_Cart::InitByType(int type) {
  cl_Inventory* goods = GetInventory(INVENTORY_STD);
  if (!goods) return false;
  if (type < EN_CT_SMALL || type > EN_CT_HORSE) {
    services::cl_LogSystem::GetInstance()->LogWarning("cl_Cart::InitByType: Unknown cart typ - switching to EN_CT_SMALL");
    type = EN_CT_SMALL;
  }
  m_iCartType = type;
  st_CartSpace const& space = kCartSpace[type];
  goods->SetMaxSlotCnt(space.slots);
  goods->SetSlotCapacity(EN_CAPACITY_COUNT, space.capacity);
  return true;
}

bool cl_Cart::CreateDriver(cl_Dynasty* dynasty) {
  cl_Sim* driver = cl_Sim::Create(GetOrvelWorld(), nullptr, -1, -1, kDriverProfession, kDriverClass);
  if (!driver) return false;
  driver->SetCartDriver(true);
  SetValueInt("AIDriver", driver->GetID());
  if (dynasty) driver->SetDynasty(dynasty);
  return true;
}

cl_OrvelObject* cl_Cart::WhoMustPayForMe() { return GetDynasty(); }

cl_Sim* cl_Cart::GetOperator() {
  // Asking makes no node: a check must not change what the cart saves.
  kernel::cl_CoreNode* sims = FindChild("Sims");
  return sims && sims->GetLinkCnt() > 0 ? yarvo::DynamicCast<cl_Sim>(sims->GetLinkAt(0)) : nullptr;
}

float cl_Cart::GetRadius() const {
  // Hand cart, barrow, ox and horse wagons; fishing boat, the two merchantmen, warship, corsair.
  static constexpr float kRadius[kLastCartType + 1] = {150.0f, 150.0f, 200.0f, 175.0f, 150.0f,
                                                       200.0f, 275.0f, 320.0f, 235.0f};
  return m_iCartType >= 0 && m_iCartType <= kLastCartType ? kRadius[m_iCartType] : kRadius[EN_CT_SMALL];
}

}  // namespace yarvo::orvelgameobjects
