#include "orvelgameobjects/Dynasty.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Dynasty, cl_OrvelObject, 21)

cl_Dynasty::cl_Dynasty() = default;
cl_Dynasty::~cl_Dynasty() = default;

}  // namespace yarvo::orvelgameobjects
