// The game's camera controller, attached to the game as the module "CameraCtrl": the player's
// view of the world, outdoors on the terrain or inside a building's room. So far it keeps only
// which room it shows, which the world's messages and the objects' sounds ask for; the camera
// modes, transitions and cutscenes complete it.
#pragma once

#include "kernel/WeakPointer.h"
#include "playcore/CameraCtrl.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

class cl_OrvelCameraCtrl : public playcore::cl_CameraCtrl {
  YARVO_DECLARE_CLASS()

 public:
  cl_OrvelCameraCtrl() = default;
  ~cl_OrvelCameraCtrl() override = default;
  char const* NameOfClass() const override { return "cl_OrvelCameraCtrl"; }
  char const* NameOfBaseClass() const override { return "cl_CameraCtrl"; }

  // The room the camera shows; null outdoors.
  playcore::cl_SimObject* GetRoom() const { return m_Room.Get(); }
  // The camera goes into the building and shows the room.
  void EnterBuilding(cl_OrvelObject* building, playcore::cl_SimObject* room);
  // The camera returns to the terrain.
  void EnterTerrain();

 private:
  cl_WeakPointer<playcore::cl_SimObject> m_Room;
};

}  // namespace yarvo::orvelgameobjects
