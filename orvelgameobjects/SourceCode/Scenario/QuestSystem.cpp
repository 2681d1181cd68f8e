/*
 * Keeps a campaign's quests and missions and carries them from the first trigger to their end. A
 * quest may be bound beforehand; it then starts into the running list or, when its conditions fail
 * and the caller wishes it, waits for the periodic update to start it. That update also ends
 * running quests that are complete. One quest object can stand in the bound list and in another
 * list at once, so kills go through all three. Won missions are marked in the user's settings,
 * where the following mission looks for them. On loading, LinkObjects needs the counts that Load
 * stored.
 */
#include "orvelgameobjects/QuestSystem.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../World/RecordBounds.h"
#include "kernel/Ascii.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "playcore/Game.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_QuestSystem, kernel::cl_Serializeable, 1)

namespace {

constexpr int kQuestSystemMaxTextBytes = 4096;

using t_Quests = std::vector<cl_SmartPointer<cl_QuestObject>>;

// Case does not count, and a missing name is the same as an empty one.
bool SameName(cl_QuestObject const& quest, char const* name) {
  char const* own = quest.GetQuestName().GetBuffer();
  return kernel::EqualsNoCase(own ? own : "", name ? name : "");
}

playcore::i_Game* Game() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

cl_OrvelWorld* World() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<cl_OrvelWorld>(core->FindNode("\\World")) : nullptr;
}

// Kills and drops every quest of the list that `match` picks.
template <class Match>
void KillIn(t_Quests& quests, Match match) {
  // The copy keeps the quests alive past the erase, and the kill loop walks it. They leave the
  // list first, so a KillQuest that came back into the system would no longer find them there, and
  // a changed list cannot upset the loop.
  t_Quests const killed = quests;
  std::erase_if(
      quests, [&](cl_SmartPointer<cl_QuestObject> const& quest) { return quest && match(*quest); });
  for (auto const& quest : killed) {
    if (quest && match(*quest)) quest->KillQuest();
  }
}

}  // namespace

cl_QuestSystem::cl_QuestSystem() = default;
cl_QuestSystem::~cl_QuestSystem() = default;

bool cl_QuestSystem::Init(char const* campaignName, char const* campaignPath) {
  m_CampaignName = campaignName ? campaignName : "";
  m_CampaignPath = campaignPath ? campaignPath : "";
  m_bInitialized = true;
  return true;
}

// The new quest stands in no list yet; the caller decides where it goes. When Init refuses the
// folder and name, the smart pointer lets the object go and the caller gets null.
cl_SmartPointer<cl_QuestObject> cl_QuestSystem::NewQuest(char const* folder, char const* name,
                                                         cl_OrvelObject* source) {
  cl_SmartPointer<cl_QuestObject> quest = new cl_QuestObject();
  if (!quest->Init(folder, name)) return nullptr;
  quest->SetSource(source);
  return quest;
}

// ---- quests

bool cl_QuestSystem::BindQuest(char const* name, cl_OrvelObject* source) {
  // No earlier quest of the name is looked for: binding twice gives two entries, of which
  // GetBindedQuest finds the first.
  if (!name) return false;
  cl_SmartPointer<cl_QuestObject> quest =
      NewQuest(m_CampaignPath.GetBuffer() ? m_CampaignPath.GetBuffer() : "", name, source);
  if (!quest) return false;
  quest->BindQuest();
  m_Bound.push_back(quest);
  return true;
}

// True means the quest is under way; false also covers a quest that was just put on the waiting
// list. A bound quest is taken before a new one is made, and it stays in the bound list while it
// runs.
bool cl_QuestSystem::StartQuest(char const* name, cl_Sim* actor, cl_OrvelObject* source,
                                bool keepWaiting) {
  if (!name) return false;
  // The waiting list is searched as well, so a quest that already waits is not made a second time.
  if (GetRunningQuest(name, actor, source)) return true;
  cl_SmartPointer<cl_QuestObject> quest = GetBindedQuest(name, source);
  if (!quest)
    quest = NewQuest(m_CampaignPath.GetBuffer() ? m_CampaignPath.GetBuffer() : "", name, source);
  if (!quest) return false;
  // A quest that another actor took is not taken a second time.
  if (quest->GetActorID() > 0 && (!actor || quest->GetActorID() != SimObject(actor)->GetID()))
    return false;
  // The actor goes in before the conditions are tested, so that the test can depend on it.
  quest->SetActor(SimObject(actor));
  if (quest->CheckStartupRequirements()) {
    if (!quest->StartQuest()) return false;
    m_Running.push_back(quest);
    return true;
  }
  // Only failed conditions lead here. A quest whose StartQuest failed has already returned and
  // does not wait. PhysicsFrame tries the waiting ones again.
  if (keepWaiting) m_Waiting.push_back(quest);
  return false;
}

// The dynasty is source and actor in one, and a mission that is not bound is made from
// kMissionFolder instead of the campaign's path.
bool cl_QuestSystem::StartMission(char const* name, cl_Dynasty* dynasty) {
  if (!name) return false;
  cl_SmartPointer<cl_QuestObject> quest = GetBindedQuest(name, dynasty);
  if (!quest) quest = NewQuest(kMissionFolder, name, dynasty);
  if (!quest) return false;
  // Compared by object, not by name, so only a bound mission can be found here: one fresh from
  // NewQuest is in no list yet.
  for (auto const& running : m_Running) {
    if (running == quest) return true;
  }
  // An actor ID above 0 means taken. A mission held by dynasty 7 is refused to dynasty 9 and to a
  // null dynasty, while dynasty 7 itself gets past this test.
  if (quest->GetActorID() > 0 && (!dynasty || quest->GetActorID() != dynasty->GetID()))
    return false;
  quest->SetActor(dynasty);
  // A mission whose start conditions fail is dropped.
  if (!quest->CheckStartupRequirements() || !quest->StartQuest()) return false;
  m_Running.push_back(quest);
  return true;
}

en_Queststate cl_QuestSystem::TriggerQuest(char const* name, cl_Sim* actor,
                                           cl_OrvelObject* source) {
  if (!name) return 0;
  // Only a running quest is handed in or asked for; a waiting one is tried to start.
  for (auto const& quest : m_Running) {
    if (!quest || !SameName(*quest, name)) continue;
    // A null actor or source does not filter, so the first running quest that passes the remaining
    // tests answers.
    if (actor && quest->GetActorID() != SimObject(actor)->GetID()) continue;
    if (source && quest->GetSourceID() != source->GetID()) continue;
    return quest->Trigger(source);
  }
  return StartQuest(name, actor, source, false) ? 1 : 0;
}

// The first running quest of the name decides the result. It is not taken out of the list here;
// PhysicsFrame does that once its state is 5.
bool cl_QuestSystem::StopQuest(char const* name) {
  for (auto const& quest : m_Running) {
    if (quest && SameName(*quest, name)) return quest->StopQuest();
  }
  return false;
}

void cl_QuestSystem::KillQuest(char const* name, cl_OrvelObject* source) {
  // With no source given, the quests of this name go whatever their source is.
  auto const match = [&](cl_QuestObject& quest) {
    return SameName(quest, name) && (!source || quest.GetSourceID() == source->GetID());
  };
  KillIn(m_Bound, match);
  KillIn(m_Waiting, match);
  KillIn(m_Running, match);
}

void cl_QuestSystem::KillQuest(cl_QuestObject* quest) {
  if (!quest) return;
  // The lists may hold the last references. This one keeps the object alive across all three
  // passes, which compare by its address.
  cl_SmartPointer<cl_QuestObject> held = quest;
  auto const match = [quest](cl_QuestObject& other) { return &other == quest; };
  KillIn(m_Bound, match);
  KillIn(m_Waiting, match);
  KillIn(m_Running, match);
}

bool cl_QuestSystem::ResetQuest(char const* name, cl_OrvelObject* source) {
  // Copied before the erase, because the matching quests are reset only after they have left the
  // list and need an owner until then.
  t_Quests const reset = m_Running;
  auto const match = [&](cl_QuestObject& quest) {
    return SameName(quest, name) && (!source || quest.GetSourceID() == source->GetID());
  };
  std::erase_if(m_Running, [&](cl_SmartPointer<cl_QuestObject> const& quest) {
    return quest && match(*quest);
  });
  for (auto const& quest : reset) {
    if (quest && match(*quest)) quest->Reset();
  }
  return true;
}

bool cl_QuestSystem::ResetQuest(cl_QuestObject* quest) {
  if (!quest) return false;
  cl_SmartPointer<cl_QuestObject> held = quest;
  // The size tells whether the quest was running. One that was not in the list is not reset,
  // though the answer is still true.
  std::size_t const before = m_Running.size();
  std::erase_if(m_Running,
                [quest](cl_SmartPointer<cl_QuestObject> const& other) { return other == quest; });
  if (m_Running.size() != before) quest->Reset();
  return true;
}

// Waiting quests count as running here and are searched first. A null actor or source leaves that
// test out.
cl_QuestObject* cl_QuestSystem::GetRunningQuest(char const* name, cl_Sim* actor,
                                                cl_OrvelObject* source) {
  if (!name) return nullptr;
  for (t_Quests const* list : {&m_Waiting, &m_Running}) {
    for (auto const& quest : *list) {
      if (!quest || !SameName(*quest, name)) continue;
      if (actor && quest->GetActorID() != SimObject(actor)->GetID()) continue;
      if (source && quest->GetSourceID() != source->GetID()) continue;
      return quest;
    }
  }
  return nullptr;
}

// The pointer is borrowed from the list. A caller that goes on to change the lists should hold it
// in a smart pointer, as StartQuest does.
cl_QuestObject* cl_QuestSystem::GetBindedQuest(char const* name, cl_OrvelObject* source) {
  if (!name) return nullptr;
  for (auto const& quest : m_Bound) {
    if (quest && SameName(*quest, name) && (!source || quest->GetSourceID() == source->GetID()))
      return quest;
  }
  return nullptr;
}

void cl_QuestSystem::GetRunningQuests(kernel::cl_Array<cl_SmartPointer<cl_QuestObject>>& out,
                                      cl_Dynasty* dynasty) {
  // Only quests whose actor is the dynasty itself are listed, as StartMission sets it; a quest
  // taken by a sim carries the sim's ID instead. Matches are added to what the array already
  // holds.
  if (!World() || !dynasty) return;
  for (auto const& quest : m_Running) {
    if (quest && quest->GetActorID() == dynasty->GetID()) out.Add(quest);
  }
}

// ---- main quests

cl_QuestSystem::st_MainQuest& cl_QuestSystem::GetMainQuest(char const* name) {
  for (auto const& main : m_MainQuests) {
    if (kernel::EqualsNoCase(main->m_Name.GetBuffer() ? main->m_Name.GetBuffer() : "",
                             name ? name : ""))
      return *main;
  }
  // A missing main quest is made on first use, so title and description may be set in either
  // order. Each one is allocated on its own, so the reference returned stays good when the vector
  // grows.
  auto main = std::make_unique<st_MainQuest>();
  main->m_Name = name ? name : "";
  m_MainQuests.push_back(std::move(main));
  return *m_MainQuests.back();
}

bool cl_QuestSystem::SetMainQuestTitle(char const* name, kernel::cl_UnicodeString const& title) {
  if (!name) return false;
  GetMainQuest(name).m_Title = title;
  return true;
}

bool cl_QuestSystem::SetMainQuestDescription(char const* name,
                                             kernel::cl_UnicodeString const& description) {
  if (!name) return false;
  GetMainQuest(name).m_Description = description;
  return true;
}

// ---- campaign progress

int cl_QuestSystem::TranslateCampaignName(char const* name, kernel::cl_String& baseName) {
  std::string const whole(name ? name : "");
  // The last underscore splits the name: "Nord_See_3" gives "Nord_See" and 3. With no underscore
  // the whole name is the base and the answer is -1. A tail that does not begin with a number
  // gives 0 through atoi, as "Nord_See" does.
  std::size_t const cut = whole.rfind('_');
  if (cut == std::string::npos) {
    baseName = whole.c_str();
    return -1;
  }
  baseName = whole.substr(0, cut).c_str();
  return std::atoi(whole.c_str() + cut + 1);
}

kernel::cl_String cl_QuestSystem::GetCampaignKey(kernel::cl_String const& baseName, int mission) {
  // Base "Nord_See" and mission 3 give "cp_nord_see_3". Lower case makes the key the same however
  // the name was written.
  std::string key = "cp_" + std::string(baseName.GetBuffer() ? baseName.GetBuffer() : "") + "_" +
                    std::to_string(mission);
  return kernel::cl_String(kernel::LowerAscii(key).c_str());
}

void cl_QuestSystem::CampaignWon(char const* missionName) {
  kernel::cl_String base;
  int const mission = TranslateCampaignName(missionName, base);
  // A tail without a number comes back as 0, and such a name leaves no mark.
  if (mission == 0) return;
  playcore::i_Game* game = Game();
  if (!game) return;
  game->SetSettingInt("UserConfig", GetCampaignKey(base, mission).GetBuffer(), 1);
  cl_OrvelWorld::SaveUserConfig();
}

bool cl_QuestSystem::CampaignPlayable(char const* missionName) {
  kernel::cl_String base;
  int const mission = TranslateCampaignName(missionName, base);
  // A first mission needs no win before it, nor does a name without a mission number. From 2 on
  // the mission before must be won: "Nord_See_3" looks for "cp_nord_see_2", the key that
  // CampaignWon sets.
  if (mission < 2) return true;
  playcore::i_Game* game = Game();
  if (!game) return false;
  if (game->GetSettingInt("DEBUG", "EnableAllCampaigns", 0) == 1) return true;
  return game->GetSettingInt("UserConfig", GetCampaignKey(base, mission - 1).GetBuffer(), 0) != 0;
}

// ---- the update

int cl_QuestSystem::PhysicsFrame(float time, float elapsed) {
  // The frame that finds the interval reached does the work. With an interval of 1.0 and frames of
  // 0.4 the sum goes 0.4, 0.8, 1.2 and the next call updates.
  if (m_fAccumulator < m_fUpdateInterval) {
    m_fAccumulator += elapsed;
    return 2;
  }
  // Waiting quests: gone once started elsewhere, started once their conditions hold.
  t_Quests const waiting = m_Waiting;
  for (auto const& quest : waiting) {
    if (!quest) continue;
    bool drop = quest->GetState() != 0;
    // Only a quest that really started moves over. If its conditions or its start fail, it stays
    // and is tried again at the next update.
    if (!drop && quest->CheckStartupRequirements() && quest->StartQuest()) {
      m_Running.push_back(quest);
      drop = true;
    }
    // The erase is on the member while the loop walks the copy, so the loop's iterators stay
    // valid.
    if (drop) std::erase(m_Waiting, quest);
  }
  // Running quests: a completed one ends; one that cannot end stays as it is and is looked at
  // again at the next update, never again at once.
  t_Quests const running = m_Running;
  for (auto const& quest : running) {
    if (!quest) continue;
    quest->ProcessPhysicsEvent(time, elapsed);
    // A quest that ended is stepped again at once, so it can pass through several ends in one
    // update if its state comes back to 2 or 3.
    while ((quest->GetState() == 2 || quest->GetState() == 3) && quest->CheckEnd()) {
      if (!quest->StopQuest()) break;
      quest->ProcessPhysicsEvent(time, elapsed);
    }
    if (quest->GetState() == 5) std::erase(m_Running, quest);
  }
  // This frame's time was not added above, so the sum starts again from it and not from 0.
  m_fAccumulator = elapsed;
  return 2;
}

// ---- savegame

bool cl_QuestSystem::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::CollectObjects(stream)) return false;
  for (t_Quests const* list : {&m_Bound, &m_Running, &m_Waiting}) {
    for (auto const& quest : *list) {
      if (quest) quest->CollectObjects(stream);
    }
  }
  return true;
}

bool cl_QuestSystem::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::Save(stream)) return false;
  stream << m_fUpdateInterval << m_fAccumulator << m_CampaignPath << m_CampaignName;
  // The order is bound, running, waiting. Load reads the counts and LinkObjects the links in the
  // same order, so a change here has to be made in both.
  for (t_Quests const* list : {&m_Bound, &m_Running, &m_Waiting}) {
    stream << static_cast<int32_t>(list->size());
    for (auto const& quest : *list) stream.WriteLinkID(quest.Get());
  }
  stream << static_cast<int32_t>(m_MainQuests.size());
  for (auto const& main : m_MainQuests)
    stream << main->m_Name << main->m_Title << main->m_Description;
  return true;
}

bool cl_QuestSystem::Load(kernel::cl_SerializeStream& stream) {
  if (stream.GetClassVersion(m_cs) > kRecordVersion) return false;
  if (!kernel::cl_Serializeable::Load(stream)) return false;
  // The values go into locals and are taken over only at the end, so a record that breaks off
  // leaves this class's own fields as they were.
  float interval = 0.0f, accumulator = 0.0f;
  kernel::cl_String path, name;
  if (!record::ReadFloat(stream, interval) || !record::ReadFloat(stream, accumulator) ||
      !record::ReadText(stream, path, kQuestSystemMaxTextBytes) ||
      !record::ReadText(stream, name, kQuestSystemMaxTextBytes)) {
    return false;
  }
  int32_t counts[3] = {0, 0, 0};
  for (int32_t& count : counts) {
    if (!record::ReadInt(stream, count) || !record::Holds(stream, count, 4)) return false;
    for (int i = 0; i < count; ++i) stream.ReadLinkID();
  }
  int32_t mains = 0;
  // A main quest holds at least its three counts.
  if (!record::ReadInt(stream, mains) || !record::Holds(stream, mains, 12)) return false;
  std::vector<std::unique_ptr<st_MainQuest>> loaded;
  for (int i = 0; i < mains; ++i) {
    auto main = std::make_unique<st_MainQuest>();
    if (!record::ReadText(stream, main->m_Name, kQuestSystemMaxTextBytes) ||
        !record::ReadUnicodeText(stream, main->m_Title, kQuestSystemMaxTextBytes) ||
        !record::ReadUnicodeText(stream, main->m_Description, kQuestSystemMaxTextBytes)) {
      return false;
    }
    loaded.push_back(std::move(main));
  }
  // The interval is the system's own; a record cannot make the update run every frame.
  (void)interval;
  m_fAccumulator = accumulator;
  m_CampaignPath = path;
  m_CampaignName = name;
  // The quests themselves are not there yet; LinkObjects fills the lists from these counts.
  for (int i = 0; i < 3; ++i) m_LoadedCounts[i] = counts[i];
  m_MainQuests = std::move(loaded);
  return true;
}

bool cl_QuestSystem::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_Serializeable::LinkObjects(stream)) return false;
  t_Quests* lists[3] = {&m_Bound, &m_Running, &m_Waiting};
  for (int l = 0; l < 3; ++l) {
    lists[l]->clear();
    for (int i = 0; i < m_LoadedCounts[l]; ++i) {
      // A link to something other than a quest leaves a null entry, which is why loops that use a
      // quest test it first.
      lists[l]->emplace_back(yarvo::DynamicCast<cl_QuestObject>(stream.LinkSerializeable()));
    }
    m_LoadedCounts[l] = 0;
  }
  return true;
}

bool cl_QuestSystem::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const result = kernel::cl_Serializeable::PostLoadObjects(stream);
  // A loaded system gets its campaign from the record and not from Init, so the mark is set here.
  m_bInitialized = true;
  return result;
}

}  // namespace yarvo::orvelgameobjects

namespace yarvo::orvelgameobjects {

void cl_OrvelWorld::SetCampaign(char const* name, char const* path) {
  // Each call makes a new quest system, so the quests and main quests of the world's previous one
  // do not carry over.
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
