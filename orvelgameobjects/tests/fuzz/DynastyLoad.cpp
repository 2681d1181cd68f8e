// Dynasties as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the stream's classes are read as, the rest is the stream. Any bytes must
// load or fail without crashing, hanging or allocating what the bytes cannot hold; what loaded
// answers the dynasty's questions and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/AIDynasty.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Credit.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "playcore/AIStrategy.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

// Questions whose cost the loaded counts cannot blow up.
void Exercise(cl_Dynasty& dynasty) {
  for (int i = -1; i <= cl_Dynasty::kMaxMembers; ++i) (void)dynasty.GetMember(i);
  (void)dynasty.GetMemberCount();
  for (int i = 0; i < dynasty.GetFamilyMemberCount() && i < 64; ++i)
    (void)dynasty.GetFamilyMember(i);
  (void)dynasty.GetMaxWorkshopCount();
  (void)dynasty.GetMaxCredits();
  (void)dynasty.CreditGetRunningCount();
  (void)dynasty.GetBuildingCount(-1, -1, nullptr);
  (void)dynasty.GetWorkerCount(-1);
  (void)dynasty.GetCapital();
  for (auto const& [id, record] : dynasty.GetDiplomacyTable()) (void)dynasty.GetDiplomaticState(id);
  (void)dynasty.GetTaxes().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  // Streams without member tables are read as the registered version says. Dynasties and what
  // their records name: members and family, memory, credits, child nodes, and what the nodes
  // carry.
  gamefuzz::LoadEachAndSave<cl_Dynasty>(
      data + 1, size - 1, {{cl_Dynasty::m_cs, data[0] % (cl_Dynasty::m_cs.m_ClassVersion + 1)}},
      {{&cl_Dynasty::m_cs, false},
       {&cl_Sim::m_cs, false},
       {&cl_SimMemory::m_cs, false},
       {&cl_Credit::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      Exercise);
  // Links between loaded nodes may close loops that counted references never free. A dynasty's
  // strategy and its computer player's part are nodes held by value: only its dynasty frees them.
  yarvo::kernel::fuzzing::BreakNodeLoops(core, firstID, [](yarvo::kernel::cl_CoreNode& node) {
    return yarvo::DynamicCast<yarvo::playcore::cl_AIStrategy>(&node) != nullptr ||
           yarvo::DynamicCast<yarvo::orvelgameobjects::cl_AIDynasty>(&node) != nullptr;
  });
  return 0;
}
