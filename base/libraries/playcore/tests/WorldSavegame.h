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
inline std::vector<unsigned char> SaveWorld(yarvo::playcore::cl_SimWorld& world,
                                            unsigned flags = yarvo::kernel::EN_SERIALIZE_SAVEGAME) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(flags);
  out.AddSerializeable(world);
  yarvo::services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

inline yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> LoadWorld(
    std::vector<unsigned char> const& bytes, bool* ok = nullptr) {
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  yarvo::kernel::cl_SerializeStream in;
  bool const loaded = in.Load(source);
  if (ok) *ok = loaded;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (auto* world = yarvo::DynamicCast<yarvo::playcore::cl_SimWorld>(in.GetSerializeable(i)))
      return world;
  }
  return nullptr;
}

// Whether two savegames are the same to the byte; a failure names the first byte that differs.
inline ::testing::AssertionResult SameBytes(std::vector<unsigned char> const& first,
                                            std::vector<unsigned char> const& second) {
  if (first.size() != second.size()) {
    return ::testing::AssertionFailure()
           << "sizes differ: " << first.size() << " and " << second.size();
  }
  auto const differs = std::mismatch(first.begin(), first.end(), second.begin());
  if (differs.first != first.end()) {
    return ::testing::AssertionFailure()
           << "first difference at byte " << (differs.first - first.begin());
  }
  return ::testing::AssertionSuccess();
}

// The world saved uncompressed, read into a fresh world, and that saved again: the fresh world
// when it loaded and saved the same bytes, else null with the test's failure.
inline yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> SaveLoadSame(
    yarvo::playcore::cl_SimWorld& world) {
  unsigned const plain =
      yarvo::kernel::EN_SERIALIZE_SAVEGAME & ~yarvo::kernel::EN_SERIALIZE_COMPRESS;
  std::vector<unsigned char> const first = SaveWorld(world, plain);
  bool loaded = false;
  yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = LoadWorld(first, &loaded);
  if (!loaded || !again) {
    ADD_FAILURE() << "the savegame does not load";
    return nullptr;
  }
  ::testing::AssertionResult const same = SameBytes(first, SaveWorld(*again, plain));
  if (!same) {
    ADD_FAILURE() << "the loaded world saves other bytes: " << same.message();
    return nullptr;
  }
  return again;
}

}  // namespace worldsave
