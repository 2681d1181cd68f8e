/*
 * Supplies the class data of cl_Court, a cl_OrvelObject with default construction.
 */
#include "orvelgameobjects/Court.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Court, cl_OrvelObject, 0)

cl_Court::cl_Court() = default;
cl_Court::~cl_Court() = default;

}  // namespace yarvo::orvelgameobjects
