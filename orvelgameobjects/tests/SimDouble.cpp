/*
 * Gives cl_SimDouble its runtime class record, with cl_Sim as parent.
 */
#include "SimDouble.h"

namespace simdouble {

YARVO_IMPLEMENT_CLASS(cl_SimDouble, yarvo::orvelgameobjects::cl_Sim, 0)

}  // namespace simdouble
