/*
 * Keeps the registry of deeds that actors are doing in the world. Init reads the definitions from
 * the "Action" table; CommitAction looks one up by name, hands a memory event to those concerned
 * and, if the definition asks for it, adds a running action. Stopping only marks an action, and
 * PingMinute ages the list and removes what is finished. Savegames hold the running actions but
 * not the definitions, and restoring takes two passes: Load reads data and link IDs, then
 * LinkObjects resolves the links in the same order.
 */
#include "orvelgameobjects/Action.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "RecordBounds.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/Sim.h"
#include "orvelgameobjects/SimMemory.h"
#include "orvelgameobjects/SimMemoryEvent.h"
#include "os/ByteOrder.h"
#include "playcore/Game.h"
#include "playcore/Measure.h"
#include "playcore/SpacialObjectIndex.h"
#include "playcore/TextSystem.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/PerfLog.h"
#include "services/Table.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ActionData, kernel::cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_Action, kernel::cl_CoreNode, 2)

namespace {

// A first value in this range is the record's version; any other is the actor of a record
// written before records had one.
constexpr int32_t kFirstVersion = 1;
constexpr int32_t kLastVersion = 10;
// Records of version 0 and 1 kept no time left: it is taken from the stopped flag.
constexpr int32_t kOldStoppedLifetime = 60;
constexpr int32_t kOldRunningLifetime = 360;
// The world version from which the object acted upon is in the record.
constexpr unsigned kWorldVersionWithVictimObject = 24;
// Bound of an action's or a value's name.
constexpr int kActionMaxNameBytes = 1 << 12;

// What a record holds, read apart before any of it is taken.
struct st_ActionRecord {
  // These defaults remain for whatever an older record lacks: a version 0 record has lock 0, and a
  // world before version 24 leaves the victim object at 0.
  int32_t m_ActorID = 0, m_MeasureID = -1, m_ID = 0, m_VictimID = 0, m_VictimObjectID = 0;
  int32_t m_MemoryEventID = -1, m_Reserved = -1, m_Lock = 0, m_TimeLeft = 0;
  bool m_Flag = false, m_Stopped = false;
  kernel::cl_String m_Name;
  std::set<int32_t> m_Observers;
  std::map<kernel::cl_String, int32_t> m_Values;
};

}  // namespace

// ---- one running action

cl_ActionData::cl_ActionData() = default;

bool cl_ActionData::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  // The place is collected with the action because Save writes a link to it.
  if (kernel::cl_CoreNode* place = m_wpPlace.Get()) place->CollectObjects(stream);
  return true;
}

// The order of writes is the record format, and Load must read in the same order. The version goes
// out ahead of the base class data because Load decides by that first number, so kRecordVersion
// has to stay within kFirstVersion and kLastVersion or it would be taken for an actor ID.
bool cl_ActionData::Save(kernel::cl_SerializeStream& stream) {
  stream << kRecordVersion;
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << m_ActorID << m_MeasureID << m_ID << m_VictimID << m_MemoryEventID << m_Reserved
         << m_Flag << m_Name;
  stream << m_Lock << m_Stopped << m_TimeLeft;
  stream << static_cast<int32_t>(m_Observers.size());
  for (int32_t id : m_Observers) stream << id;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Values.size()));
  for (auto const& [name, value] : m_Values) {
    stream << name;
    unsigned char bytes[4];
    // Values are stored low byte first on every platform: 258 becomes 02 01 00 00.
    platform::os::PutLE32(bytes, static_cast<uint32_t>(value));
    stream.WriteBuffer(bytes, 4);
  }
  // Load decides by the world's class version, not by this record's version, whether this number
  // is present.
  stream << m_VictimObjectID;
  stream.WriteLinkID(m_wpPlace.Get());
  return true;
}

// Everything is read into a local record first, and this class's own members are assigned only
// after the last read has succeeded. A record that is cut short therefore returns false with those
// members as they were.
bool cl_ActionData::Load(kernel::cl_SerializeStream& stream) {
  st_ActionRecord read;
  int32_t first = 0;
  if (!record::ReadInt(stream, first)) return false;
  int32_t version = 0;
  // A first value of 7 means a version 7 record, with base data and actor ID following; a first
  // value of 250 is actor 250 of a version 0 record, which has no base data to load.
  if (first >= kFirstVersion && first <= kLastVersion) {
    version = first;
    if (!kernel::cl_CoreNode::Load(stream) || !record::ReadInt(stream, read.m_ActorID))
      return false;
  } else {
    read.m_ActorID = first;
  }
  // This one check covers the five integers that the next statement extracts without looking at
  // the stream's state.
  if (!record::Holds(stream, 5, 4)) return false;
  stream >> read.m_MeasureID >> read.m_ID >> read.m_VictimID >> read.m_MemoryEventID >>
      read.m_Reserved;
  if (!record::ReadBool(stream, read.m_Flag) ||
      !record::ReadText(stream, read.m_Name, kActionMaxNameBytes))
    return false;
  if (version >= 1 &&
      (!record::ReadInt(stream, read.m_Lock) || !record::ReadBool(stream, read.m_Stopped))) {
    return false;
  }
  if (version >= 2) {
    if (!record::ReadInt(stream, read.m_TimeLeft)) return false;
  } else {
    // Version 0 has no stopped flag either, so it gets 360 here; a version 1 record gets 60 if
    // stopped and 360 if not.
    read.m_TimeLeft = read.m_Stopped ? kOldStoppedLifetime : kOldRunningLifetime;
  }
  int32_t observers = 0;
  // The observer count is checked against the stream before the loop, so the identifiers can be
  // read without a test on each. The set drops repeated ones.
  if (!record::ReadInt(stream, observers) || !record::Holds(stream, observers, 4)) return false;
  for (int32_t i = 0; i < observers; ++i) {
    int32_t id = 0;
    stream >> id;
    read.m_Observers.insert(id);
  }
  if (!record::Holds(stream, 1, 4)) return false;
  // The upper limit keeps the cast to int below from turning negative: 0x00FFFFFF is 16777215, and
  // even at 8 bytes an entry that is 134217720, which fits a 32-bit int.
  unsigned const values = stream._LocalMapLoadSize();
  // Each entry holds at least a name's count and its value.
  if (values > 0x00FFFFFFu || !record::Holds(stream, static_cast<int>(values), 8)) return false;
  for (unsigned i = 0; i < values; ++i) {
    kernel::cl_String name;
    unsigned char bytes[4];
    if (!record::ReadText(stream, name, kActionMaxNameBytes) || stream.ReadBuffer(bytes, 4) != 4)
      return false;
    // If a name occurs twice, the later value wins.
    read.m_Values[name] = static_cast<int32_t>(platform::os::GetLE32(bytes));
  }
  if (stream.GetClassVersion(cl_OrvelWorld::m_cs) >= kWorldVersionWithVictimObject &&
      !record::ReadInt(stream, read.m_VictimObjectID)) {
    return false;
  }
  // Records from version 3 on end with a link to the place. Only the link is read here; the
  // pointer stays null until LinkObjects.
  bool const place = version >= 3;
  if (place && !record::ReadLink(stream)) return false;

  m_ActorID = read.m_ActorID;
  m_MeasureID = read.m_MeasureID;
  m_ID = read.m_ID;
  m_VictimID = read.m_VictimID;
  m_VictimObjectID = read.m_VictimObjectID;
  m_MemoryEventID = read.m_MemoryEventID;
  m_Reserved = read.m_Reserved;
  m_Lock = read.m_Lock;
  m_TimeLeft = read.m_TimeLeft;
  m_Flag = read.m_Flag;
  m_Stopped = read.m_Stopped;
  m_Name = read.m_Name;
  m_Observers = std::move(read.m_Observers);
  m_Values = std::move(read.m_Values);
  m_wpPlace = nullptr;
  m_bLoadedPlace = place;
  return true;
}

bool cl_ActionData::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // The flag keeps the links taken here equal to the links read by Load. An older record without a
  // place must not take one, or it would use up a link read for something else.
  if (m_bLoadedPlace)
    m_wpPlace = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  m_bLoadedPlace = false;
  return true;
}

// ---- the registry

namespace {

// Null without a core or when the node is not a game, so callers have to test the result.
playcore::i_Game* Game() {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  return core ? yarvo::DynamicCast<playcore::i_Game>(core->FindNode("\\Application\\Game"))
              : nullptr;
}

// The skills a spy and the spied-on actor measure against each other.
constexpr int kShadowArts = 6;
constexpr int kEmpathy = 8;
// The impact that scales how long the deed of an actor is remembered (percent).
constexpr uint32_t kMemoryLifetimeImpact = 45;
// The properties of an actor that name its spies: the prefix, then the spy's identifier.
constexpr char kSpiedBy[] = "SpiedBy";
constexpr char kSpiedByCount[] = "SpiedByCount";
// The source and first-hand info type of what a memory learns from the deed itself.
constexpr int kNoSource = -1;
constexpr int kFirstHand = 0;

// Turns a null column into an empty string, so the definition's text fields can be assigned
// without a test.
char const* Text(services::cl_Record const& record, char const* column) {
  char const* text = record.GetString(column);
  return text ? text : "";
}

// Spy identifiers named by the actor's "SpiedBy<id>" properties, ascending and each once.
std::set<int32_t> SpiesOf(cl_Sim& actor) {
  std::set<int32_t> spies;
  std::string_view const prefix(kSpiedBy);
  for (auto it = actor.PropertyMapConstBegin(); it != actor.PropertyMapConstEnd(); ++it) {
    char const* name = it->second ? it->second->GetName() : nullptr;
    if (!name) continue;
    std::string_view const text(name);
    if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) continue;
    int32_t id = 0;
    auto const digits = text.substr(prefix.size());
    // The whole rest of the name has to be a number: "SpiedBy42" gives 42, while "SpiedBy4x" stops
    // before its end and is skipped. This also sorts out the "SpiedByCount" property, which shares
    // the prefix but is a counter.
    auto const [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error == std::errc() && end == digits.data() + digits.size()) spies.insert(id);
  }
  return spies;
}

}  // namespace

// Fails if called again before CleanUp. A missing database or table is no failure: the definitions
// stay empty, and CommitAction then finds nothing to start. The running actions are left alone, so
// binding the world does not discard them.
bool cl_Action::Init(cl_OrvelWorld* world) {
  if (m_bInitialised) return false;
  m_pWorld = world;
  m_Actions.clear();
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* table = database ? database->GetTable("Action") : nullptr;
  // Without a table the last row is -1 and the loop does not run.
  int const last = table ? table->GetMaxRecordID() : -1;
  for (int row = 0; row <= last; ++row) {
    services::cl_Record* record = table->GetRecord(row);
    if (!record || !record->HasString("name")) continue;
    st_Action definition;
    definition.m_MemoryEvent = record->GetInt("memoryevent", -1);
    definition.m_EventReceivers = record->GetInt("event_receivers", 0);
    definition.m_FavorModReceivers = record->GetInt("favormod_receivers", 0);
    definition.m_ObserverSkill = record->GetInt("observerskill", 0);
    definition.m_ObserverSkillMod = record->GetInt("observerskillmod", -1);
    definition.m_ObserverRange = record->GetInt("observerrange", -1);
    definition.m_ObserverScript = Text(*record, "observerscript");
    definition.m_Name = Text(*record, "name");
    definition.m_OneTimeEvent = record->GetInt("one_time_event", 1) != 0;
    // Definitions are keyed by name, so a later row with the same name replaces the earlier one.
    m_Actions[definition.m_Name] = definition;
  }
  playcore::i_Game* game = Game();
  m_bShowActions = game && game->GetSettingInt("GUI", "ShowActions", 0) > 0;
  m_bInitialised = true;
  return true;
}

// Drops the running actions and lets Init run again. The definitions stay until that next Init
// clears them.
bool cl_Action::CleanUp() {
  if (!m_bInitialised) return false;
  m_RunningActions.clear();
  m_bInitialised = false;
  return true;
}

st_Action const* cl_Action::FindAction(kernel::cl_String const& name) const {
  auto const found = m_Actions.find(name);
  return found == m_Actions.end() ? nullptr : &found->second;
}

// A stopped action still counts as found until PingMinute takes it out of the list.
cl_ActionData* cl_Action::FindAction(cl_OrvelObject* actor, char const* name) const {
  if (!actor || !name) return nullptr;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID() && action->m_Name == name) return action;
  }
  return nullptr;
}

// A null result does not mean that nothing happened: memories, alignment and favour are changed
// before it is decided whether the deed needs a running action at all.
cl_ActionData* cl_Action::CommitAction(cl_OrvelObject* actor, kernel::cl_CoreNode* place,
                                       cl_OrvelObject* victim, playcore::cl_SimObject* location,
                                       char const* name) {
  if (!actor || !name) return nullptr;
  // An actor has one entry per deed name. Committing it again returns that entry and creates no
  // second memory event.
  if (cl_ActionData* running = FindAction(actor, name)) return running;

  // The owner suffers what is done to a building or cart; the object itself stays the one acted on.
  cl_OrvelObject* victimObject = victim;
  if (victim && (AsBuilding(victim) || yarvo::DynamicCast<cl_Cart>(victim))) {
    if (cl_Sim* owner = victim->GetOwnerSim()) victim = owner;
  }
  // A worker's deed is laid at the door of whoever owns its workplace.
  cl_Sim* actorSim = yarvo::DynamicCast<cl_Sim>(actor);
  if (actorSim && !actorSim->IsDynastySim()) {
    cl_OrvelObject* workplace = actorSim->GetWorkingPlace();
    // Without a workplace or an owner nobody answers for the deed: no event is made and no
    // alignment or favour changes, but a running action can still be started for the worker.
    actorSim = workplace ? workplace->GetOwnerSim() : nullptr;
  }

  st_Action const* definition = FindAction(kernel::cl_String(name));
  if (!definition) return nullptr;

  cl_SmartPointer<cl_SimMemoryEvent> event;
  if (actorSim && actorSim->GetDynasty()) {
    event = CreateMemoryEvent(definition->m_MemoryEvent, actorSim, victim, location);
    if (event) {
      // The event was created with the owner as victim, so the building or cart itself is noted
      // here; -1 means there was no victim.
      event->m_CrimeSceneID = victimObject ? victimObject->GetID() : -1;
      // SetEvidence and IsEvidence later look the event up in the world's memory by its ID, so it
      // has to be entered here as well as with the actor.
      if (cl_SimMemory* memory = m_pWorld ? m_pWorld->GetMemory() : nullptr) {
        memory->AddMemoryEvent(event, kNoSource, kFirstHand);
      }
      if (cl_SimMemory* memory = actorSim->GetMemory()) {
        memory->AddMemoryEvent(event, kNoSource, kFirstHand);
        // Spies in ascending identifier order: each check draws from the world's generator.
        cl_CharacterSystem* actorCharacter = actorSim->GetCharacterSystem();
        for (int32_t spyID : SpiesOf(*actorSim)) {
          auto* spy =
              m_pWorld ? yarvo::DynamicCast<cl_Sim>(m_pWorld->GetOrvelObjectByID(spyID)) : nullptr;
          cl_CharacterSystem* spyCharacter = spy ? spy->GetCharacterSystem() : nullptr;
          if (!spyCharacter || !actorCharacter) continue;
          // The difficulty is at least 1, even for a spy whose skill value is 0.
          int const difficulty = std::max(1, spyCharacter->GetSkillValue(kEmpathy));
          if (!actorCharacter->CheckSkill(kShadowArts, difficulty)) continue;
          cl_SimMemory* spyMemory = spy->GetMemory();
          // The spy's counter goes up only when its memory reports that it took the event.
          if (spyMemory && spyMemory->AddMemoryEvent(event, kNoSource, kFirstHand)) {
            int count = 0;
            spy->GetValueInt(kSpiedByCount, count);
            spy->SetValueInt(kSpiedByCount, count + 1);
          }
        }
      }
      if (cl_CharacterSystem* character = actorSim->GetCharacterSystem()) {
        // The modifier is added to the present alignment: 50 with a modifier of -5 asks for 45.
        character->SetAlignment(character->GetAlignment() + event->m_AlignmentModifier);
      }
    }
  }

  if (definition->m_FavorModReceivers == 1 || definition->m_FavorModReceivers == 2) {
    auto* victimSim = yarvo::DynamicCast<cl_Sim>(victim);
    cl_CharacterSystem* character = victimSim ? victimSim->GetCharacterSystem() : nullptr;
    // The victim's favour towards the responsible sim changes, and the amount comes from the
    // event, so without an event favour stays as it is. For a building or cart with an owner, the
    // victim is by now that owner.
    if (character && actorSim && event) character->ModifyFavor(*actorSim, event->m_FavorModifier);
  }
  if (!definition->ReachesObservers() && !definition->IsTracked()) return nullptr;

  cl_SmartPointer<cl_ActionData> action = new cl_ActionData();
  action->m_ID = m_NextActionID++;
  action->m_Name = name;
  // This is the actor that did the deed, not the owner made responsible for it, because FindAction
  // and the stop methods compare against this ID.
  action->m_ActorID = actor->GetID();
  action->m_wpPlace = place;
  playcore::cl_Measure* measure = actor->GetCurrentMeasure();
  action->m_MeasureID = measure ? measure->GetMeasureUniqueId() : -1;
  action->m_MemoryEventID = event ? event->m_ID : -1;
  action->m_VictimID = victim ? victim->GetID() : -1;
  action->m_VictimObjectID = victimObject ? victimObject->GetID() : -1;
  action->m_Reserved = 0;
  action->m_TimeLeft = cl_ActionData::kLifetime;
  // The first observer pass runs before the action is listed, so a refused action never appears
  // among the running ones. PingMinute repeats the pass each minute.
  if (!DoObserverStuff(*action)) return nullptr;
  m_RunningActions.push_back(action);
  return action;
}

// Returns null for type 0 or when the event refuses to initialise; CommitAction then goes on
// without an event.
cl_SmartPointer<cl_SimMemoryEvent> cl_Action::CreateMemoryEvent(int type, cl_Sim* actor,
                                                                cl_OrvelObject* victim,
                                                                playcore::cl_SimObject* location) {
  if (type == 0) return nullptr;
  cl_SmartPointer<cl_SimMemoryEvent> event = new cl_SimMemoryEvent();
  int const time = m_pWorld ? m_pWorld->GetTime().GetTotal() : 0;
  if (!event->Init(type, actor ? actor->GetID() : -1, victim ? victim->GetID() : -1,
                   victim ? victim->GetDynastyId() : -1, time)) {
    return nullptr;
  }
  // A given location comes first, then a description of the actor's surroundings, and the label
  // for an unknown place is the last resort.
  if (location) {
    event->m_LocationName =
        kernel::cl_UnicodeString(location->GetName() ? location->GetName() : "");
    event->m_LocationID = location->GetID();
  } else if (!actor || !CreateLocationDescription(actor, event->m_LocationName)) {
    event->m_LocationName = kernel::cl_UnicodeString("@Lunknown");
  }
  // The impact is a percentage: 150 makes the memory last one and a half times as long, and a
  // negative value counts as 0. Without an actor the lifetime is unchanged.
  float const scale =
      actor ? std::max(0.0f, actor->GetImpact(kMemoryLifetimeImpact) * 0.01f) : 1.0f;
  event->m_Lifetime *= scale;
  return event;
}

// Returns false without a world, an index, a building nearby or a settlement it belongs to, and
// the caller then falls back to the label for an unknown place.
bool cl_Action::CreateLocationDescription(cl_Sim* sim, kernel::cl_UnicodeString& text) {
  cl_OrvelWorld* world = sim ? sim->GetOrvelWorld() : nullptr;
  playcore::cl_SpacialObjectIndex* index = world ? world->GetSpacialObjIndex() : nullptr;
  if (!index) return false;
  std::vector<playcore::cl_SimObject*> found;
  cl_OrvelObject* building = BuildingObject(
      AsBuilding(index->FindNearest(found, sim->GetPosition(), 5000, 1, 2, nullptr)));
  cl_Settlement* town = building ? building->GetSettlement() : nullptr;
  if (!town) return false;
  return playcore::cl_TextSystem::GetInstance()->MakeText(
      text, "@LNear %1GG in %2l", nullptr, services::cl_Variant(building->GetID()),
      services::cl_Variant(town->GetName() ? town->GetName() : ""));
}

// Only marks the action; PingMinute removes it. Stopping it a second time does not renew the
// remaining time, but the unlock mode still clears the lock of an action that was stopped earlier.
void cl_Action::StopAction(cl_ActionData* action, en_ActionStopMode mode) {
  if (!action) return;
  if (!action->m_Stopped) {
    action->m_Stopped = true;
    action->m_TimeLeft = cl_ActionData::kStoppedLifetime;
  }
  if (mode == EN_ACTION_STOP_UNLOCK) action->m_Lock = 0;
}

void cl_Action::StopAction(cl_OrvelObject* actor, char const* name, en_ActionStopMode mode) {
  if (!actor || !name) return;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID() && action->m_Name == name) StopAction(action, mode);
  }
}

void cl_Action::StopAllActions(cl_OrvelObject* actor, en_ActionStopMode mode) {
  if (!actor) return;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID()) StopAction(action, mode);
  }
}

// The lock is a counter that callers raise and lower; PingMinute treats anything below 1 as
// unlocked. The rest of the method only shows the state above the actor when the ShowActions
// setting is on.
void cl_Action::ChangeLock(cl_ActionData* action, int delta) {
  if (!action) return;
  action->m_Lock += delta;
  if (!m_bShowActions || !m_pWorld) return;
  auto* actor =
      yarvo::DynamicCast<playcore::cl_SimObject>(m_pWorld->GetOrvelObjectByID(action->m_ActorID));
  if (!actor) return;
  cl_OrvelWorld::RemoveOverheadSymbolsByObject(actor);
  // A stopped action without a lock is due for removal, so its old symbol is cleared and no new
  // one is shown.
  if (action->m_Stopped && action->m_Lock < 1) return;
  char label[32];
  // A stopped action with two locks reads "S2", a running one without locks "N0".
  std::snprintf(label, sizeof label, action->m_Stopped ? "S%d" : "N%d", action->m_Lock);
  cl_OrvelWorld::t_Arguments none;
  cl_OrvelWorld::ShowOverheadSymbol(nullptr, actor, 0, label, false, false, true, none);
}

namespace {

// Null when the action was committed without an event (-1) or the world's memory has no entry for
// its ID.
cl_SimMemoryEvent* EventOf(cl_OrvelWorld* world, cl_ActionData const* action) {
  cl_SimMemory* memory = world && action ? world->GetMemory() : nullptr;
  if (!memory || action->m_MemoryEventID == -1) return nullptr;
  st_MemoryEntry* entry = memory->GetEventById(action->m_MemoryEventID, 0);
  return entry ? entry->m_spEvent.Get() : nullptr;
}

}  // namespace

bool cl_Action::SetEvidence(cl_ActionData* action, bool evidence) {
  cl_SimMemoryEvent* event = EventOf(m_pWorld, action);
  if (!event) return false;
  event->m_IsEvidence = evidence;
  return true;
}

bool cl_Action::SetEvidence(cl_OrvelObject* actor, char const* name, bool evidence) {
  // A deed that is not running gives a null action, which ends in false like a missing event.
  return SetEvidence(FindAction(actor, name), evidence);
}

bool cl_Action::IsEvidence(cl_ActionData const* action) const {
  cl_SimMemoryEvent const* event = EventOf(m_pWorld, action);
  return event && event->m_IsEvidence;
}

void cl_Action::PingMinute() {
  PERFORMACELOGGER("PM_Action");
  services::cl_LogSystem* log = services::cl_LogSystem::GetInstance();
  // Removal moves the following entries up; they are processed next.
  std::size_t i = 0;
  while (i < m_RunningActions.size()) {
    // Holding the action in a local smart pointer keeps it valid while its entry is erased from
    // the list.
    cl_SmartPointer<cl_ActionData> action = m_RunningActions[i];
    bool remove = false;
    if (--action->m_TimeLeft < 0) {
      // A stopped action normally goes when its time reaches exactly 0, in the branch further
      // down. It gets here only if it began the minute with no time left, as a loaded record may.
      if (action->m_Stopped) {
        log->LogError("@Action TimeOut for stopped action %s", action->m_Name.GetBuffer());
        remove = true;
      } else {
        // A deed that ran out is stopped this minute and goes the next, unless it is locked.
        log->LogError("@Action TimeOut for normal action %s - stopping it.",
                      action->m_Name.GetBuffer());
        action->m_Stopped = true;
        action->m_TimeLeft = cl_ActionData::kStoppedLifetime;
        ++i;
        continue;
      }
    } else if (action->m_Stopped && (action->m_Lock < 1 || action->m_TimeLeft == 0)) {
      // A lock holds a stopped action back only until its time reaches 0, so a lock that is never
      // released cannot keep it in the list for good.
      remove = true;
    } else {
      // A running action stays as long as the observer pass returns true; its lock plays no part
      // here.
      remove = !DoObserverStuff(*action);
    }
    if (remove) {
      m_RunningActions.erase(m_RunningActions.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// The world is the root of every save that holds the registry: only the running actions are
// collected here.
bool cl_Action::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  for (cl_ActionData* action : m_RunningActions) action->CollectObjects(stream);
  return true;
}

// Writes the world's link, the count and one link per running action. The next action ID is not
// stored, since LinkObjects works it out again.
bool cl_Action::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream.WriteLinkID(m_pWorld);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_RunningActions.size()));
  for (cl_ActionData* action : m_RunningActions) stream.WriteLinkID(action);
  return true;
}

// Worlds written before version 29 kept older registry layouts (definition tables, dropped
// record lists); the world refuses those savegames whole, so only this layout reaches here.
bool cl_Action::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  if (!record::ReadLink(stream) || !record::Holds(stream, 1, 4)) return false;
  unsigned const count = stream._LocalMapLoadSize();
  if (count > 0x00FFFFFFu || !record::Holds(stream, static_cast<int>(count), 4)) return false;
  // The IDs are only read past here; LinkObjects resolves them, and m_LoadedRunning tells it how
  // many there are.
  for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
  // The old list is cleared only after the checks above, so a refused stream leaves it in place.
  m_RunningActions.clear();
  m_LoadedRunning = static_cast<int>(count);
  return true;
}

bool cl_Action::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // A negative count means that no Load is waiting to be linked.
  if (m_LoadedRunning < 0) return true;
  // The world binds itself (Init) when it links the registry.
  stream.LinkSerializeable();
  // The counter ends one above the highest loaded ID, so new actions do not reuse one: loaded IDs
  // 3, 7 and 5 give 8.
  m_NextActionID = 1;
  for (int i = 0; i < m_LoadedRunning; ++i) {
    cl_SmartPointer<cl_ActionData> action =
        yarvo::DynamicCast<cl_ActionData>(stream.LinkSerializeable());
    // An entry that does not resolve to an action is dropped, but its link has been taken, so the
    // following ones stay in step.
    if (!action) continue;
    // The largest possible ID is left out because adding 1 to it would overflow.
    if (action->m_ID < INT32_MAX) m_NextActionID = std::max(m_NextActionID, action->m_ID + 1);
    m_RunningActions.push_back(action);
  }
  m_LoadedRunning = -1;
  return true;
}

}  // namespace yarvo::orvelgameobjects
