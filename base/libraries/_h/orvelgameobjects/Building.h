// A building: a house, workshop, shop or public building of a town, with its owner and workers.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Building : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Building();
  ~cl_Building() override;
  char const* NameOfClass() const override { return "cl_Building"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- what settlements ask (record, level, owner, sellers) ----

  // ---- what dynasties ask (owner, workers, taxes) ----
  // A building pays and earns through its dynasty.
  cl_OrvelObject* WhoMustPayForMe() override;
  // The wages the building owes for the current hour.
  virtual float CalcWages() { return 0.0f; }

  // ---- what markets ask (stands) ----
};

}  // namespace yarvo::orvelgameobjects
