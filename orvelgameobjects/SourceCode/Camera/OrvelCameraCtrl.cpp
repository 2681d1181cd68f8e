#include "orvelgameobjects/OrvelCameraCtrl.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OrvelCameraCtrl, playcore::cl_CameraCtrl, 0)

}  // namespace yarvo::orvelgameobjects
