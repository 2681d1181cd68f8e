// A sim: a person of the world, the dynasties' members, workers and office holders.
// Holds only what the settlements, dynasties and markets ask of it so far; it grows in place.
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace yarvo::orvelgameobjects {

class cl_Sim : public cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  cl_Sim();
  ~cl_Sim() override;
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // ---- what settlements ask (offices) ----

  // ---- what dynasties ask (members, family, employees, titles) ----
  // A member or relative of a dynasty.
  bool IsDynastySim() const { return m_bDynastySim; }
  void MakeDynastySim(bool dynastySim) { m_bDynastySim = dynastySim; }

  // ---- what markets ask ----

 private:
  // ---- what dynasties ask ----
  bool m_bDynastySim = false;
};

}  // namespace yarvo::orvelgameobjects
