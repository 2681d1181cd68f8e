// The local avoidance's records: avoidance controllers and avoidance groups as a savegame holds
// them. The first byte chooses the version a controller's record is read as when the stream names
// none (below 2 it holds one more link), the rest is the stream. Any bytes must load or fail
// without crashing; what loaded steps and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/AvoidanceCtrl.h"
#include "orvelgameobjects/AvoidanceGroup.h"
#include "orvelgameobjects/MovingSimObject.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const version = data[0] % (cl_AvoidanceCtrl::kRecordVersion + 2);
    std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> const allowed = {
        {&cl_AvoidanceCtrl::m_cs, false}, {&cl_AvoidanceGroup::m_cs, false}};
    gamefuzz::LoadEachAndSave<cl_AvoidanceCtrl>(
        data + 1, size - 1, {{cl_AvoidanceCtrl::m_cs, version}}, allowed,
        [](cl_AvoidanceCtrl& avoidance) {
          yarvo::services::tc_Vector2<float> step(1.0f, 2.0f);
          (void)avoidance.ProcessAvoidance(step, {0.0f, 0.0f}, 0.1f);
          (void)avoidance.GetCurrentSize();
          (void)avoidance.IsIndoor();
          avoidance.Reset();
        });
    gamefuzz::LoadEachAndSave<cl_AvoidanceGroup>(data + 1, size - 1, {}, allowed,
                                                 [](cl_AvoidanceGroup& group) {
                                                   group.CalcRegion();
                                                   (void)group.GetLeader();
                                                 });
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
