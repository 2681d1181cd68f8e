#include "orvelgameobjects/CutsceneCamera.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CutsceneCamera, kernel::cl_CoreNode, 2)

}  // namespace yarvo::orvelgameobjects
