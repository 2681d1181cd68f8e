// A sim's character model: the animated figure that stands for the sim in a scene. So far only
// what the world asks when the outdoor scene comes back into view; the appearance models
// complete it in place.
#pragma once

#include "kernel/RootRef.h"

namespace yarvo::orvelgameobjects {

class cl_CharacterModel : public cl_RootRef {
 public:
  cl_CharacterModel() = default;
  ~cl_CharacterModel() override = default;
  char const* NameOfClass() const override { return "cl_CharacterModel"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Brings the model's render data up to `timeIndex`, blending over `length` seconds.
  virtual void SetupRenderData(float /*timeIndex*/, float /*length*/) {}
};

}  // namespace yarvo::orvelgameobjects
