// The fight behaviours' records and the weapon values: the first byte chooses the record (a
// character's, a cart's, a building's or a ship's behaviour, or a weapon's values), the rest is
// the record. Any bytes must end in a record read whole or one left as it was; what loaded saves
// to bytes that read back to the same bytes, and a loaded behaviour without its controller still
// answers every operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/FightBehavior.h"
#include "orvelgameobjects/Projectile.h"
#include "services/MemStream.h"

using yarvo::cl_SmartPointer;
using yarvo::cl_WeakPointer;
using namespace yarvo::orvelgameobjects;

namespace {

template <class T>
std::vector<unsigned char> Saved(T& record) {
  yarvo::services::cl_MemStream memory;
  yarvo::kernel::cl_SerializeStream out;
  out.SetStream(&memory);
  record.Save(out);
  out.SetStream(nullptr);
  return std::vector<unsigned char>(memory.GetData(), memory.GetData() + memory.GetSize());
}

template <class T>
bool LoadFrom(unsigned char const* data, int size, T& record) {
  yarvo::services::cl_MemStream source(data, size, false);
  yarvo::kernel::cl_SerializeStream in;
  in.SetStream(&source);
  bool const loaded = record.Load(in);
  in.SetStream(nullptr);
  return loaded;
}

cl_SmartPointer<i_FightBehavior> Make(int kind) {
  switch (kind) {
    case 0:
      return cl_SmartPointer<i_FightBehavior>(new cl_SimFightBehavior());
    case 1:
      return cl_SmartPointer<i_FightBehavior>(new cl_CartFightBehavior());
    case 2:
      return cl_SmartPointer<i_FightBehavior>(new cl_BuildingFightBehavior());
    default:
      return cl_SmartPointer<i_FightBehavior>(new cl_ShipFightBehavior());
  }
}

template <class T, class Make>
void RoundTrip(unsigned char const* data, int size, Make make) {
  auto record = make();
  std::vector<unsigned char> const untouched = Saved(*record);
  if (!LoadFrom(data, size, *record)) {
    if (Saved(*record) != untouched) std::abort();
    return;
  }
  std::vector<unsigned char> const bytes = Saved(*record);
  auto again = make();
  if (!LoadFrom(bytes.data(), static_cast<int>(bytes.size()), *again) || Saved(*again) != bytes)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 12)) return 0;
  int const kind = data[0] % 5;
  int const rest = static_cast<int>(size - 1);
  if (kind == 4) {
    RoundTrip<st_WeaponValues>(data + 1, rest, [] { return std::make_unique<st_WeaponValues>(); });
    return 0;
  }
  cl_SmartPointer<i_FightBehavior> behavior = Make(kind);
  RoundTrip<i_FightBehavior>(data + 1, rest, [kind] { return Make(kind); });
  if (!LoadFrom(data + 1, rest, *behavior)) return 0;
  // Without controller or fighter every operation still answers.
  st_WeaponValues values;
  int anim = -1;
  float value = 0.0f, damage = 0.0f, length = 0.0f;
  cl_WeakPointer<i_Projectile> projectile;
  (void)behavior->ChooseWeapon(nullptr);
  (void)behavior->DrawWeapon(0, values);
  (void)behavior->AttackMelee(anim, value, damage, length);
  (void)behavior->AttackRanged(anim, damage, &projectile);
  (void)behavior->DefendMelee(nullptr, anim, length, value, damage);
  (void)behavior->IsReadyToStrike();
  (void)behavior->GotHit(4, 1, 3.0f, 1.0f);
  (void)behavior->Update(0.1f);
  (void)behavior->GetAnimationByState();
  (void)behavior->UnDrawWeapon();
  behavior->Win();
  behavior->Lose();
  behavior->InitRenderData();
  return 0;
}
