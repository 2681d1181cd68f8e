// A room of a building: a game object under the building's "Rooms". So far the switch of its
// path data's detail that the building's room-view orders turn, and the room type and scene the
// building's upgrades and level-ups make it with; the rooms complete it in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Room : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Room"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // Whether the path data is at full detail: while the building's room view is open.
  bool GetPhysicViewed() const { return m_bPhysicViewed; }
  void SetPhysicViewed(bool viewed) { m_bPhysicViewed = viewed; }

  // The upgrade that added the room (0: the main room) and the scene shown inside. Kept as the
  // properties "RoomTypeID" and "SceneID", so a saved room keeps them.
  int GetRoomTypeID() const;
  void SetRoomTypeID(int id);
  int GetSceneID() const;
  void SetSceneID(int scene);
  // With an upgrade (not 0): its "indoorscene"; else the prototype's main scene.
  static unsigned int GetRoomSceneID(unsigned int proto, unsigned int upgradeID);

 private:
  bool m_bPhysicViewed = false;
};

}  // namespace yarvo::orvelgameobjects
