// A sim that tells the tests when it goes: registered as a subclass of "cl_Sim", so every test by
// that class name counts it.
#pragma once

#include "orvelgameobjects/Sim.h"

namespace simdouble {

class cl_SimDouble : public yarvo::orvelgameobjects::cl_Sim {
  YARVO_DECLARE_CLASS()

 public:
  ~cl_SimDouble() override {
    if (ms_OnRelease) ms_OnRelease(GetID());
  }
  char const* NameOfClass() const override { return "cl_SimDouble"; }
  char const* NameOfBaseClass() const override { return "cl_Sim"; }

  // Told with the identifier of every sim that goes.
  static inline void (*ms_OnRelease)(int id) = nullptr;
};

using cl_Sim = cl_SimDouble;

}  // namespace simdouble
