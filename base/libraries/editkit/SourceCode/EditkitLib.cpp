// The editor tool library's entry: every class registers itself by name when the library loads,
// and the tool makes what it needs in its own Init, so there is nothing to start or end.
#include "editkit/EditkitLib.h"

namespace yarvo::editkit {

bool InitLib(kernel::cl_Core&) { return true; }

bool ExitLib() { return true; }

}  // namespace yarvo::editkit
