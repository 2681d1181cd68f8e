/*
 * Stores what its owner knows of others' deeds as entries sorted by the actor's ID, each pairing
 * an event with this memory's own source, quality and info type. The event itself is shared
 * between memories, so its lifetime and used mark reach each holder, while the quality is private
 * to the entry. AddMemoryEvent takes knowledge in, rating it by a static table read from the
 * database on first need. Queries weigh the evidence, and NotifyRoundEnd ages events and drops the
 * expired ones from their other owners too. Loading takes Load, then LinkObjects, then
 * PostLoadObjects, because events are saved only as links.
 */
#include "orvelgameobjects/SimMemory.h"

#include <cstddef>
#include <iterator>
#include <tuple>
#include <utility>

#include "../World/RecordBounds.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// The saved version decides how Load and LinkObjects read a record: 0 has no data here, 1 ends
// with a link to the owner, 2 and later with a link to the world, and anything below 3 is trimmed
// after linking. A change to what Save writes needs a new number and a branch there.
YARVO_IMPLEMENT_CLASS(cl_SimMemory, kernel::cl_CoreNode, 3)

std::vector<int32_t> cl_SimMemory::ms_Quality;
// Kept apart from the vector's size, since a table without rows also leaves the vector empty and
// would otherwise be read again at each lookup.
bool cl_SimMemory::ms_QualityLoaded = false;

namespace {

constexpr char const* kSimMemorySyncFile = "SourceCode\\SimObjects\\SimMemory";
// An event whose lifetime is below this has expired.
constexpr float kExpired = 0.0001f;
// An event whose lifetime is at most this is finished.
constexpr float kFinished = 0.001f;
// Memories written before version 3 kept at most this many entries.
constexpr std::size_t kOldMemoryLimit = 33;
// Evidence against an actor counts as a crime above this weight.
constexpr float kCrimeThreshold = 2.0f;
// Rows of "MemoryInfoQuality" beyond this are no hops the game can make.
constexpr int kMaxQualityRows = 4096;
// Bytes of one saved entry: key, source, quality, info type and the event's link.
constexpr int kEntryBytes = 20;

services::cl_LogSystem& SimMemoryLog() { return *services::cl_LogSystem::GetInstance(); }

// Returns false so that Load can log and give up in one statement.
bool Damaged(char const* what) {
  SimMemoryLog().LogError(
      "@subsystem cl_SimMemory: the record is damaged at its %s; nothing loaded", what);
  return false;
}

// Being used ends an event as surely as running out of time does. GetEventById tests only the
// lifetime, so a used event is still found there until it is cleared.
bool Finished(cl_SimMemoryEvent const& event) {
  return event.m_Lifetime <= kFinished || event.m_Used != 0;
}

}  // namespace

// ---- the quality table

void cl_SimMemory::CreateMembers() {
  // Without a database or table the flag stays false, and the next lookup tries again.
  if (ms_QualityLoaded) return;
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* database =
      core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
           : nullptr;
  services::cl_Table* table = database ? database->GetTable("MemoryInfoQuality") : nullptr;
  if (!table) return;
  // Row IDs start at 0, so a highest ID of 5 makes 6 rows.
  int rows = table->GetMaxRecordID() + 1;
  if (rows > kMaxQualityRows) {
    SimMemoryLog().LogWarning(
        "@subsystem cl_SimMemory: \"MemoryInfoQuality\" has rows up to %d; those from %d on are "
        "ignored",
        rows - 1, kMaxQualityRows);
    rows = kMaxQualityRows;
  }
  // IDs without a record keep -1, which AddMemoryEvent refuses like a quality of 0. The test for a
  // positive count keeps a negative one from turning into a huge size.
  ms_Quality.assign(static_cast<std::size_t>(rows > 0 ? rows : 0), -1);
  for (int row = 0; row < rows; ++row) {
    if (services::cl_Record* record = table->GetRecord(row))
      ms_Quality[static_cast<std::size_t>(row)] = record->GetInt("quality");
  }
  ms_QualityLoaded = true;
}

// The next DetermineInfoQuality reads the table afresh.
void cl_SimMemory::CleanUpLookUps() {
  ms_Quality.clear();
  ms_QualityLoaded = false;
}

// The info type is the row number. Gossip raises it by one per telling, so news stops spreading
// once it runs past the table or meets a row without positive quality.
int cl_SimMemory::DetermineInfoQuality(int infoType) {
  CreateMembers();
  if (infoType < 0 || static_cast<std::size_t>(infoType) >= ms_Quality.size()) return 0;
  return ms_Quality[static_cast<std::size_t>(infoType)];
}

// ---- owner and world

void cl_SimMemory::SetOwner(cl_OrvelObject* owner) {
  // A null owner leaves the earlier ID in place.
  if (owner) m_OwnerID = owner->GetID();
}

void cl_SimMemory::SetWorld(cl_OrvelWorld* world) { m_pWorld = world; }

cl_OrvelWorld* cl_SimMemory::GetWorld() const { return m_pWorld.Get(); }

cl_OrvelObject* cl_SimMemory::ObjectByID(int id) const {
  cl_OrvelWorld* world = m_pWorld.Get();
  return world ? world->GetOrvelObjectByID(id) : nullptr;
}

// ---- entries

bool cl_SimMemory::AddMemoryEvent(cl_SimMemoryEvent* event, int sourceID, int infoType) {
  if (!event) return false;
  int const quality = DetermineInfoQuality(infoType);
  if (quality <= 0) return false;
  // Actor 0 searches the entries of all actors. An event that has expired comes back as null and
  // counts as unknown here.
  if (st_MemoryEntry* known = GetEventById(event->m_ID, 0)) {
    // Better knowledge replaces the worse; the same or worse changes nothing.
    if (known->m_Quality >= quality) return false;
    known->m_Quality = quality;
    known->m_SourceID = sourceID;
    known->m_InfoType = infoType;
    return true;
  }
  // Runs after the lookup and before the insertion: it drops an expired entry of the same event,
  // so the new one does not stand beside it.
  ClearFinishedEvents();
  st_MemoryEntry entry;
  entry.m_spEvent = event;
  entry.m_SourceID = sourceID;
  entry.m_Quality = quality;
  entry.m_InfoType = infoType;
  // After the entries already kept under the actor.
  m_Events.emplace(event->m_ActorID, std::move(entry));
  // NotifyRoundEnd finds the other memories holding the event through this list, so the owner has
  // to be set before events are added.
  event->AddOwner(m_OwnerID);
  return true;
}

// Actor 0 means any actor, at the price of a full walk; another ID narrows it to that actor's
// entries. The result points into the map and is good only until its entry is removed.
st_MemoryEntry* cl_SimMemory::GetEventById(int eventID, int actorID) {
  auto first = m_Events.begin();
  auto last = m_Events.end();
  if (actorID != 0) std::tie(first, last) = m_Events.equal_range(actorID);
  for (auto it = first; it != last; ++it) {
    cl_SimMemoryEvent* event = it->second.m_spEvent;
    if (!event || event->m_ID != eventID) continue;
    // The first entry with the ID decides, even when it has expired.
    return event->m_Lifetime < kExpired ? nullptr : &it->second;
  }
  return nullptr;
}

bool cl_SimMemory::GetMemoryEventsByActor(int actorID, std::vector<st_MemoryEntry*>& out,
                                          bool onlyEvidence) {
  // Results are appended to what the caller's vector already holds, and finished events are
  // included. The return value is true even if nothing matched.
  auto [first, last] = m_Events.equal_range(actorID);
  for (auto it = first; it != last; ++it) {
    cl_SimMemoryEvent* event = it->second.m_spEvent;
    if (event && (!onlyEvidence || event->m_IsEvidence)) out.push_back(&it->second);
  }
  return true;
}

bool cl_SimMemory::GetMemoryEventsByVictim(int victimID, std::vector<st_MemoryEntry*>& out,
                                           bool onlyEvidence) {
  // The map is sorted by actor, so a search by victim has to look at each entry.
  for (auto& [actor, entry] : m_Events) {
    cl_SimMemoryEvent* event = entry.m_spEvent;
    if (event && event->m_VictimID == victimID && (!onlyEvidence || event->m_IsEvidence))
      out.push_back(&entry);
  }
  return true;
}

// Counts by the used mark alone; neither the entry's quality nor the event's remaining lifetime
// matters.
int cl_SimMemory::CountUnusedEvidencesAgainst(int actorID) {
  int count = 0;
  auto [first, last] = m_Events.equal_range(actorID);
  for (auto it = first; it != last; ++it) {
    cl_SimMemoryEvent* event = it->second.m_spEvent;
    if (event && event->m_IsEvidence && event->m_Used == 0) ++count;
  }
  return count;
}

// Adds one node per actor whose unused evidence weighs enough. It relies on the map keeping an
// actor's entries side by side: the inner loop sums one such run and leaves the iterator at the
// next actor.
bool cl_SimMemory::AddCrimes(int dynastyID, kernel::cl_CoreNode* list) {
  if (!list) return false;
  for (auto it = m_Events.begin(); it != m_Events.end();) {
    int const actor = it->first;
    float total = 0.0f;
    for (; it != m_Events.end() && it->first == actor; ++it) {
      cl_SimMemoryEvent* event = it->second.m_spEvent;
      if (event && event->m_IsEvidence && event->m_Used == 0) total += event->GetEvidenceValue();
    }
    // Evidence of 1.5 and 1.0 sums to 2.5 and is listed; a sum of exactly 2.0 is not. Skipping is
    // fine here, as the inner loop has already moved on.
    if (total <= kCrimeThreshold) continue;
    cl_SmartPointer<kernel::cl_CoreNode> crime = new kernel::cl_CoreNode();
    crime->SetValueInt("DynastyID", dynastyID);
    crime->SetValueInt("ActorID", actor);
    crime->SetValueFloat("CrimeTotal", total);
    list->AddLink(*crime);
  }
  return true;
}

// Draws one crime scene at random, with a chance in proportion to its weight. Only evidence with a
// victim takes part, and a settlement narrows it to places there that are not sims.
cl_OrvelObject* cl_SimMemory::GetCrimeLocation(cl_Settlement* settlement) {
  // The places in the order they first appear, each with the weight it was last seen with.
  std::vector<std::pair<int32_t, int32_t>> places;
  float total = 0.0f;
  for (auto const& [actor, entry] : m_Events) {
    cl_SimMemoryEvent const* event = entry.m_spEvent;
    if (!event || !event->m_IsEvidence || event->m_VictimID == -1) continue;
    if (settlement) {
      cl_OrvelObject* place = ObjectByID(event->m_CrimeSceneID);
      if (!place || place->GetSettlementId() != settlement->GetID() || AsSim(place)) continue;
    }
    // A negative weight would upset the running subtraction below. Zero is let in, but such a
    // place cannot be drawn.
    if (event->m_Weight < 0) continue;
    auto known = places.begin();
    while (known != places.end() && known->first != event->m_CrimeSceneID) ++known;
    if (known == places.end()) {
      places.emplace_back(event->m_CrimeSceneID, event->m_Weight);
    } else {
      known->second = event->m_Weight;
    }
    total = 0.0f;
    // Summed anew each time because a repeated scene replaces its weight instead of adding to it:
    // a place seen with 3 and then 5 counts 5, not 8.
    for (auto const& place : places) total += static_cast<float>(place.second);
  }
  cl_OrvelWorld* world = m_pWorld.Get();
  if (!world || places.empty() || total == 0.0f) return nullptr;
  // With weights 3 and 1 the total is 4. A draw of 3.5 is not below 3, leaves 0.5, and that is
  // below 1, so the second place is chosen. A draw equal to the total would pass them all and give
  // null.
  float rest = world->WorldRandf(total, kSimMemorySyncFile, __LINE__);
  for (auto const& [place, weight] : places) {
    if (rest < static_cast<float>(weight)) return world->GetOrvelObjectByID(place);
    rest -= static_cast<float>(weight);
  }
  return nullptr;
}

// Ends the event for each memory that shares it, but removes no entry; ClearFinishedEvents does
// that later. False means the event is unknown or had already expired.
bool cl_SimMemory::KillMemoryEvent(int eventID) {
  for (auto& [actor, entry] : m_Events) {
    cl_SimMemoryEvent* event = entry.m_spEvent;
    if (!event || event->m_ID != eventID) continue;
    if (event->m_Lifetime < kExpired) return false;
    event->m_Lifetime = 0.0f;
    return true;
  }
  return false;
}

// Takes the event out of this memory only and reports true even if it was not there, so
// NotifyRoundEnd can call it on any owner's memory.
bool cl_SimMemory::RemoveMemoryEvent(int eventID) {
  for (auto it = m_Events.begin(); it != m_Events.end(); ++it) {
    if (it->second.m_spEvent && it->second.m_spEvent->m_ID == eventID) {
      Erase(it);
      break;
    }
  }
  return true;
}

bool cl_SimMemory::RemoveMemoryEventsByActor(int actorID, bool onlyEvidence) {
  auto [it, last] = m_Events.equal_range(actorID);
  while (it != last) {
    cl_SimMemoryEvent* event = it->second.m_spEvent;
    // Erase hands back the following entry, which keeps the walk valid. An entry without event
    // survives when only evidence is to go.
    it = !onlyEvidence || (event && event->m_IsEvidence) ? Erase(it) : std::next(it);
  }
  return true;
}

void cl_SimMemory::ClearFinishedEvents() {
  for (auto it = m_Events.begin(); it != m_Events.end();) {
    cl_SimMemoryEvent* event = it->second.m_spEvent;
    // Entries without an event stay, as there is nothing to judge them by.
    it = event && Finished(*event) ? Erase(it) : std::next(it);
  }
}

void cl_SimMemory::ClearMemory() { m_Events.clear(); }

void cl_SimMemory::NotifyRoundEnd() {
  cl_OrvelWorld* world = m_pWorld.Get();
  for (auto it = m_Events.begin(); it != m_Events.end();) {
    // Holds the event while entries that refer to it are removed, since its ID and owner list are
    // still read in the loop below.
    cl_SmartPointer<cl_SimMemoryEvent> event = it->second.m_spEvent;
    if (!event) {
      ++it;
      continue;
    }
    // The lifetime belongs to the event, so the loss shows in each memory that holds it. An event
    // at 1.0 drops to 0 and expires in this call.
    event->m_Lifetime -= 1.0f;
    bool expires = Finished(*event);
    if (!expires && world) {
      auto* actor = AsSim(world->GetOrvelObjectByID(event->m_ActorID));
      // News of an actor who is dead, gone or not a sim expires early. Without a world this cannot
      // be tested, and only the lifetime and used mark count.
      expires = !actor || SimObject(actor)->GetState(STATE_DEAD);
    }
    if (!expires) {
      ++it;
      continue;
    }
    // Puts the event below both limits, so a memory not reached through the owner list also treats
    // it as finished.
    event->m_Lifetime = -1.0f;
    if (world) {
      for (int owner : event->GetOwners()) {
        cl_OrvelObject* object = world->GetOrvelObjectByID(owner);
        if (!AsDynasty(object) && !AsSim(object)) continue;
        cl_SimMemory* memory = object->GetMemory();
        // This memory's own entry is left to the Erase below: removing it here would invalidate
        // the iterator of the walk.
        if (memory && memory != this) memory->RemoveMemoryEvent(event->m_ID);
      }
    }
    it = Erase(it);
  }
}

// ---- what an entry names

cl_Sim* cl_SimMemory::GetMemoryEventActor(st_MemoryEntry const* entry) {
  if (!entry || !entry->m_spEvent) return nullptr;
  return AsSim(ObjectByID(entry->m_spEvent->m_ActorID));
}

cl_Sim* cl_SimMemory::GetMemoryEventVictim(st_MemoryEntry const* entry) {
  if (!entry || !entry->m_spEvent) return nullptr;
  return AsSim(ObjectByID(entry->m_spEvent->m_VictimID));
}

cl_Building* cl_SimMemory::GetMemoryEventLocation(st_MemoryEntry const* entry) {
  if (!entry || !entry->m_spEvent) return nullptr;
  return AsBuilding(ObjectByID(entry->m_spEvent->m_LocationID));
}

cl_Sim* cl_SimMemory::GetMemoryEventSource(st_MemoryEntry const* entry) {
  // The source is stored in the entry, not the event, so this works without an event.
  if (!entry) return nullptr;
  return AsSim(ObjectByID(entry->m_SourceID));
}

char const* cl_SimMemory::GetMemoryEventTypeName(st_MemoryEntry const* entry) {
  if (!entry || !entry->m_spEvent || !m_pWorld) return nullptr;
  // The buffer belongs to the event, so the pointer must not outlive it.
  return entry->m_spEvent->m_Name.GetBuffer();
}

// ---- savegame

bool cl_SimMemory::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  for (auto& [actor, entry] : m_Events) {
    // Save writes events and the world merely as links, so the objects behind them are gathered
    // here.
    if (entry.m_spEvent) entry.m_spEvent->CollectObjects(stream);
  }
  if (cl_OrvelWorld* world = m_pWorld.Get()) world->CollectObjects(stream);
  return true;
}

bool cl_SimMemory::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int32_t>(m_Events.size());
  for (auto const& [actor, entry] : m_Events) {
    // Load reads the fields in this same order. Four values and the link, at 4 bytes each, make
    // the 20 of kEntryBytes, which must change along with them.
    stream << actor << entry.m_SourceID << entry.m_Quality << entry.m_InfoType;
    stream.WriteLinkID(entry.m_spEvent);
  }
  stream.WriteLinkID(m_pWorld.Get());
  return true;
}

bool cl_SimMemory::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Cleared first, so that after a failed or version 0 load LinkObjects asks the stream for no
  // links.
  m_bLinksRead = false;
  m_Loaded.clear();
  // The first memories kept nothing of their own.
  if (version == 0) return true;

  int32_t count = 0;
  // The count is checked against what the stream can hold before memory is set aside for it.
  if (!record::ReadInt(stream, count) || !record::Holds(stream, count, kEntryBytes))
    return Damaged("entry count");
  // Read into a local list first: a record that breaks off leaves the present entries untouched.
  std::vector<std::pair<int32_t, st_MemoryEntry>> entries(static_cast<std::size_t>(count));
  for (auto& [actor, entry] : entries) {
    stream >> actor >> entry.m_SourceID >> entry.m_Quality >> entry.m_InfoType;
    stream.ReadLinkID();
  }
  // Version 1 linked the owning game object, later ones the world.
  if (!record::ReadLink(stream)) return Damaged("world");

  // Everything is read: the record takes effect. The links follow the stream's order.
  m_Events.clear();
  // The map sorts by actor and may differ from the stream's order, so the iterators are remembered
  // in the order read. No entry may be erased before LinkObjects has used them.
  m_Loaded.reserve(entries.size());
  for (auto& [actor, entry] : entries)
    m_Loaded.push_back(m_Events.emplace(actor, std::move(entry)));
  m_LoadVersion = version;
  m_bLinksRead = true;
  return true;
}

bool cl_SimMemory::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  if (!m_bLinksRead) return true;
  m_bLinksRead = false;
  // One link is taken for each one Load read, in the same order; skipping one would shift all that
  // follow. A link that yields no event leaves a null, which the other methods check for.
  for (t_Events::iterator it : m_Loaded)
    it->second.m_spEvent = yarvo::DynamicCast<cl_SimMemoryEvent>(stream.LinkSerializeable());
  m_Loaded.clear();
  kernel::cl_Serializeable* linked = stream.LinkSerializeable();
  if (m_LoadVersion >= 2) {
    m_pWorld = yarvo::DynamicCast<cl_OrvelWorld>(linked);
  } else {
    auto* owner = yarvo::DynamicCast<cl_OrvelObject>(linked);
    m_pWorld = owner ? owner->GetOrvelWorld() : nullptr;
  }
  // Memories before version 3 could grow without bound; only their first entries are kept.
  if (m_LoadVersion < 3 && m_Events.size() >= kOldMemoryLimit) {
    // Trims only after linking, when the remembered iterators are no longer needed. Of 40 entries
    // the last 7 in actor order go; with exactly 33 the range is empty.
    m_Events.erase(std::next(m_Events.begin(), static_cast<std::ptrdiff_t>(kOldMemoryLimit)),
                   m_Events.end());
  }
  return true;
}

bool cl_SimMemory::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  CreateMembers();
  return true;
}

}  // namespace yarvo::orvelgameobjects
