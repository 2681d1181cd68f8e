// The ship and animal behaviours' records, in every class version the readers know: the first
// byte chooses the behaviour (lowest bit), the ship's own version (next bit) and the version the
// interface's part is read as; the rest is the record. Any bytes must end in a behaviour that
// read the whole record or one left as it was; what loaded steps, turns and chooses loops
// without an owner and saves to a record that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AnimalBehavior.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_AnimalBehavior;
using yarvo::orvelgameobjects::cl_ShipMoveBehavior;
using yarvo::orvelgameobjects::i_MovementBehavior;
using yarvo::services::cl_Vector3;

namespace {

std::vector<unsigned char> Saved(i_MovementBehavior& behavior) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  behavior.Save(out);
  out.SetStream(nullptr);
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

bool LoadFrom(unsigned char const* data, int size, i_MovementBehavior& behavior) {
  yarvo::services::cl_MemStream source(data, size, false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = behavior.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

cl_SmartPointer<i_MovementBehavior> Make(bool ship) {
  if (ship) return cl_SmartPointer<i_MovementBehavior>(new cl_ShipMoveBehavior());
  return cl_SmartPointer<i_MovementBehavior>(new cl_AnimalBehavior());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 12)) return 0;
  bool const ship = (data[0] & 1) != 0;
  unsigned const keptBase = i_MovementBehavior::m_cs.m_ClassVersion;
  unsigned const keptShip = cl_ShipMoveBehavior::m_cs.m_ClassVersion;
  i_MovementBehavior::m_cs.m_ClassVersion = 1 + (data[0] >> 2) % 8;
  cl_ShipMoveBehavior::m_cs.m_ClassVersion = (data[0] >> 1) & 1;
  cl_SmartPointer<i_MovementBehavior> behavior = Make(ship);
  std::vector<unsigned char> const untouched = Saved(*behavior);
  bool const loaded = LoadFrom(data + 1, static_cast<int>(size - 1), *behavior);
  i_MovementBehavior::m_cs.m_ClassVersion = keptBase;
  cl_ShipMoveBehavior::m_cs.m_ClassVersion = keptShip;
  if (!loaded) {
    if (behavior->IsReady() || Saved(*behavior) != untouched) std::abort();
    return 0;
  }

  std::vector<unsigned char> const bytes = Saved(*behavior);
  cl_SmartPointer<i_MovementBehavior> again = Make(ship);
  if (!LoadFrom(bytes.data(), static_cast<int>(bytes.size()), *again) || Saved(*again) != bytes)
    std::abort();

  // Without owner or controller every operation still answers.
  (void)behavior->GetAnimationLoopByState();
  (void)behavior->GetActualPathPrefID(1, true);
  (void)behavior->GetActualPathPrefID(1, false);
  cl_Vector3 rotation(0.0f, 350.0f, 0.0f);
  cl_Vector3 position;
  cl_Vector3 limits(0.0f, 360.0f, 0.0f);
  behavior->Rotate(-1.0f, rotation, cl_Vector3(0.0f, 10.0f, 0.0f), limits);
  behavior->Move(0.1f, cl_Vector3(100.0f, 0.0f, 100.0f), 200.0f, 200.0f, position, rotation,
                 limits);
  behavior->Move(0.1f, position, 200.0f, 0.0f, position, rotation, limits);
  behavior->RunAnims(position, cl_Vector3(), 200.0f, 0.1f);
  behavior->InitRenderData();
  return 0;
}
