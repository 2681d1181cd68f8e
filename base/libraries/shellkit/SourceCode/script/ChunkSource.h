// The source rules of script chunks: the short name of a file (the prefix of its functions) and
// the rewriting of its top-level function statements so that functions of different files
// cannot collide.
#pragma once

#include <string>
#include <string_view>

namespace yarvo::shellkit::chunk {

// The file's base name in lower case: after the last separator, up to its last full stop.
std::string ShortName(std::string_view file);

// Every function statement whose keyword begins a line (or follows anything but a space on its
// line, as a tab) and is the first function keyword of that line, "function Name...", becomes
// "function <shortName>_Name...". The source is read as Lua tokens: comments, quoted strings and
// long brackets are never rewritten, and lines of any length stay whole.
std::string RewriteFunctions(std::string_view source, std::string_view shortName);

}  // namespace yarvo::shellkit::chunk
