/*
 * The macro supplies the class's registration; the default Set ignores its arguments.
 */
#include "editkit/AbstractCommand.h"

namespace yarvo::editkit {

YARVO_IMPLEMENT_INTERFACE(i_AbstractCommand, kernel::cl_CoreNode, 0)

void i_AbstractCommand::Set(cl_Tool&, kernel::cl_PropertyHolder&) {}

}  // namespace yarvo::editkit
