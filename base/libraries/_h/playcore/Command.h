// The base of every command of the system: a property holder that modules, the game and the
// simulation dispatchers pass on. Concrete commands add their members.
#pragma once

#include "kernel/PropertyHolder.h"

namespace yarvo::playcore {

class cl_Command : public kernel::cl_PropertyHolder {
  YARVO_DECLARE_CLASS()

 public:
  cl_Command() = default;
  char const* NameOfClass() const override { return "cl_Command"; }
  char const* NameOfBaseClass() const override { return "cl_PropertyHolder"; }
};

}  // namespace yarvo::playcore
