// The building's carts and ships: buying, selling, counting, and which types it may buy.
#include <vector>

#include "BuildingShared.h"
#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"
#include "orvelgameobjects/BuildingInfo.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/GLImpactHolder.h"
#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Ship.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

namespace {

// A ship of a warehouse or pirates' nest whose owner commands sails faster: impact 283.
constexpr uint32_t kImpactShipSpeed = 283;
constexpr float kCommandedShipSpeed = 2.25f;
constexpr char kCommandStructure[] = "CommandStructure";
// A fishing hut may keep as many boats as its impact 352 says.
constexpr uint32_t kImpactFishingBoats = 352;
constexpr int kPiratesShips = 1;
constexpr int kWarehouseShips = 2;

bool IsShipObject(cl_Root* object) { return yarvo::DynamicCast<cl_Ship>(object) != nullptr; }

// The people node's carts in link order.
std::vector<cl_Cart*> CartsOf(kernel::cl_CoreNode const* people) {
  // Links that are no carts are skipped, and a missing people node gives an empty list. An index
  // into the result therefore counts carts and ships only: with the links sim, cart, sim, ship,
  // index 1 is the ship.
  std::vector<cl_Cart*> carts;
  for (int i = 0; people && i < people->GetLinkCnt(); ++i) {
    if (auto* cart = yarvo::DynamicCast<cl_Cart>(static_cast<cl_Root*>(people->GetLinkAt(i))))
      carts.push_back(cart);
  }
  return carts;
}

}  // namespace

// The checks come first, then the payment, then the making of the cart, so a refusal before
// SpendMoney costs nothing. The result is null whenever a step refuses. With pay false no money
// moves in either direction.
cl_Cart* cl_Building::BuyCart(int cartType, bool pay) {
  // The type comes from a command: nothing is priced or paid for one outside the table.
  if (cartType < EN_CT_SMALL || cartType > cl_Cart::kLastCartType) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@building cl_Building::BuyCart: %s refuses cart type %d", GetName(true), cartType);
    return nullptr;
  }
  bool const ship = cl_Cart::IsShip(cartType);
  int const price = cl_Cart::GetPriceBuy(cartType);
  bool const mayHaveCarts =
      GetClass() == EN_BUILDINGCLASS_WORKSHOP || GetType() == EN_BUILDINGTYPE_RESIDENCE || ship;
  // Every peer decides alike: the session's value, not a peer's own setting.
  if (!mayHaveCarts && (!m_pWorld || m_pWorld->GetSessionInt("GAME", "AlwaysSpawnCarts", 0) == 0))
    return nullptr;
  // A workshop, a residence or an order for a ship gets past the test above without a world. The
  // world makes the object, so its absence has to be noticed before money is spent.
  if (!m_pWorld) return nullptr;
  if (pay && !SpendMoney(static_cast<float>(price), "CartBought", false)) return nullptr;
  // A ship needs its own class, because GetCartCount tells ships from carts by the object's class
  // and not by the type number.
  cl_SmartPointer<cl_Cart> cart = yarvo::DynamicCast<cl_Cart>(
      static_cast<cl_Root*>(m_pWorld->CreateNewObject(ship ? "cl_Ship" : "cl_Cart", nullptr)));
  // The object can exist although InitByType failed. It is then ended and removed before the price
  // goes back; a null cart skips only that part.
  if (!cart || !cart->InitByType(static_cast<en_CartType>(cartType))) {
    if (cart) {
      cart->InternalDie();
      cart->InternalRemove();
    }
    // Nothing was made: the price goes back.
    if (pay) CreditMoney(static_cast<float>(price), "CartBought");
    return nullptr;
  }
  int const type = GetType();
  cl_Sim* owner = GetOwnerSim();
  if (ship && (type == EN_BUILDINGTYPE_WAREHOUSE || type == EN_BUILDINGTYPE_PIRATESNEST) && owner) {
    // A negative ID has to be caught before the cast to uint32_t, which would turn -1 into a huge
    // impact number.
    int const command = playcore::lookup::impact::Name2ID(kCommandStructure);
    if (command >= 0 && SimObject(owner)->GetImpact(static_cast<uint32_t>(command)) > 0.0f) {
      cl_GImpact speed(kImpactShipSpeed, kCommandedShipSpeed, cl_GImpact::EN_TIME_LASTING, -1.0f);
      // Bound to the owner: it goes when the owner's dependent impacts are removed.
      speed.SetSource(SimObject(owner)->GetID());
      cart->GetImpactHolder().AddImpact(speed);
    }
  }
  cart->SetHome(this);
  cart->SetSettlement(GetSettlement());
  cart->SetDynasty(GetDynasty());
  // Without a terrain the cart still gets its home, settlement, dynasty and driver, but no area
  // and no position.
  if (playcore::cl_SimObject* terrain = m_pWorld->GetTerrain()) {
    cart->SetMoveArea(terrain, true);
    cart->SetAssignedArea(terrain);
    cart->SetPosition(GetMoveToVector(cart, -1.0f, -1.0f));
  }
  cart->CreateDriver(GetDynasty());
  UpdateWorkerImpacts(cart);
  cart->SetState(STATE_BUILDING, true);
  return cart;
}

// Takes a cart away from the building. With sell true the dynasty is credited with the sale price
// first; with sell false the cart goes without payment.
bool cl_Building::SellCart(cl_Cart* cart, bool sell) {
  if (!cart) return false;
  // This reference keeps the cart alive until the return, as it is still used after its link in
  // the people node is cleared.
  cl_SmartPointer<cl_Cart> keep = cart;
  // An owner ID of -1 means there is no owner whose impacts could be bound to the cart. The ship
  // speed added in BuyCart is one of the impacts that go here.
  if (m_iOwnerSimID != -1) cart->GetImpactHolder().RemoveAllObjectDependendImpacts(m_iOwnerSimID);
  cart->GetImpactHolder().RemoveAllObjectDependendImpacts(GetID());
  m_OpenCount = -1;
  // Only a cart whose home is this building is paid for and removed.
  if (cart->GetHomeId() != GetID()) return false;
  if (sell) {
    cl_Dynasty* dynasty = GetDynasty();
    if (!dynasty) return false;
    int const price = cart->GetPriceSell();
    if (price != 0) DynastyObject(dynasty)->CreditMoney(static_cast<float>(price), "CartSold");
  }
  kernel::cl_CoreNode* people = GetPeopleNode();
  if (!people) return false;
  for (int i = 0; i < people->GetLinkCnt(); ++i) {
    if (static_cast<cl_Root*>(people->GetLinkAt(i)) != cart) continue;
    cart->RemoveEscort();
    people->SetLinkAt(i, nullptr);
    cart->InternalDie();
    cart->InternalRemove();
    // The loop ends with the cart that was found, so it doesn't walk on over links that the
    // removal may have changed.
    break;
  }
  return true;
}

// Ships are carts too, so VT_ALL counts both, while VT_CART leaves the ships out. Another
// vehicleType matches nothing and gives 0.
int cl_Building::GetCartCount(int vehicleType) const {
  int count = 0;
  for (cl_Cart* cart : CartsOf(GetPeopleNode())) {
    bool const ship = IsShipObject(cart);
    if (vehicleType == VT_ALL || (vehicleType == VT_SHIP && ship) ||
        (vehicleType == VT_CART && !ship))
      ++count;
  }
  return count;
}

// The index runs over carts and ships together, in link order. A negative index or one past the
// end gives null.
cl_Cart* cl_Building::GetCart(int index) const {
  std::vector<cl_Cart*> const carts = CartsOf(GetPeopleNode());
  return index >= 0 && index < static_cast<int>(carts.size()) ? carts[static_cast<size_t>(index)]
                                                              : nullptr;
}

// The list says what may be bought now, the return value how many vehicles of the kind the
// building may keep. A full building thus returns its limit with an empty list. Under total
// control the result is -1 and nothing is counted.
int cl_Building::GetAvaiableCartTypes(int vehicleType, std::vector<int>& out) const {
  out.clear();
  int const type = GetType();
  if (vehicleType == VT_SHIP) {
    if (cl_OrvelWorld::s_bPlayerHasTotalControl) {
      out = {EN_CT_MERCHANTMAN_SMALL, EN_CT_MERCHANTMAN_BIG, EN_CT_WARSHIP, EN_CT_CORSAIR};
      return -1;
    }
    int const ships = GetCartCount(VT_SHIP);
    switch (type) {
      case EN_BUILDINGTYPE_FISHINGHUT: {
        // The impact's fraction is cut off by the cast: 2.9 allows two boats, and the list is
        // empty once two are there.
        int const limit = static_cast<int>(GetImpact(kImpactFishingBoats));
        if (ships < limit) out = {EN_CT_FISHERBOOT};
        return limit;
      }
      case EN_BUILDINGTYPE_PIRATESNEST:
        if (ships == 0) out = {EN_CT_CORSAIR};
        return kPiratesShips;
      case EN_BUILDINGTYPE_WAREHOUSE:
        if (ships < kWarehouseShips)
          out = {EN_CT_MERCHANTMAN_SMALL, EN_CT_MERCHANTMAN_BIG, EN_CT_WARSHIP};
        return kWarehouseShips;
      default:
        return 0;
    }
  }
  if (vehicleType != VT_CART) return 0;
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) {
    out = {EN_CT_SMALL, EN_CT_MIDDLE, EN_CT_OX, EN_CT_HORSE};
    return -1;
  }
  int const level = GetLevel();
  // Level 1 allows 3 carts and level 2 allows 4. Ships don't use up these places, since only
  // VT_CART is counted.
  int const limit = level + 2;
  if (GetCartCount(VT_CART) >= limit) return limit;
  if (type == EN_BUILDINGTYPE_WAREHOUSE) {
    out = {EN_CT_OX, EN_CT_HORSE};
    return limit;
  }
  out = {EN_CT_SMALL, EN_CT_MIDDLE};
  // Missing info is treated like a building without further levels, so the pointer is tested
  // before levelUps is read.
  t_BuildingInfo const* info = GetInfo();
  // The big wagons come with the second level, or at once where no level follows.
  if (level >= 2 || !info || info->levelUps.empty()) {
    out.push_back(EN_CT_OX);
    out.push_back(EN_CT_HORSE);
  }
  return limit;
}

}  // namespace yarvo::orvelgameobjects
