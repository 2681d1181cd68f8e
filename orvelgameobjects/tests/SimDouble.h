// The sims of a later part of the game, as the tests of this library need them: one game-object
// class registered under the name "cl_Sim" for the whole test program (a second class of that name
// would hide the first from the look-ups by name).
#pragma once

#include "orvelgameobjects/OrvelObject.h"

namespace simdouble {

class cl_Sim : public yarvo::orvelgameobjects::cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  ~cl_Sim() override {
    if (ms_OnRelease) ms_OnRelease(GetID());
  }
  char const* NameOfClass() const override { return "cl_Sim"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  // Told with the identifier of every sim that goes.
  static inline void (*ms_OnRelease)(int id) = nullptr;
};

}  // namespace simdouble
