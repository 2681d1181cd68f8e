// The world's cutscene manager and its cutscenes as a savegame holds them: the first byte chooses
// the version a cutscene's record is read as when the stream names none (the manager's follows
// it: below 2 it has no node of its own), the rest is the stream. Any bytes must load or fail
// without crashing, hanging or allocating what the bytes cannot hold; what loaded is looked
// through and saves again.
#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/CutsceneMgr.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  unsigned const version = data[0] % (cl_Cutscene::kRecordVersion + 2);
  gamefuzz::LoadEachAndSave<yarvo::kernel::cl_CoreNode>(
      data + 1, size - 1, {{cl_Cutscene::m_cs, version}, {cl_CutsceneMgr::m_cs, version % 3}},
      {{&cl_CutsceneMgr::m_cs, false},
       {&cl_Cutscene::m_cs, false},
       {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
       {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      [](yarvo::kernel::cl_CoreNode& node) {
        if (auto* manager = yarvo::DynamicCast<cl_CutsceneMgr>(&node)) {
          (void)manager->GetCutscene("Wedding", "owner", nullptr);
        } else if (auto* cutscene = yarvo::DynamicCast<cl_Cutscene>(&node)) {
          (void)cutscene->GetParticipants().size();
          (void)cutscene->GetAlias("owner");
          (void)cutscene->GetMeasureLockTime();
        }
      });
  // Links between loaded nodes may close loops that counted references never free.
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
