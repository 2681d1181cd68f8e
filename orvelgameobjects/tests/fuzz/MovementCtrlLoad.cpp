// The movement controller's record: the first byte picks the behaviour interface's version the
// record is read as (4 to 8: which fields the tail holds) and the controller's own (0 or 1: whether
// the path session's link ends it), the rest is the record. Any bytes must
// end in a controller that took the whole record or one left as it was, never in a waypoint
// queue the count sizes beyond what the bytes hold; what loaded saves and loads back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_MovementCtrl;
using yarvo::orvelgameobjects::i_MovementBehavior;

namespace {

using t_Bytes = std::vector<unsigned char>;

bool LoadFrom(unsigned char const* data, int size, cl_MovementCtrl& ctrl) {
  yarvo::services::cl_MemStream source(data, size, false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = ctrl.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

t_Bytes Saved(cl_MovementCtrl& ctrl) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  ctrl.Save(out);
  out.SetStream(nullptr);
  return t_Bytes(memory.GetData(), memory.GetData() + memory.GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  unsigned const registered = i_MovementBehavior::m_cs.m_ClassVersion;
  unsigned const own = cl_MovementCtrl::m_cs.m_ClassVersion;
  i_MovementBehavior::m_cs.m_ClassVersion = 4 + data[0] % 5;
  cl_MovementCtrl::m_cs.m_ClassVersion = (data[0] / 5) % 2;
  ++data;
  --size;
  yarvo::cl_SmartPointer<cl_MovementCtrl> held = new cl_MovementCtrl();
  held->SetSpeedImpactMultiplier(0.5f);
  held->Pause(3.0f);
  t_Bytes const before = Saved(*held);
  if (!LoadFrom(data, static_cast<int>(size), *held)) {
    if (Saved(*held) != before) std::abort();
  } else {
    t_Bytes const first = Saved(*held);
    yarvo::cl_SmartPointer<cl_MovementCtrl> again = new cl_MovementCtrl();
    // What was written is read back whole as the current version.
    i_MovementBehavior::m_cs.m_ClassVersion = registered;
    cl_MovementCtrl::m_cs.m_ClassVersion = own;
    if (!LoadFrom(first.data(), static_cast<int>(first.size()), *again) || Saved(*again) != first)
      std::abort();
  }
  i_MovementBehavior::m_cs.m_ClassVersion = registered;
  cl_MovementCtrl::m_cs.m_ClassVersion = own;
  return 0;
}
