// Where the text system hands a finished text to a label. Private to the GUI.
#pragma once

#include "kernel/UnicodeString.h"

namespace yarvo::playcore {

class cl_WinLabel;

// The label shows the text as it stands (no second format pass).
void ShowTextInLabel(cl_WinLabel& label, kernel::cl_UnicodeString const& text);

}  // namespace yarvo::playcore
