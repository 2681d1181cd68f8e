// The editor's resource browser ("\Tool\ResourceMgr"). For now only the node the tool hangs
// in its tree; its categories and collectors come with the resource browsing.
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::editkit {

class cl_ToolResourceMgr : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  virtual bool Init() { return true; }
};

}  // namespace yarvo::editkit
