#include "orvelgameobjects/Building.h"

#include "orvelgameobjects/Dynasty.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Building, cl_OrvelObject, 0)

cl_Building::cl_Building() = default;
cl_Building::~cl_Building() = default;

cl_OrvelObject* cl_Building::WhoMustPayForMe() { return GetDynasty(); }

}  // namespace yarvo::orvelgameobjects
