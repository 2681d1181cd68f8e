// Ships as a savegame holds them, in every class version the reader knows: the first byte chooses
// the version the ship's record is read as when the stream names none, the rest is the stream.
// Any bytes must load or fail without crashing; a record that fails leaves the ship's banks as
// they were, and what loaded answers, fires and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "orvelgameobjects/Ship.h"

using namespace yarvo::orvelgameobjects;

namespace {

yarvo::services::cl_Vector3 const kAim(-3000.0f, 0.0f, 0.0f);

// A loaded ship answers the HUD and runs its banks (without a world no shot leaves them).
void Exercise(cl_Ship& ship) {
  (void)ship.GetCannonCount();
  (void)ship.GetDamageState();
  (void)ship.CanFire(kAim);
  (void)ship.GetFireTime(kAim);
  (void)ship.IsAnchored();
  for (int step = 0; step < 4; ++step) {
    ship.ProcessFiring(0.0f, 0.1f, 0);
    ship.ProcessFiring(0.0f, 0.1f, 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_Ship>(
      data, size, cl_Ship::m_cs, cl_Ship::kRecordVersion + 2, {{&cl_Ship::m_cs, true}},
      [](cl_Ship& ship) { ship.Fire(nullptr, kAim); },
      [](cl_Ship& ship) {
        return ship.GetBankState(1) == cl_Ship::EN_BANK_FIRING &&
               ship.GetBankState(0) == cl_Ship::EN_BANK_READY && ship.GetBankShotCount(1) == 0;
      },
      Exercise);
}
