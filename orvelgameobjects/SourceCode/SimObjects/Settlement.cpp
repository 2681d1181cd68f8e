#include "orvelgameobjects/Settlement.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Settlement, cl_OrvelObject, 9)

cl_Settlement::cl_Settlement() = default;
cl_Settlement::~cl_Settlement() = default;

}  // namespace yarvo::orvelgameobjects
