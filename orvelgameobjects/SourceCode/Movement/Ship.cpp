#include "orvelgameobjects/Ship.h"

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/TradeCommands.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Ship, cl_OrvelObject, 0)

cl_Ship::cl_Ship() = default;
cl_Ship::~cl_Ship() = default;

bool cl_Ship::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  bool const result = cl_OrvelObject::Init(world, properties);
  if (result && !GetInventory(INVENTORY_STD)) AddInventory(new cl_Inventory(), INVENTORY_STD);
  return result;
}

cl_OrvelObject* cl_Ship::WhoMustPayForMe() { return GetDynasty(); }

bool cl_Ship::ProcessCommand(playcore::cl_SimCommand& command) {
  if (auto* upgrade = yarvo::DynamicCast<cl_SetImpactCommand>(&command)) {
    ApplyShipUpgrade(*this, *upgrade);
    return true;
  }
  return cl_OrvelObject::ProcessCommand(command);
}

}  // namespace yarvo::orvelgameobjects
