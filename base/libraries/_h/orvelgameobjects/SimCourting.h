// A courtship in progress: held (counted) by the courting sim. So far only the object that the
// sim's record links; the courting rules complete it in place.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_SimCourting : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimCourting"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }
};

}  // namespace yarvo::orvelgameobjects
