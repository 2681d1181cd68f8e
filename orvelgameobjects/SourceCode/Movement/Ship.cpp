#include "orvelgameobjects/Ship.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/TradeCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Ship, cl_Cart, 0)

cl_Ship::cl_Ship() { SetCartType(EN_CT_MERCHANTMAN_SMALL); }
cl_Ship::~cl_Ship() = default;

bool cl_Ship::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  bool const result = cl_Cart::Init(world, properties);
  if (result && !GetInventory(INVENTORY_STD)) AddInventory(new cl_Inventory(), INVENTORY_STD);
  return result;
}

bool cl_Ship::InitByType(en_CartType type) {
  if (!GetInventory(INVENTORY_STD) || !IsShip(type)) return false;
  SetCartType(type);
  return true;
}

cl_OrvelObject* cl_Ship::WhoMustPayForMe() { return GetDynasty(); }

bool cl_Ship::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* upgrade = yarvo::DynamicCast<cl_SetImpactCommand>(&command)) {
    ApplyShipUpgrade(*this, *upgrade);
    return true;
  }
  return cl_Cart::ProcessCommand(command);
}

}  // namespace yarvo::orvelgameobjects
