// Dynasties as a savegame holds them, in every class version the reader knows: the first byte
// chooses the version the stream's classes are read as, the rest is the stream. Any bytes must
// load or fail without crashing, hanging or allocating what the bytes cannot hold; what loaded
// answers the dynasty's questions and saves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameFuzz.h"
#include "kernel/Core.h"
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
  for (int i = 0; i < dynasty.GetFamilyMemberCount() && i < 64; ++i) (void)dynasty.GetFamilyMember(i);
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
  {
    // Streams without member tables are read as the registered version says.
    unsigned const current = cl_Dynasty::m_cs.m_ClassVersion;
    cl_Dynasty::m_cs.m_ClassVersion = data[0] % (current + 1);
    yarvo::services::cl_MemStream source(data + 1, static_cast<int>(size - 1), false);
    yarvo::kernel::cl_SerializeStream in;
    // Dynasties and what their records name: members and family, memory, credits, child nodes,
    // and what the nodes carry.
    in.LimitClasses({{&cl_Dynasty::m_cs, false},
                     {&cl_Sim::m_cs, false},
                     {&cl_SimMemory::m_cs, false},
                     {&cl_Credit::m_cs, false},
                     {&yarvo::kernel::cl_CoreNode::m_cs, false},
                     {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                     {&yarvo::kernel::cl_PropertyID::m_cs, false},
                     {&yarvo::kernel::cl_Property::m_cs, true}});
    in.Load(source);
    cl_Dynasty::m_cs.m_ClassVersion = current;
    yarvo::kernel::cl_SerializeStream out;
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(in.GetSerializeable(i));
      if (!dynasty) continue;
      Exercise(*dynasty);
      out.AddSerializeable(*dynasty);
    }
    yarvo::services::cl_MemStream memory;
    out.Save(memory);
  }
  // Links between loaded nodes may close loops that counted references never free. A dynasty's
  // strategy is a node held by value: only its dynasty frees it.
  std::vector<yarvo::cl_SmartPointer<yarvo::kernel::cl_CoreNode>> nodes;
  int const end = core.GetNextUniqueID();
  for (int id = firstID; id < end; ++id) {
    yarvo::kernel::cl_CoreNode* node = core.GetNodeByID(id);
    if (node && !yarvo::DynamicCast<yarvo::playcore::cl_AIStrategy>(node)) nodes.emplace_back(node);
  }
  for (auto& node : nodes) {
    node->RemoveAllLinks();
    node->RemoveAllChilds();
  }
  return 0;
}
