// Where labels meet the text system: a text string turned into display text, and the format pass.
// Private to the GUI.
#pragma once

#include <vector>

#include "kernel/UnicodeString.h"
#include "services/Variant.h"

namespace yarvo::playcore {
class cl_WinLabel;
}

namespace yarvo::playcore::textseam {

// Resolves `source` into `text` and, with a label, shows it there; false when nothing resolved.
bool MakeText(kernel::cl_UnicodeString& text, char const* source, cl_WinLabel* label,
              std::vector<services::cl_Variant>& params);
// Runs the format pass over `text` for the label; false when nothing was applied.
bool ProcessFormat(kernel::cl_UnicodeString& text, cl_WinLabel* label);

}  // namespace yarvo::playcore::textseam
