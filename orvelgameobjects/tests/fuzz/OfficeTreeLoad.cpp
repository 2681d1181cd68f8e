// A town's office tree as a savegame holds it (its levels, offices, queued events, servants and
// current poll), and an office command as a peer sends it. The first byte chooses: bit 0 the
// form (0 savegame, 1 network), bits 1 to 3 the class versions of the tree (bit 1: 0 or 1) and
// of the office (bits 2, 3: 1 to 4) where the stream names none. Any bytes must load or fail
// whole without crashing or allocating what they cannot hold; a loaded tree answers its
// questions, moves its queue, draws its HUD tree and saves again; a command read whole travels
// again in the bytes it came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "orvelgameobjects/OfficeCommand.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/TreeData.h"
#include "services/MemStream.h"

using namespace yarvo::orvelgameobjects;

namespace {

void Exercise(cl_OfficeTree& tree) {
  for (unsigned level = 0; level <= tree.GetMaxOfficeLevel() + 1; ++level) {
    cl_OfficeLevel* officeLevel = tree.GetOfficeLevel(level);
    for (unsigned index = 0; officeLevel && index <= officeLevel->GetOfficeCnt(); ++index) {
      cl_Office* office = tree.GetOffice(level, index);
      if (!office) continue;
      std::vector<int> voters;
      (void)office->GetVoters(voters);
      (void)tree.GetOfficeByID(office->GetType());
      yarvo::kernel::cl_UnicodeString tooltip;
      tree.GenerateTooltip(tooltip, office, static_cast<int>(level), static_cast<int>(index));
      office->RemoveApplicant(office->GetApplicant(0));
    }
  }
  unsigned count = 0, group = 0;
  char const* name = nullptr;
  int officeID = 0;
  for (unsigned i = 0; tree.GetOfficeServantInfo(i, count, name, group, officeID); ++i) {
  }
  yarvo::cl_SmartPointer<cl_TreeRoot> root = new cl_TreeRoot();
  tree.UpdateGUIOfficeTree(*root);
  tree.RemoveApplicant(1);
  tree.Ping5Minutes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  uint8_t const choice = data[0];
  if (choice & 1) {
    yarvo::cl_SmartPointer<cl_OfficeCommand> command = new cl_OfficeCommand();
    gamefuzz::NetRoundTrip(*command, data + 1, size - 1);
    return 0;
  }
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  std::vector<gamefuzz::ReadAs> const versions = {{cl_OfficeTree::m_cs, (choice >> 1) & 1u},
                                                  {cl_Office::m_cs, 1u + ((choice >> 2) & 3u)}};
  gamefuzz::LoadEachAndSave<cl_OfficeTree>(data + 1, size - 1, versions,
                                           cl_OrvelWorld::SavegameClasses(), Exercise);
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
