// A room of a building: a game object under the building's "Rooms". So far the switch of its
// path data's detail that the building's room-view orders turn; the rooms complete it in place.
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

 private:
  bool m_bPhysicViewed = false;
};

}  // namespace yarvo::orvelgameobjects
