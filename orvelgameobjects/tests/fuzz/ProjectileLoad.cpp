// The records of the cannonball and the thrown object, in the three class versions the reader
// knows: the first byte chooses the class (bit 0) and the version (the rest, modulo 3) the record
// is read as, the rest is the record (the simulated object's part, the projectile's fields, the
// flight). What loaded saves, loads again and saves to the same bytes, and steps without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Projectile.h"
#include "services/MemStream.h"

using yarvo::orvelgameobjects::cl_Cannonball;
using yarvo::orvelgameobjects::cl_ThrownObject;
using yarvo::orvelgameobjects::i_Projectile;

namespace {

yarvo::cl_SmartPointer<i_Projectile> Make(bool cannonball) {
  if (cannonball) return new cl_Cannonball();
  return new cl_ThrownObject();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  gamefuzz::StartLibraries();
  if (size < 1 || size > (1u << 16)) return 0;
  bool const cannonball = (data[0] & 1) != 0;
  unsigned const version = (data[0] >> 1) % 3;
  yarvo::cl_SmartPointer<i_Projectile> projectile = Make(cannonball);
  yarvo::st_ObjectCreateStruct& own = *projectile->GetCreateStruct();
  unsigned const keptBase = i_Projectile::m_cs.m_ClassVersion, keptOwn = own.m_ClassVersion;
  i_Projectile::m_cs.m_ClassVersion = version;
  own.m_ClassVersion = version;
  bool const loaded = gamefuzz::LoadBareRecord(data + 1, size - 1, *projectile);
  i_Projectile::m_cs.m_ClassVersion = keptBase;
  own.m_ClassVersion = keptOwn;
  if (!loaded) return 0;
  std::vector<unsigned char> const first = gamefuzz::SavedBareRecord(*projectile);
  yarvo::cl_SmartPointer<i_Projectile> again = Make(cannonball);
  if (!gamefuzz::LoadBareRecord(first.data(), first.size(), *again) ||
      gamefuzz::SavedBareRecord(*again) != first)
    std::abort();
  // Without shooter and world a loaded projectile stands still, whatever its flags say.
  if (projectile->ProcessPhysicsEvent(0.0f, 0.1f) && !projectile->GetShooter()) std::abort();
  (void)projectile->IsInvalid();
  return 0;
}
