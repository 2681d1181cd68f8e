// Sims as a savegame holds them, in every class version the reader knows: the first byte chooses
// the version the stream's sims are read as, the rest is the stream. Any bytes must load or fail
// without crashing, hanging or allocating what the bytes cannot hold; what loaded answers the
// sim's questions and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Inventory.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimCourting.h"
#include "orvelgameobjects/SimMemory.h"

using namespace yarvo::orvelgameobjects;

namespace {

// Questions whose cost the loaded counts cannot blow up.
void Exercise(cl_Sim& sim) {
  for (int i = -1; i <= cl_Sim::kNeedCount; ++i) (void)sim.GetNeed(i);
  for (int i = 0; i < sim.FamilyGetChildCount() && i < 64; ++i) (void)sim.FamilyGetChildId(i);
  for (t_DatebookEntry const& entry : sim.GetDatebook()) (void)entry.m_Text.GetLength();
  (void)sim.GetFirstName().GetLength();
  (void)sim.IsDynastySim();
  if (cl_CharacterSystem* character = sim.GetCharacterSystem()) {
    for (int skill = -1; skill <= 11; ++skill) (void)character->GetSkillValue(skill);
    (void)character->GetLevel();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Sims and what their records name: the character system and its memory, the character model,
  // the courtship, inventories, child nodes and what the nodes carry.
  gamefuzz::LoadEachAndSave<cl_Sim>(data + 1, size - 1,
                                    {{cl_Sim::m_cs, data[0] % (cl_Sim::m_cs.m_ClassVersion + 1)}},
                                    {{&cl_Sim::m_cs, false},
                                     {&cl_CharacterSystem::m_cs, false},
                                     {&cl_CharacterModel::m_cs, false},
                                     {&cl_SimCourting::m_cs, false},
                                     {&cl_SimMemory::m_cs, false},
                                     {&cl_Inventory::m_cs, false},
                                     {&yarvo::kernel::cl_CoreNode::m_cs, false},
                                     {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                                     {&yarvo::kernel::cl_PropertyID::m_cs, false},
                                     {&yarvo::kernel::cl_Property::m_cs, true}},
                                    Exercise);
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
