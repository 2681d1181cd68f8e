// A world written to a savegame in memory and read back, as the tests of everything the world
// saves use it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/SerializeStream.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

namespace worldsave {

// The savegame form by default; other stream options (uncompressed, to change bytes in place)
// on request.
std::vector<unsigned char> SaveWorld(yarvo::playcore::cl_SimWorld& world,
                                     unsigned flags = yarvo::kernel::EN_SERIALIZE_SAVEGAME);

yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> LoadWorld(
    std::vector<unsigned char> const& bytes, bool* ok = nullptr);

// Whether two savegames are the same to the byte; a failure names the first byte that differs.
::testing::AssertionResult SameBytes(std::vector<unsigned char> const& first,
                                     std::vector<unsigned char> const& second);

// The world saved uncompressed, read into a fresh world, and that saved again: the fresh world
// when it loaded and saved the same bytes, else null with the test's failure.
yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> SaveLoadSame(
    yarvo::playcore::cl_SimWorld& world);

}  // namespace worldsave
