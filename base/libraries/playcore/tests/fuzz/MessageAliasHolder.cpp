// The network form of an alias holder comes from peers inside simulation commands: reading any
// bytes must never crash or read past them, a refused form must leave the holder untouched, and
// a form that was taken must write and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/Core.h"
#include "playcore/MessageAliasDataHolder.h"
#include "playcore/PlaycoreLib.h"
#include "playcore/SimObject.h"
#include "playcore/SimWorld.h"
#include "services/MemStream.h"

using namespace yarvo;
using namespace yarvo::playcore;

namespace {

// A world whose objects 1 to 3 the forms can name.
cl_SimWorld* MakeWorld() {
  setenv("ORVELII_LOG_STDERR", "none", 0);
  InitLib(*kernel::cl_Core::GetInstance());
  auto* world = new cl_SimWorld();
  world->AddRef();
  world->SetRenderable(false);
  world->Init();
  for (int id = 1; id <= 3; ++id) {
    auto* object = new cl_SimObject();
    object->SetID(id);
    world->AttachObject(*object);
  }
  cl_MessageAliasDataHolder::SetWorld(world);
  return world;
}

std::vector<unsigned char> Write(cl_MessageAliasDataHolder& holder) {
  services::cl_MemStream out;
  holder.NetSave(out);
  return {out.GetData(), out.GetData() + out.GetSize()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static cl_SimWorld* world = MakeWorld();
  (void)world;
  if (size > (1u << 20)) return 0;

  cl_SmartPointer<cl_MessageAliasDataHolder> holder = new cl_MessageAliasDataHolder();
  services::cl_MemStream in(data, static_cast<int>(size), false);
  if (!holder->NetLoad(in)) {
    if (holder->HasAlias() || holder->HasData() || holder->GetKeptObjectCount() != 0) std::abort();
    return 0;
  }
  std::vector<unsigned char> const first = Write(*holder);
  cl_SmartPointer<cl_MessageAliasDataHolder> copy = new cl_MessageAliasDataHolder();
  services::cl_MemStream again(first.data(), static_cast<int>(first.size()), false);
  if (!copy->NetLoad(again) || again.GetBytesLeft() != 0) std::abort();
  if (Write(*copy) != first) std::abort();
  return 0;
}
