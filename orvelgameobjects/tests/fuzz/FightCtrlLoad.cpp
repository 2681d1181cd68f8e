// The fight controller's record as a savegame holds it. The first byte chooses the version the
// record is read as when the stream names none (1 without the chase values, 2 without the ship
// flag), the rest is the stream. Any bytes must load or fail without crashing; what loaded steps,
// answers its questions and saves again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/FightCtrl.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    unsigned const version = 1 + data[0] % 3;
    std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> const allowed = {
        {&cl_FightCtrl::m_cs, false}};
    gamefuzz::LoadEachAndSave<cl_FightCtrl>(data + 1, size - 1, {{cl_FightCtrl::m_cs, version}},
                                            allowed, [](cl_FightCtrl& control) {
                                              (void)control.ProcessUpdate(0.1f);
                                              (void)control.CheckWinConditions();
                                              (void)control.IsPositionedToStrike();
                                              (void)control.CanGoOOC();
                                              (void)control.ApplyDamageToTarget(5.0f, 1, 1.0f);
                                              std::vector<yarvo::playcore::cl_SimObject*> seen;
                                              (void)control.GetSimsInView(seen, 500, 90.0f);
                                              (void)control.Stop();
                                            });
  }
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
