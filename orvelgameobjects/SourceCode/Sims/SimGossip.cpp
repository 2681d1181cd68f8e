// The sim's share of the gossip: what it hears of outsiders' deeds from another sim, what it
// tells, and the quests a talk can start.
#include <vector>

#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/QuestSystem.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"

namespace yarvo::orvelgameobjects {

namespace {
// Events whose remaining lifetime is this many days or less are over.
constexpr float kFinishedLifetime = 0.001f;

// A copy of the memory's entries, in its order: both memories may be one (sims of one dynasty
// share their dynasty's), and adding must not disturb the walk.
std::vector<st_MemoryEntry> Entries(cl_SimMemory const& memory) {
  std::vector<st_MemoryEntry> entries;
  for (auto const& [actor, entry] : memory.GetMemoryEventContainer()) entries.push_back(entry);
  return entries;
}

bool SameDynasty(int a, int b) { return a != -1 && a == b; }
}  // namespace

cl_SimMemory* cl_Sim::GetMemory() {
  if (cl_Dynasty* dynasty = GetDynasty()) {
    if (cl_SimMemory* memory = DynastyObject(dynasty)->GetMemory()) return memory;
  }
  if (cl_Dynasty* served = GetServantDynasty()) {
    if (cl_SimMemory* memory = DynastyObject(served)->GetMemory()) return memory;
  }
  return m_CharacterSystem ? m_CharacterSystem->GetMemory() : nullptr;
}

int cl_Sim::Talk(cl_Sim* other, bool evidenceOnly) {
  if (!other || !m_pWorld || other == this) return 0;
  cl_SimMemory* mine = GetMemory();
  cl_SimMemory* theirs = other->GetMemory();
  if (!mine || !theirs) return 0;
  mine->ClearFinishedEvents();
  theirs->ClearFinishedEvents();
  int added = 0;
  for (st_MemoryEntry const& entry : Entries(*theirs)) {
    cl_SimMemoryEvent* event = entry.m_spEvent;
    if (!event || entry.m_Quality <= 0) continue;
    if (evidenceOnly && !event->m_IsEvidence) continue;
    if (event->m_Used != 0 || event->m_Lifetime <= kFinishedLifetime) continue;
    // Nobody passes on what is known of the deeds of the speaker's or the listener's family.
    cl_OrvelObject* actor = m_pWorld->GetOrvelObjectByID(event->m_ActorID);
    if (!actor || SameDynasty(actor->GetDynastyId(), other->GetDynastyId()) ||
        SameDynasty(actor->GetDynastyId(), GetDynastyId()))
      continue;
    if (mine->AddMemoryEvent(event, other->GetID(), entry.m_InfoType + 1)) ++added;
  }
  return added;
}

int cl_Sim::TradeMemoryEvents(cl_Sim* other, cl_Sim* actorFilter, bool /*unused*/) {
  if (!other) return 0;
  cl_SimMemory* mine = GetMemory();
  cl_SimMemory* theirs = other->GetMemory();
  if (!mine || !theirs) return 0;
  int added = 0;
  for (st_MemoryEntry const& entry : Entries(*mine)) {
    cl_SimMemoryEvent* event = entry.m_spEvent;
    if (!event || (actorFilter && event->m_ActorID != actorFilter->GetID())) continue;
    if (theirs->AddMemoryEvent(event, other->GetID(), entry.m_InfoType + 1)) ++added;
  }
  return added;
}

bool cl_Sim::QuestTalk(cl_Sim* other) {
  if (!other || !other->HasQuest() || !m_pWorld) return false;
  // Whether the sim is a player's, not whether it is this peer's player's: every peer runs the
  // talk and must start the same quest.
  cl_Dynasty* dynasty = GetDynasty();
  if (!DynastyIsPlayer(dynasty)) return false;
  cl_QuestSystem* quests = m_pWorld->GetQuestSystem();
  if (!quests) return false;
  quests->TriggerQuest(other->GetQuest().GetBuffer(), this, other);
  return true;
}

}  // namespace yarvo::orvelgameobjects
