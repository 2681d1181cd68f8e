// A ship: a vessel of a dynasty that trades over water. Holds only what trade asks of it so far
// (its hold, its money through its dynasty; markets book its trade under the sea categories); it
// grows in place with the vehicles.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Ship : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Ship();
  ~cl_Ship() override;
  char const* NameOfClass() const override { return "cl_Ship"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // The hold: the standard inventory.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // A ship pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // The ship's type among the cart types (4 to 8; 7 a warship, 8 a corsair); a new ship is a small
  // merchantman (5).
  int GetCartType() const { return m_iCartType; }
  void SetCartType(int type) { m_iCartType = type; }
  // An upgrade (a set-impact command) is paid and then applied; handled either way. Other
  // commands as for every game object.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

 private:
  int32_t m_iCartType = 5;
};

}  // namespace yarvo::orvelgameobjects
