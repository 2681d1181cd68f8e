#include "TextSystemLabel.h"

namespace yarvo::playcore {

// No label class is built yet, so no label can be handed here.
void ShowTextInLabel(cl_WinLabel&, kernel::cl_UnicodeString const&) {}

}  // namespace yarvo::playcore
