// The script animation a measure's script drives (models attached to aliased objects, motions,
// particle effects). Only what the script run context needs is here so far: the context ends the
// animation it held before it takes another.
#pragma once

#include "playcore/SimObject.h"

namespace yarvo::playcore {

class cl_Animation : public cl_SimObject {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_Animation"; }
  char const* NameOfBaseClass() const override { return "cl_SimObject"; }

  // Ends what the animation started; true.
  virtual bool Deinit() { return true; }
};

}  // namespace yarvo::playcore
