// Cannon shots as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the shot's record is read as when the stream names none, the rest is the
// stream. Any bytes must load or fail without crashing; a record that fails leaves the flight as
// it was, and what loaded flies (without a world it goes nowhere) and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "orvelgameobjects/Shot.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_Shot>(
      data, size, cl_Shot::m_cs, cl_Shot::kRecordVersion + 2, {{&cl_Shot::m_cs, true}},
      [](cl_Shot& shot) {
        shot.Launch({0.0f, 200.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, nullptr, {0.0f, 200.0f, 4000.0f},
                    nullptr);
      },
      [](cl_Shot& shot) {
        return shot.GetElapsed() == 0.0f && shot.GetFlightTime() == 1.0f && !shot.HasLeft();
      },
      [](cl_Shot& shot) {
        for (int step = 0; step < 4; ++step) (void)shot.Fly(0.1f);
        (void)shot.GetTargetObject();
        (void)shot.GetShooter();
      });
}
