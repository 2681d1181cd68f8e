// The bodies of the helpers declared in WorldSavegame.h, compiled once.
#include "WorldSavegame.h"

namespace worldsave {

// Moves a world to bytes and back through a serialise stream, and builds a round-trip check from
// the two directions. The check saves, loads and saves again with equal flags, so a saved value
// that loading changes shows up as a differing byte.
yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> LoadWorld(
    std::vector<unsigned char> const& bytes, bool* ok) {
  yarvo::services::cl_MemStream source(bytes.data(), static_cast<int>(bytes.size()));
  yarvo::kernel::cl_SerializeStream in;
  bool const loaded = in.Load(source);
  if (ok) *ok = loaded;
  // The search runs even after a failed load, so a returned world alone does not prove success;
  // `ok` reports that separately.
  for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
    if (auto* world = yarvo::DynamicCast<yarvo::playcore::cl_SimWorld>(in.GetSerializeable(i)))
      return world;
  }
  return nullptr;
}

std::vector<unsigned char> SaveWorld(yarvo::playcore::cl_SimWorld& world, unsigned flags) {
  yarvo::kernel::cl_SerializeStream out;
  out.SetSerializeFlags(flags);
  out.AddSerializeable(world);
  yarvo::services::cl_MemStream memory;
  EXPECT_TRUE(out.Save(memory));
  // The bytes are copied out because the memory stream ends with this function.
  return {memory.GetData(), memory.GetData() + memory.GetSize()};
}

yarvo::cl_SmartPointer<yarvo::playcore::cl_SimWorld> SaveLoadSame(
    yarvo::playcore::cl_SimWorld& world) {
  // Clearing the compression bit makes a reported byte position refer to the serialised data
  // itself.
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

::testing::AssertionResult SameBytes(std::vector<unsigned char> const& first,
                                     std::vector<unsigned char> const& second) {
  // Sizes come first because the three-iterator mismatch below would read past a shorter second
  // buffer.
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

}  // namespace worldsave
