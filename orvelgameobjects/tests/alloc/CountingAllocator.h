// The allocation counter of this program: the global allocation functions are replaced once,
// in CountingAllocator.cpp, and every test reads the same count.
#pragma once

#include <cstdint>

namespace alloccount {

// Allocations made through operator new since the program started.
uint64_t Allocations();

}  // namespace alloccount
