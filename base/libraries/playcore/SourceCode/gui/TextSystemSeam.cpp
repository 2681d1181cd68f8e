// Until the text system parses texts, a text string is shown as it stands.
#include "TextSystemSeam.h"

#include "playcore/WinLabel.h"

namespace yarvo::playcore::textseam {

bool MakeText(kernel::cl_UnicodeString& text, char const* source, cl_WinLabel* label,
              std::vector<services::cl_Variant>&) {
  if (!source) return false;
  text = source;
  if (label) label->SetText(text, false);
  return false;
}

bool ProcessFormat(kernel::cl_UnicodeString&, cl_WinLabel*) { return false; }

}  // namespace yarvo::playcore::textseam
