#include "orvelgameobjects/SimCourting.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimCourting, cl_CoreNode, 0)

}  // namespace yarvo::orvelgameobjects
