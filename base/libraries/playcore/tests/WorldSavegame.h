// A world written to a savegame in memory and read back, as the tests of everything the world
// saves use it.
#pragma once

#include <gtest/gtest.h>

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

inline yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> LoadWorld(std::vector<unsigned char> const& bytes,
                                                                     bool* ok = nullptr) {
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  yarvo::kernel::cl_SerializeStream in;
  bool const loaded = in.Load(source);
  if (ok) *ok = loaded;
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (auto* world = yarvo::DynamicCast<yarvo::playcore::cl_SimWorld>(in.GetSerializeable(i))) return world;
  }
  return nullptr;
}

}  // namespace worldsave
