/*
 * Keeps the actions that objects have running in a world, and saves and restores them. A registry
 * starts, finds and stops the action records, and each record carries its actor, victim,
 * observers, named values and time left. Saving collects the linked objects and then writes plain
 * values and link IDs. Loading takes two passes: Load reads the values and link IDs, and
 * LinkObjects later turns those links into pointers, in the order they were read.
 */
#include "orvelgameobjects/Action.h"

#include <algorithm>
#include <cstdint>

#include "RecordBounds.h"
#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "os/ByteOrder.h"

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
constexpr int kMaxNameBytes = 1 << 12;

// What a record holds, read apart before any of it is taken.
struct st_ActionRecord {
  // These defaults stand for fields an older record lacks. For instance, a world version below 24
  // leaves m_VictimObjectID at 0.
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

// The place is collected along with the action so that the link Save writes for it has an object
// in the same save. If the base class returns false, the place is not visited.
bool cl_ActionData::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  if (kernel::cl_CoreNode* place = m_wpPlace.Get()) place->CollectObjects(stream);
  return true;
}

// The order of the fields is the format: Load reads them back in this same sequence, so a change
// here needs a matching one there and a new record version.
bool cl_ActionData::Save(kernel::cl_SerializeStream& stream) {
  stream << kRecordVersion;
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << m_ActorID << m_MeasureID << m_ID << m_VictimID << m_MemoryEventID << m_Reserved << m_Flag << m_Name;
  stream << m_Lock << m_Stopped << m_TimeLeft;
  stream << static_cast<int32_t>(m_Observers.size());
  for (int32_t id : m_Observers) stream << id;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Values.size()));
  for (auto const& [name, value] : m_Values) {
    stream << name;
    unsigned char bytes[4];
    // Values go out as four little-endian bytes, whatever the byte order of the machine.
    platform::os::PutLE32(bytes, static_cast<uint32_t>(value));
    stream.WriteBuffer(bytes, 4);
  }
  stream << m_VictimObjectID;
  stream.WriteLinkID(m_wpPlace.Get());
  return true;
}

// Fields are read into a local record first, so a failed read leaves this action's own fields as
// they were. The base class part is loaded directly.
bool cl_ActionData::Load(kernel::cl_SerializeStream& stream) {
  st_ActionRecord read;
  int32_t first = 0;
  if (!record::ReadInt(stream, first)) return false;
  int32_t version = 0;
  // A first value of 3 means version 3, with the base class part and the actor following. A first
  // value of 57 is itself the actor of a version 0 record, which has no base class part.
  if (first >= kFirstVersion && first <= kLastVersion) {
    version = first;
    if (!kernel::cl_CoreNode::Load(stream) || !record::ReadInt(stream, read.m_ActorID)) return false;
  } else {
    read.m_ActorID = first;
  }
  // The five reads below are not checked one by one, so their 20 bytes must be there beforehand.
  if (!record::Holds(stream, 5, 4)) return false;
  stream >> read.m_MeasureID >> read.m_ID >> read.m_VictimID >> read.m_MemoryEventID >> read.m_Reserved;
  if (!record::ReadBool(stream, read.m_Flag) || !record::ReadText(stream, read.m_Name, kMaxNameBytes)) return false;
  if (version >= 1 && (!record::ReadInt(stream, read.m_Lock) || !record::ReadBool(stream, read.m_Stopped))) {
    return false;
  }
  if (version >= 2) {
    if (!record::ReadInt(stream, read.m_TimeLeft)) return false;
  } else {
    // Version 0 has no stopped flag either, so it always gets 360; a stopped version 1 record gets
    // 60.
    read.m_TimeLeft = read.m_Stopped ? kOldStoppedLifetime : kOldRunningLifetime;
  }
  int32_t observers = 0;
  if (!record::ReadInt(stream, observers) || !record::Holds(stream, observers, 4)) return false;
  for (int32_t i = 0; i < observers; ++i) {
    int32_t id = 0;
    stream >> id;
    read.m_Observers.insert(id);
  }
  if (!record::Holds(stream, 1, 4)) return false;
  // The cap keeps the cast to int positive and the byte total small: 16,777,215 entries of 8 bytes
  // come to 134,217,720, which still fits an int.
  unsigned const values = stream._LocalMapLoadSize();
  // Each entry holds at least a name's count and its value.
  if (values > 0x00FFFFFFu || !record::Holds(stream, static_cast<int>(values), 8)) return false;
  for (unsigned i = 0; i < values; ++i) {
    kernel::cl_String name;
    unsigned char bytes[4];
    if (!record::ReadText(stream, name, kMaxNameBytes) || stream.ReadBuffer(bytes, 4) != 4) return false;
    read.m_Values[name] = static_cast<int32_t>(platform::os::GetLE32(bytes));
  }
  // This test uses the world's class version held by the stream, not the record's own version.
  if (stream.GetClassVersion(cl_OrvelWorld::m_cs) >= kWorldVersionWithVictimObject &&
      !record::ReadInt(stream, read.m_VictimObjectID)) {
    return false;
  }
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
  // The old place is dropped now; the new one is known only once LinkObjects runs.
  m_wpPlace = nullptr;
  m_bLoadedPlace = place;
  return true;
}

bool cl_ActionData::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // A link is taken only if Load read one. Otherwise this call would be out of step with the links
  // in the stream.
  if (m_bLoadedPlace) m_wpPlace = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable());
  m_bLoadedPlace = false;
  return true;
}

// ---- the registry

bool cl_Action::Init(cl_OrvelWorld* world) {
  if (m_bInitialised) return false;
  m_pWorld = world;
  m_bInitialised = true;
  return true;
}

// An actor has at most one action per name through this call: a repeat returns the existing record
// and ignores the new place, victim and location.
cl_ActionData* cl_Action::CommitAction(cl_OrvelObject* actor, kernel::cl_CoreNode* place, cl_OrvelObject* victim,
                                       kernel::cl_CoreNode* location, char const* name) {
  if (!actor || !name) return nullptr;
  if (cl_ActionData* running = FindAction(actor, name)) return running;
  cl_SmartPointer<cl_ActionData> action = new cl_ActionData();
  action->m_ID = m_NextActionID++;
  action->m_Name = name;
  action->m_ActorID = actor->GetID();
  action->m_VictimID = victim ? victim->GetID() : -1;
  auto const* object = yarvo::DynamicCast<cl_OrvelObject>(static_cast<cl_Root*>(location));
  // With victim 7 and a location that is object 12, the IDs become 7 and 12. If the location is no
  // object, both are 7, and without a victim both are -1.
  action->m_VictimObjectID = object ? object->GetID() : action->m_VictimID;
  action->m_Reserved = 0;
  action->m_wpPlace = place;
  m_RunningActions.push_back(action);
  return action;
}

// Stopped actions still in the list match too, since the flag is not tested.
cl_ActionData* cl_Action::FindAction(cl_OrvelObject* actor, char const* name) const {
  if (!actor || !name) return nullptr;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID() && action->m_Name == name) return action;
  }
  return nullptr;
}

void cl_Action::StopAction(cl_ActionData* action, en_ActionStopMode mode) {
  if (!action) return;
  // The countdown is set on the first stop only, so stopping again does not prolong it. The unlock
  // below applies even to an action stopped earlier.
  if (!action->m_Stopped) {
    action->m_Stopped = true;
    action->m_TimeLeft = cl_ActionData::kStoppedLifetime;
  }
  if (mode == EN_ACTION_STOP_UNLOCK) action->m_Lock = 0;
}

void cl_Action::StopAllActions(cl_OrvelObject* actor, en_ActionStopMode mode) {
  if (!actor) return;
  for (cl_ActionData* action : m_RunningActions) {
    if (action->m_ActorID == actor->GetID()) StopAction(action, mode);
  }
}

bool cl_Action::SetEvidence(cl_ActionData* action, bool evidence) {
  if (!action) return false;
  action->m_Evidence = evidence;
  return true;
}

bool cl_Action::IsEvidence(cl_ActionData const* action) const { return action && action->m_Evidence; }

// The world is the root of every save that holds the registry: only the running actions are
// collected here.
bool cl_Action::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  for (cl_ActionData* action : m_RunningActions) action->CollectObjects(stream);
  return true;
}

bool cl_Action::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  // The world's link comes first, and LinkObjects relies on that position.
  stream.WriteLinkID(m_pWorld);
  stream._LocalMapSaveSize(static_cast<unsigned>(m_RunningActions.size()));
  for (cl_ActionData* action : m_RunningActions) stream.WriteLinkID(action);
  return true;
}

bool cl_Action::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  if (!record::ReadLink(stream) || !record::Holds(stream, 1, 4)) return false;
  unsigned const count = stream._LocalMapLoadSize();
  if (count > 0x00FFFFFFu || !record::Holds(stream, static_cast<int>(count), 4)) return false;
  // The IDs are not kept here; LinkObjects fetches the objects in this order, using the count
  // stored below.
  for (unsigned i = 0; i < count; ++i) stream.ReadLinkID();
  m_RunningActions.clear();
  m_LoadedRunning = static_cast<int>(count);
  return true;
}

bool cl_Action::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  // A negative count means no load is waiting to be linked, so the list and the next ID stay
  // untouched.
  if (m_LoadedRunning < 0) return true;
  // The world binds itself (Init) when it links the registry.
  stream.LinkSerializeable();
  m_NextActionID = 1;
  for (int i = 0; i < m_LoadedRunning; ++i) {
    cl_SmartPointer<cl_ActionData> action = yarvo::DynamicCast<cl_ActionData>(stream.LinkSerializeable());
    if (!action) continue;
    // New IDs continue above the highest one loaded: 3 and 7 give 8. An ID of INT32_MAX is passed
    // over because adding one would overflow.
    if (action->m_ID < INT32_MAX) m_NextActionID = std::max(m_NextActionID, action->m_ID + 1);
    m_RunningActions.push_back(action);
  }
  m_LoadedRunning = -1;
  return true;
}

}  // namespace yarvo::orvelgameobjects
