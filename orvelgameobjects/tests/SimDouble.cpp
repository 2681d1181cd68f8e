#include "SimDouble.h"

namespace simdouble {

YARVO_IMPLEMENT_CLASS(cl_Sim, yarvo::orvelgameobjects::cl_OrvelObject, 0)

}  // namespace simdouble
