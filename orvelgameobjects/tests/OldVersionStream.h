// Streams as older builds wrote them. A record whose layout depends on the world's class version
// reads that version from the stream's member tables, which a stream holds only for the classes
// of its objects: cl_WorldVersionMark is an object of a world class with an empty record, so that
// a stream carries the world's class version without a whole world beside the records it is about.
// The version itself is set while the stream is written (simtest::WithVersion).
// Include this header in one file per program (it defines the mark's create struct).
#pragma once

#include <vector>

#include "SimFixture.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/MemStream.h"

namespace oldstream {

class cl_WorldVersionMark : public yarvo::orvelgameobjects::cl_OrvelWorld {
  YARVO_DECLARE_CLASS()

 public:
  using Stream = yarvo::kernel::cl_SerializeStream;
  char const* NameOfClass() const override { return "cl_WorldVersionMark"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelWorld"; }
  // Nothing of a world is written, collected, linked or set up after loading.
  bool CollectObjects(Stream& stream) override { return cl_Serializeable::CollectObjects(stream); }
  bool Save(Stream&) override { return true; }
  bool Load(Stream&) override { return true; }
  bool LinkObjects(Stream&) override { return true; }
  bool PostLoadObjects(Stream&) override { return true; }
};

YARVO_IMPLEMENT_CLASS(cl_WorldVersionMark, yarvo::orvelgameobjects::cl_OrvelWorld, 0)

// A stream of `roots` with member tables and sizes, written as a build whose world had class
// version `worldVersion` wrote it.
inline std::vector<unsigned char> InWorldOfVersion(
    unsigned worldVersion, std::vector<yarvo::kernel::cl_Serializeable*> const& roots) {
  std::vector<unsigned char> bytes;
  yarvo::cl_SmartPointer<cl_WorldVersionMark> mark = new cl_WorldVersionMark();
  simtest::WithVersion(yarvo::orvelgameobjects::cl_OrvelWorld::m_cs, worldVersion, [&] {
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(*mark);
    for (yarvo::kernel::cl_Serializeable* root : roots) out.AddSerializeable(*root);
    yarvo::services::cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    bytes.assign(memory.GetData(), memory.GetData() + memory.GetSize());
  });
  return bytes;
}

}  // namespace oldstream
