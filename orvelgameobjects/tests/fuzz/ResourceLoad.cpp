// Resources as a savegame holds them, in every layout the reader knows: the first byte chooses the
// resource's class version (1 to 8, where 8 is newer than the reader and refused), the rest is the
// stream, which may carry the resource's flock and stock. Any bytes must load or fail without
// crashing, hanging or allocating what the bytes cannot hold; what loaded answers its level,
// types and flock and saves again.
//
// A first byte with its high bit set reads a flock on its own instead, as the layout (0 to 2) the
// byte names modulo 3: once alone (a failed read keeps the flock's settings) and once as a stream.
// A flock that loaded keeps at most 64 animals and a range of at least 1.
//
// Seeds of flocks (corpus/ResourceLoad/flock-*) are made by this file built with
// -DORVELII_FUZZ_WRITE_SEEDS as a program taking the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/OrvelResource.h"

using namespace yarvo::orvelgameobjects;

namespace {

void CheckFlock(cl_GroundAnimalFlock& flock) {
  if (flock.GetAnimalCount() > cl_GroundAnimalFlock::kMaxCount || !(flock.GetRange() >= 1.0f) ||
      flock.GetProto() > static_cast<unsigned>(cl_GroundAnimalFlock::kLastProto))
    std::abort();
  // Without a shown world the animals stay unmade.
  flock.SetAnimalCount(3);
  (void)flock.InitRenderData();
  flock.SetupRenderData(0.0f, 0.1f);
}

int FlockOnItsOwn(uint8_t const* data, std::size_t size) {
  return gamefuzz::LoadGameRecord<cl_GroundAnimalFlock>(
      data, size, cl_GroundAnimalFlock::m_cs, 3, {{&cl_GroundAnimalFlock::m_cs, false}},
      [](cl_GroundAnimalFlock& flock) { flock.SetOverrideShowAnimals(true); },
      [](cl_GroundAnimalFlock& flock) {
        return flock.GetOverrideShowAnimals() && flock.GetAnimalCount() == 0 &&
               flock.GetRange() == cl_GroundAnimalFlock::kDefaultRange && flock.GetProto() == 0;
      },
      CheckFlock);
}

void Exercise(cl_OrvelResource& resource) {
  (void)resource.GetLevel();
  (void)resource.GetItemCount();
  (void)resource.GetItemID();
  (void)resource.GetScriptFunction();
  (void)resource.GetTypeItem(resource.GetSelectedType());
  (void)resource.IsKnownBy(nullptr);
  (void)resource.IsModelHidden();
  (void)resource.ShowInMinimap();
  if (cl_GroundAnimalFlock* flock = resource.GetFlock()) CheckFlock(*flock);
  (void)resource.GetGrowRate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  if (data[0] & 0x80) return FlockOnItsOwn(data, size);
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  gamefuzz::LoadEachAndSave<cl_OrvelResource>(
      data + 1, size - 1,
      {{cl_OrvelResource::m_cs, 1u + data[0] % (cl_OrvelResource::kRecordVersion + 1u)}},
      {{&cl_OrvelResource::m_cs, false},
       {&cl_GroundAnimalFlock::m_cs, false},
       {&cl_Cutscene::m_cs, false},
       {&cl_Inventory::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}

#ifdef ORVELII_FUZZ_WRITE_SEEDS
#include <fstream>
#include <string>

#include "drawcore/VectorProperty.h"
#include "kernel/SerializeStream.h"
#include "services/MemStream.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  gamefuzz::StartLibraries();
  auto put = [&](std::string const& name, unsigned version, cl_GroundAnimalFlock& flock) {
    unsigned const current = cl_GroundAnimalFlock::m_cs.m_ClassVersion;
    cl_GroundAnimalFlock::m_cs.m_ClassVersion = version;
    yarvo::kernel::cl_SerializeStream out;
    out.SetSerializeFlags(yarvo::kernel::EN_SERIALIZE_SAVEGAME &
                          ~yarvo::kernel::EN_SERIALIZE_COMPRESS);
    out.AddSerializeable(flock);
    yarvo::services::cl_MemStream memory;
    bool const saved = out.Save(memory);
    cl_GroundAnimalFlock::m_cs.m_ClassVersion = current;
    if (!saved) std::abort();
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    unsigned first = 0x80;  // a flock alone, read as `version` where the stream names none
    while (first % 3 != version) ++first;
    file.put(static_cast<char>(first));
    file.write(reinterpret_cast<char const*>(memory.GetData()), memory.GetSize());
  };
  // Flocks are made outside a world here: their settings stand as a world's Init leaves them.
  yarvo::cl_SmartPointer<cl_GroundAnimalFlock> pigs = new cl_GroundAnimalFlock();
  yarvo::drawcore::cl_VectorProperty::SetValueVector(*pigs, "Pos", {300.0f, 0.0f, 400.0f});
  pigs->SetValueInt("Proto", 5);
  pigs->SetTarget({10.0f, 0.0f, -20.0f}, 2.5f);
  pigs->SetOverrideShowAnimals(true);
  put("flock-pigs-as-2", 2, *pigs);
  put("flock-pigs-as-1", 1, *pigs);
  put("flock-pigs-as-0", 0, *pigs);
  return 0;
}
#endif
