// A sim movement behaviour's record, in every class version the reader knows: the first byte
// chooses the version the record is read as, the rest is the record (the interface's part, then
// the sim's). Any bytes must end in a behaviour that read the whole record or one left as it was;
// what loaded chooses loops, speeds and turns without an owner and saves to a record that reads
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_SimMoveBehavior;
using yarvo::orvelgameobjects::i_MovementBehavior;

namespace {

std::vector<unsigned char> Saved(cl_SimMoveBehavior& behavior) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  behavior.Save(out);
  out.SetStream(nullptr);
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

bool LoadFrom(unsigned char const* data, int size, cl_SimMoveBehavior& behavior) {
  yarvo::services::cl_MemStream source(data, size, false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = behavior.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 12)) return 0;
  unsigned const kept = i_MovementBehavior::m_cs.m_ClassVersion;
  i_MovementBehavior::m_cs.m_ClassVersion = 1 + data[0] % 8;
  cl_SmartPointer<cl_SimMoveBehavior> behavior = new cl_SimMoveBehavior();
  std::vector<unsigned char> const untouched = Saved(*behavior);
  bool const loaded = LoadFrom(data + 1, static_cast<int>(size - 1), *behavior);
  i_MovementBehavior::m_cs.m_ClassVersion = kept;
  if (!loaded) {
    if (behavior->IsReady() || Saved(*behavior) != untouched) std::abort();
    return 0;
  }

  std::vector<unsigned char> const bytes = Saved(*behavior);
  cl_SmartPointer<cl_SimMoveBehavior> again = new cl_SimMoveBehavior();
  if (!LoadFrom(bytes.data(), static_cast<int>(bytes.size()), *again) || Saved(*again) != bytes)
    std::abort();

  // Without owner or controller every choice still answers.
  (void)behavior->GetMoveSpeed();
  (void)behavior->GetCurrentMoveAnimation();
  for (int i = 0; i < 3; ++i) (void)behavior->GetAnimationLoopByState();
  yarvo::services::cl_Vector3 rotation(0.0f, 350.0f, 0.0f);
  yarvo::services::cl_Vector3 limits(0.0f, 360.0f, 0.0f);
  behavior->Rotate(-1.0f, rotation, yarvo::services::cl_Vector3(0.0f, 10.0f, 0.0f), limits);
  behavior->SetSimStance(yarvo::orvelgameobjects::EN_SIMSTANCE_STAND);
  behavior->SetActivity(yarvo::orvelgameobjects::EN_SIMACTIVITY_NONE);
  return 0;
}
