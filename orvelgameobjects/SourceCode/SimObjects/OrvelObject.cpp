/*
 * Registers cl_OrvelObject with the class system as a cl_MeasureSimObject and defines its
 * defaulted constructor and destructor.
 */
#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelObject, playcore::cl_MeasureSimObject, 24)

cl_OrvelObject::cl_OrvelObject() = default;
cl_OrvelObject::~cl_OrvelObject() = default;

}  // namespace yarvo::orvelgameobjects
