// The world's quest system and its quests as a savegame holds them: the first byte chooses the
// version a quest's record is read as when the stream names none, the rest is the stream. Any
// bytes must load or fail without crashing, hanging or allocating what the bytes cannot hold;
// what loaded is looked through and saves again.
#include <cstddef>
#include <cstdint>

#include "GameFuzz.h"
#include "kernel/Core.h"
#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "orvelgameobjects/QuestObject.h"
#include "orvelgameobjects/QuestSystem.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/ScriptRunContext.h"

using namespace yarvo::orvelgameobjects;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  gamefuzz::StartLibraries();
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  unsigned const version = data[0] % (cl_QuestObject::kRecordVersion + 2);
  gamefuzz::LoadEachAndSave<yarvo::kernel::cl_Serializeable>(
      data + 1, size - 1, {{cl_QuestObject::m_cs, version}},
      {{&cl_QuestSystem::m_cs, false},
       {&cl_QuestObject::m_cs, false},
       {&yarvo::playcore::cl_ScriptRunContext::m_cs, false},
       {&yarvo::playcore::cl_AliasDataHolder::m_cs, false},
       {&yarvo::kernel::cl_CoreNode::m_cs, false},
       {&yarvo::kernel::cl_PropertyMap::m_cs, false},
       {&yarvo::kernel::cl_PropertyID::m_cs, false},
       {&yarvo::kernel::cl_Property::m_cs, true}},
      [](yarvo::kernel::cl_Serializeable& object) {
        if (auto* quests = yarvo::DynamicCast<cl_QuestSystem>(&object)) {
          (void)quests->GetRunningQuest("Errand", nullptr, nullptr);
          (void)quests->GetMainQuests().size();
        } else if (auto* quest = yarvo::DynamicCast<cl_QuestObject>(&object)) {
          (void)quest->GetState();
          (void)quest->GetScriptFile().GetLength();
          (void)quest->GetQuestTitle().GetLength();
        }
      });
  gamefuzz::BreakNodeLoops(core, firstID);
  return 0;
}
