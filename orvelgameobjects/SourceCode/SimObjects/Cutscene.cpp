#include "orvelgameobjects/Cutscene.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Cutscene, cl_OrvelObject, 7)

cl_Cutscene::cl_Cutscene() = default;
cl_Cutscene::~cl_Cutscene() = default;

bool cl_Cutscene::CallScheduled(kernel::cl_String const& /*name*/) { return false; }

}  // namespace yarvo::orvelgameobjects
