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

class cl_Cutscene;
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
  virtual void EnterBuilding(cl_OrvelObject* building, playcore::cl_SimObject* room);
  // The camera returns to the terrain.
  virtual void EnterTerrain();
  // The identifier of what the camera shows: the room, else the world's terrain; -1 for neither.
  virtual int GetCurrentAreaID();
  // The cutscene being shown; null when none is.
  virtual kernel::cl_CoreNode* GetCutscene() { return nullptr; }
  // Shows the cutscene through its cutscene camera; false while the cutscene has none (cutscene
  // cameras come with the camera modes).
  virtual bool EnterCutscene(cl_Cutscene* cutscene);
  // Outdoors: the camera looks at `position`; a zoom or rotation of -1.0 keeps the current one.
  virtual void SetTerrainCamera(services::cl_Vector3 const& position, float zoom, float rotation);

 private:
  cl_WeakPointer<playcore::cl_SimObject> m_Room;
};

}  // namespace yarvo::orvelgameobjects
