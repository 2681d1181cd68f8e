/*
 * Holds the class macro's definitions for the log node, outside the header.
 */
#include "ScriptLogNode.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_ScriptLogNode, kernel::cl_CoreNode, 0)

}  // namespace yarvo::playcore
