#include "editkit/ToolResourceMgr.h"

namespace yarvo::editkit {

YARVO_IMPLEMENT_CLASS(cl_ToolResourceMgr, kernel::cl_CoreNode, 0)

}  // namespace yarvo::editkit
