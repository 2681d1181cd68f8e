// Test hooks of the game framework: a trace of the start-up and shut-down steps (library
// entries and endings, core nodes registered, modules attached and enabled), off unless a test
// switches it on.
#pragma once

#include <string>
#include <vector>

namespace yarvo::playcore::testing {

void EnableTrace(bool on);
std::vector<std::string> const& Trace();
void ClearTrace();

// Cuts the message holders' table of alias names back to its first `count` entries, so that a
// test that fills the table leaves it as it found it.
void TruncateAliasNames(unsigned char count);

}  // namespace yarvo::playcore::testing
