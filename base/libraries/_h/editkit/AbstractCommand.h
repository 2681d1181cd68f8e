// The base of every editor command. The editor program supplies the concrete classes and
// registers them by name; the undo history owns a command once it has done it.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::kernel {
class cl_PropertyHolder;
}

namespace yarvo::editkit {

class cl_Tool;

class i_AbstractCommand : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  // Reads the arguments: numbered properties in the script's order, and "Context".
  virtual void Set(cl_Tool& tool, kernel::cl_PropertyHolder& arguments);
  // Performs the command; also redoes it.
  virtual void Do() = 0;
  virtual void Undo() = 0;
};

}  // namespace yarvo::editkit
