#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Building, cl_OrvelObject, 0)

cl_Building::cl_Building() = default;
cl_Building::~cl_Building() = default;

}  // namespace yarvo::orvelgameobjects
