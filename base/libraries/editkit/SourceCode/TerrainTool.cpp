#include "editkit/TerrainTool.h"

namespace yarvo::editkit {

YARVO_IMPLEMENT_CLASS(cl_TerrainTool, kernel::cl_CoreNode, 0)

}  // namespace yarvo::editkit
