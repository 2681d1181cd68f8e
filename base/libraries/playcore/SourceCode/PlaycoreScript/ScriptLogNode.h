// The node "\LogSystem" that scripts reach: its one script method writes a line of script text on
// a channel of the services log. The game registers it at start-up.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::playcore {

class cl_ScriptLogNode : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_ScriptLogNode"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }
};

}  // namespace yarvo::playcore
