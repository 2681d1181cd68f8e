#include "orvelgameobjects/QuestSystem.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_QuestSystem, kernel::cl_Serializeable, 1)

en_Queststate cl_QuestSystem::TriggerQuest(char const* /*name*/, cl_Sim* /*actor*/, cl_OrvelObject* /*source*/) {
  return 0;
}

}  // namespace yarvo::orvelgameobjects

#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

void cl_OrvelWorld::SetCampaign(char const* name, char const* path) {
  cl_SmartPointer<cl_QuestSystem> quests = new cl_QuestSystem();
  quests->Init(name, path);
  m_spQuestSystem = quests;
}

kernel::cl_String cl_OrvelWorld::GetCampaignName() const {
  return m_spQuestSystem ? m_spQuestSystem->GetCampaignName() : kernel::cl_String();
}

kernel::cl_String cl_OrvelWorld::GetCampaignPath() const {
  return m_spQuestSystem ? m_spQuestSystem->GetCampaignPath() : kernel::cl_String();
}

}  // namespace yarvo::orvelgameobjects
