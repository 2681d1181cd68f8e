// The world's quest manager: binds quests to objects, starts and drives them. So far only the
// door by which a talk triggers a quest; the quest lists, missions and the campaign complete it.
#pragma once

#include <cstdint>

#include "kernel/Serializeable.h"
#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class cl_Sim;

// 0 created or reset, 1 started, 2 running, 3 completed, 4 ending, 5 finished or killed.
using en_Queststate = int32_t;

class cl_QuestSystem : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  cl_QuestSystem() = default;
  ~cl_QuestSystem() override = default;
  char const* NameOfClass() const override { return "cl_QuestSystem"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Triggers the running quest of that name for the actor and source, else tries to start it;
  // 0 while no quest can run (no quest exists yet).
  virtual en_Queststate TriggerQuest(char const* name, cl_Sim* actor, cl_OrvelObject* source);

  // ---- the campaign (world creation) ----
  // Binds the quests to the campaign of that name, whose files lie under `path`.
  void Init(char const* campaignName, char const* campaignPath) {
    m_CampaignName = campaignName ? campaignName : "";
    m_CampaignPath = campaignPath ? campaignPath : "";
  }
  kernel::cl_String const& GetCampaignName() const { return m_CampaignName; }
  kernel::cl_String const& GetCampaignPath() const { return m_CampaignPath; }

 private:
  kernel::cl_String m_CampaignName;
  kernel::cl_String m_CampaignPath;
};

}  // namespace yarvo::orvelgameobjects
