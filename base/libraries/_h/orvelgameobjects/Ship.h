// A ship: the cart of the water, a vessel of a dynasty that trades over water. Holds only what
// trade and the buildings ask of it so far (its hold, its crew's wage, its money through its
// dynasty; markets book its trade under the sea categories); it grows in place with the vehicles.
#pragma once

#include "orvelgameobjects/Cart.h"

namespace yarvo::orvelgameobjects {

class cl_Ship : public cl_Cart {
  YARVO_DECLARE_CLASS()

 public:
  cl_Ship();
  ~cl_Ship() override;
  char const* NameOfClass() const override { return "cl_Ship"; }
  char const* NameOfBaseClass() const override { return "cl_Cart"; }

  // A man's daily wage.
  static int GetWagePerMan() { return 50; }
  // The hold: the standard inventory.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // Types 4 to 8 (7 a warship, 8 a corsair); false for any other or without a hold. A new ship
  // is a small merchantman (5).
  bool InitByType(en_CartType type) override;
  // A ship pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // An upgrade (a set-impact command) is paid and then applied; handled either way. Other
  // commands as for every game object.
  bool ProcessCommand(playcore::cl_SimCommand& command) override;

  // The player's fire order: while it stands, the ship counts as positioned to strike whatever
  // its heading. An ordered salvo sets it; StopFightPlayerControlled clears it.
  bool GetFightPlayerControlled() const { return m_bFightPlayerControlled; }
  void SetFightPlayerControlled() { m_bFightPlayerControlled = true; }
  void StopFightPlayerControlled() { m_bFightPlayerControlled = false; }

 private:
  bool m_bFightPlayerControlled = false;
};

}  // namespace yarvo::orvelgameobjects
