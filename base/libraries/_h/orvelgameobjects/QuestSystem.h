// The world's quest manager: binds quests to objects, starts quests and missions, keeps the bound,
// waiting and running quests and drives them twice a second, stores the campaign's main quests,
// and records which campaign missions the user has won. The world makes it with its campaign.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/Array.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/UnicodeString.h"
#include "orvelgameobjects/QuestObject.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_OrvelObject;
class cl_Sim;

class cl_QuestSystem : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  struct st_MainQuest {
    kernel::cl_String m_Name;
    kernel::cl_UnicodeString m_Title;
    kernel::cl_UnicodeString m_Description;
  };
  // The folder of the campaign's missions, under the scripts folder.
  static constexpr char kMissionFolder[] = "Campaign/_Missions/";
  static constexpr float kUpdateInterval = 0.5f;
  static constexpr unsigned kRecordVersion = 1;

  cl_QuestSystem();
  ~cl_QuestSystem() override;
  char const* NameOfClass() const override { return "cl_QuestSystem"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // ---- the campaign (world creation) ----
  // Binds the quests to the campaign of that name, whose quest scripts lie under `path`. True.
  virtual bool Init(char const* campaignName, char const* campaignPath);
  kernel::cl_String const& GetCampaignName() const { return m_CampaignName; }
  kernel::cl_String const& GetCampaignPath() const { return m_CampaignPath; }
  bool IsInitialized() const { return m_bInitialized; }

  // ---- quests ----
  // A new quest bound to the source, its "Bind" run. False for a null name.
  bool BindQuest(char const* name, cl_OrvelObject* source);
  // Starts the quest for the actor (a running one for both counts as started). A quest that
  // belongs to another actor is refused; one whose start conditions fail waits when asked to.
  bool StartQuest(char const* name, cl_Sim* actor, cl_OrvelObject* source, bool keepWaiting);
  // The mission of "Campaign/_Missions/" for the dynasty, which is its source and actor.
  bool StartMission(char const* name, cl_Dynasty* dynasty);
  // The running quest is triggered at the source; else the quest is tried to start (1 started,
  // 0 not).
  en_Queststate TriggerQuest(char const* name, cl_Sim* actor, cl_OrvelObject* source);
  // Ends the first running quest of the name; false when none runs.
  bool StopQuest(char const* name);
  // Kills and drops every quest of the name (and source, when given) from all three lists.
  void KillQuest(char const* name, cl_OrvelObject* source);
  void KillQuest(cl_QuestObject* quest);
  // Resets and drops running quests of the name (and source, when given). True.
  bool ResetQuest(char const* name, cl_OrvelObject* source);
  bool ResetQuest(cl_QuestObject* quest);

  // The first waiting, then running, quest of the name (ASCII case ignored) for the actor and
  // source where given.
  cl_QuestObject* GetRunningQuest(char const* name, cl_Sim* actor, cl_OrvelObject* source);
  cl_QuestObject* GetBindedQuest(char const* name, cl_OrvelObject* source);
  // Appends the running quests whose actor is the dynasty (its missions).
  void GetRunningQuests(kernel::cl_Array<cl_SmartPointer<cl_QuestObject>>& out,
                        cl_Dynasty* dynasty);
  std::vector<cl_SmartPointer<cl_QuestObject>> const& GetBoundQuests() const { return m_Bound; }
  std::vector<cl_SmartPointer<cl_QuestObject>> const& GetRunningQuestList() const {
    return m_Running;
  }
  std::vector<cl_SmartPointer<cl_QuestObject>> const& GetWaitingQuests() const { return m_Waiting; }

  // ---- main quests ----
  // The main quest of the name; a new empty one when there is none.
  st_MainQuest& GetMainQuest(char const* name);
  bool SetMainQuestTitle(char const* name, kernel::cl_UnicodeString const& title);
  bool SetMainQuestDescription(char const* name, kernel::cl_UnicodeString const& description);
  std::vector<std::unique_ptr<st_MainQuest>> const& GetMainQuests() const { return m_MainQuests; }

  // ---- campaign progress (section "UserConfig", key "cp_<base>_<n>") ----
  static void CampaignWon(char const* missionName);
  static bool CampaignPlayable(char const* missionName);
  // Splits "<base>_<n>" at the last "_": the number, -1 without "_" (the whole name is the base).
  static int TranslateCampaignName(char const* name, kernel::cl_String& baseName);
  // "cp_" + base + "_" + n, lower case.
  static kernel::cl_String GetCampaignKey(kernel::cl_String const& baseName, int mission);

  // Every 0.5 s: takes up waiting quests, moves the running ones on and ends the completed.
  // Result 2 (handled, go on).
  virtual int PhysicsFrame(float time, float elapsed);

  // ---- savegame
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  // A new quest of the folder and name with the source.
  cl_SmartPointer<cl_QuestObject> NewQuest(char const* folder, char const* name,
                                           cl_OrvelObject* source);

  std::vector<cl_SmartPointer<cl_QuestObject>> m_Bound;
  std::vector<cl_SmartPointer<cl_QuestObject>> m_Running;
  std::vector<cl_SmartPointer<cl_QuestObject>> m_Waiting;
  std::vector<std::unique_ptr<st_MainQuest>> m_MainQuests;
  kernel::cl_String m_CampaignPath;
  kernel::cl_String m_CampaignName;
  float m_fUpdateInterval = kUpdateInterval;
  float m_fAccumulator = 0.0f;
  bool m_bInitialized = false;
  // Between Load and LinkObjects: how many links each list read.
  int32_t m_LoadedCounts[3] = {0, 0, 0};
};

}  // namespace yarvo::orvelgameobjects
