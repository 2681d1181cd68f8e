// A cart: a vehicle of a dynasty that carries goods between buildings and markets. Holds only what
// the dynasties and markets ask of it so far (its type, sell price and money); it grows in place
// with the vehicles.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Sim;

class cl_Cart : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Cart();
  ~cl_Cart() override;
  char const* NameOfClass() const override { return "cl_Cart"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  int GetCartType() const { return m_iCartType; }
  void SetCartType(int type) { m_iCartType = type; }
  // What the cart fetches when sold: (type + 1) x 250 x relative hit points x 0.75, cut toward
  // zero.
  int GetPriceSell() const;
  // A cart pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // The character who drives it: the first link of its child node "Sims", null without one.
  cl_Sim* GetOperator();

 private:
  int32_t m_iCartType = 0;
};

}  // namespace yarvo::orvelgameobjects
