// Where the maths types report misuse. The log system of this library is not there yet, so a
// warning goes to standard error with its channel and level tags; it moves to the log once the
// log system exists.
#pragma once

#include <cstdio>

namespace yarvo::services::maths_detail {

inline void Warn(char const* text) { std::fprintf(stderr, "[maths][warning] %s\n", text); }

}  // namespace yarvo::services::maths_detail
