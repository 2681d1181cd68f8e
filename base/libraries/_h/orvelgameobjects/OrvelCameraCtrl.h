// The game's camera controller, the game module "CameraCtrl" of "\Application\Game": the
// framework's camera controller that also knows where the camera looks in the game world. So far
// it holds what the game objects ask of it; its camera modes come with the game camera.
#pragma once

#include "playcore/CameraCtrl.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelCameraCtrl : public playcore::cl_CameraCtrl {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_OrvelCameraCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_CameraCtrl"; }

  // The room the camera shows; null outdoors.
  virtual playcore::cl_SimObject* GetRoom() { return nullptr; }
};

}  // namespace yarvo::orvelgameobjects
