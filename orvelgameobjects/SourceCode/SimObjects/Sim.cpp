#include "orvelgameobjects/Sim.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Sim, cl_OrvelObject, 0)

cl_Sim::cl_Sim() = default;
cl_Sim::~cl_Sim() = default;

}  // namespace yarvo::orvelgameobjects
