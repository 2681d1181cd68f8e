#include "orvelgameobjects/Inventory.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Inventory, kernel::cl_CoreNode, 7)

cl_Inventory::cl_Inventory() = default;
cl_Inventory::~cl_Inventory() = default;

}  // namespace yarvo::orvelgameobjects
