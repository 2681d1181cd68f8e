/*
 * Keeps one remembered event: its kind and weights come from a database row, the people involved
 * from the caller, and the IDs of its owners are gathered in a list. Init fills a new event once
 * and CleanUp opens it for another Init; a loaded event goes through Load and PostLoadObjects
 * instead. The events share one counter that numbers them, raised after a load so that new numbers
 * stay above the loaded ones. Load reads each older layout into a temporary record and copies it
 * over only at the end.
 */
#include "orvelgameobjects/SimMemoryEvent.h"

#include "../World/RecordBounds.h"
#include "kernel/Core.h"
#include "kernel/SerializeStream.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

// 6 is the newest layout Load knows, the one that brought the owner list; Save writes that layout
// only.
YARVO_IMPLEMENT_CLASS(cl_SimMemoryEvent, kernel::cl_CoreNode, 6)

int32_t cl_SimMemoryEvent::ms_EventCounter = 0;

namespace {

// Longest texts a record may carry; the game's own are a few dozen characters.
constexpr int kSimMemoryEventMaxNameBytes = 1024;
constexpr int kMaxLocationUnits = 1024;

bool SimMemoryEventDamaged() {
  services::cl_LogSystem::GetInstance()->LogError(
      "@subsystem cl_SimMemoryEvent: the record is damaged; nothing loaded");
  return false;
}

// The fields of a record while it is read, so that a damaged one changes nothing.
struct st_Record {
  // The defaults stand for what older layouts lack: m_Used stays 0 before version 4,
  // m_CrimeSceneID 0 before 5, m_CreationMinute 0 before 3, and m_Owners is empty before 6.
  int32_t m_ID = 0;
  int32_t m_Type = 0;
  int32_t m_ImpactType = 0;
  int32_t m_Used = 0;
  kernel::cl_String m_Name;
  int32_t m_FavorModifier = 0;
  int32_t m_AlignmentModifier = 0;
  int32_t m_Alignment = -1;
  int32_t m_MaxSteps = 0;
  int32_t m_Weight = 0;
  int32_t m_CreationMinute = 0;
  float m_Lifetime = 0.0f;
  bool m_IsEvidence = false;
  kernel::cl_UnicodeString m_LocationName;
  int32_t m_ActorID = 0;
  int32_t m_VictimID = 0;
  int32_t m_CrimeSceneID = 0;
  int32_t m_LocationID = 0;
  int32_t m_VictimDynastyID = 0;
  kernel::cl_Array<int> m_Owners;
};

}  // namespace

cl_SimMemoryEvent::cl_SimMemoryEvent() : m_ID(CreateMemoryEventID()) {}

// Counts up before it returns, so the first number after a start or a reset is 1.
int cl_SimMemoryEvent::CreateMemoryEventID() { return ++ms_EventCounter; }

// Returns the counter's old value. Events that still exist keep their IDs, and the numbers given
// out after a reset can meet them again.
int cl_SimMemoryEvent::ResetMemoryEventID() {
  int const was = ms_EventCounter;
  ms_EventCounter = 0;
  return was;
}

// Nothing is written until the row is found, so false leaves the event as it was. A missing core,
// database, table or row all end in that same false.
bool cl_SimMemoryEvent::FillMembers(int type) {
  kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
  auto* database =
      core ? yarvo::DynamicCast<services::cl_Database>(core->FindNode("\\Database", false))
           : nullptr;
  services::cl_Table* table = database ? database->GetTable("MemoryEvent") : nullptr;
  services::cl_Record* row = table ? table->GetRecord(type) : nullptr;
  if (!row) return false;
  m_Type = type;
  m_ImpactType = row->GetInt("impact_type");
  char const* name = row->GetString("name");
  m_Name = name ? name : "";
  m_FavorModifier = row->GetInt("favormodifier");
  m_AlignmentModifier = row->GetInt("alignmentmodifier");
  m_Alignment = row->GetInt("alignment");
  m_MaxSteps = row->GetInt("max_steps");
  m_Weight = row->GetInt("weight");
  m_Lifetime = row->GetFloat("baselifetime");
  m_IsEvidence = row->GetInt("isevidence") != 0;
  return true;
}

bool cl_SimMemoryEvent::Init(int type, int actor, int victim, int victimDynasty, int time) {
  // m_Initialized is tested first: a second Init has to fail before FillMembers can overwrite the
  // type's values.
  if (m_Initialized || !FillMembers(type)) return false;
  m_ActorID = actor;
  m_VictimID = victim;
  m_VictimDynastyID = victimDynasty;
  m_CreationMinute = time;
  m_Initialized = true;
  return true;
}

bool cl_SimMemoryEvent::CleanUp() {
  if (!m_Initialized) return false;
  // Only the owners go; type, actor and victim stay until the next Init writes over them.
  m_Owners.Clear();
  m_Initialized = false;
  return true;
}

// 0 stands for no owner and is dropped; an ID given twice is passed on twice.
void cl_SimMemoryEvent::AddOwner(int id) {
  if (id != 0) m_Owners.Add(id);
}

bool cl_SimMemoryEvent::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  // This order is the record's format and Load follows it field by field, so a change here needs a
  // new version and a branch there.
  stream << m_ID << m_Type << m_ImpactType << m_FavorModifier << m_AlignmentModifier << m_Alignment
         << m_MaxSteps << m_Weight << m_Lifetime << m_IsEvidence << m_Used << m_ActorID
         << m_VictimID << m_CrimeSceneID << m_VictimDynastyID << m_LocationID << m_Name
         << m_LocationName << m_CreationMinute;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Owners.GetSize()));
  for (int owner : m_Owners) stream << owner;
  return true;
}

bool cl_SimMemoryEvent::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // An event of version 0 keeps the ID its constructor drew and the values it was made with.
  unsigned const version = stream.GetClassVersion(m_cs);
  // The first events kept nothing of their own.
  if (version == 0) return true;

  st_Record read;
  if (!record::ReadInt(stream, read.m_ID) || !record::ReadInt(stream, read.m_Type) ||
      !record::ReadInt(stream, read.m_ImpactType) ||
      !record::ReadInt(stream, read.m_FavorModifier) ||
      !record::ReadInt(stream, read.m_AlignmentModifier) ||
      !record::ReadInt(stream, read.m_Alignment) || !record::ReadInt(stream, read.m_MaxSteps) ||
      !record::ReadInt(stream, read.m_Weight) || !record::ReadFloat(stream, read.m_Lifetime) ||
      !record::ReadBool(stream, read.m_IsEvidence)) {
    return SimMemoryEventDamaged();
  }
  if (version < 4) {
    // A flag stood where the used-up mark is now; the mark starts unset.
    bool dropped = false;
    if (!record::ReadBool(stream, dropped)) return SimMemoryEventDamaged();
  } else if (!record::ReadInt(stream, read.m_Used)) {
    return SimMemoryEventDamaged();
  }
  if (!record::ReadInt(stream, read.m_ActorID) || !record::ReadInt(stream, read.m_VictimID))
    return SimMemoryEventDamaged();
  // The scene of the crime came with version 5.
  if (version > 4 && !record::ReadInt(stream, read.m_CrimeSceneID)) return SimMemoryEventDamaged();
  if (!record::ReadInt(stream, read.m_VictimDynastyID) ||
      !record::ReadInt(stream, read.m_LocationID)) {
    return SimMemoryEventDamaged();
  }
  if (version < 2) {
    // The type name was a 16-bit text before version 2.
    kernel::cl_UnicodeString wide;
    if (!record::ReadUnicodeText(stream, wide, kSimMemoryEventMaxNameBytes))
      return SimMemoryEventDamaged();
    read.m_Name = kernel::cl_String(wide);
  } else if (!record::ReadText(stream, read.m_Name, kSimMemoryEventMaxNameBytes)) {
    return SimMemoryEventDamaged();
  }
  if (!record::ReadUnicodeText(stream, read.m_LocationName, kMaxLocationUnits))
    return SimMemoryEventDamaged();
  if (version >= 3 && !record::ReadInt(stream, read.m_CreationMinute))
    return SimMemoryEventDamaged();
  if (version >= 6) {
    if (stream.BytesLeft() < 4) return SimMemoryEventDamaged();
    unsigned const count = stream._LocalMapLoadSize();
    // With 20 bytes left at most 20 / 4 = 5 owners fit, so a count of 6 fails here, before the
    // loop reads any.
    if (count == 0xFFFFFFFFu || count > static_cast<unsigned>(stream.BytesLeft()) / 4)
      return SimMemoryEventDamaged();
    for (unsigned i = 0; i < count; ++i) {
      int32_t owner = 0;
      stream >> owner;
      read.m_Owners.Add(owner);
    }
  }

  // Everything is read: the record takes effect.
  m_ID = read.m_ID;
  m_Type = read.m_Type;
  m_ImpactType = read.m_ImpactType;
  m_Used = read.m_Used;
  m_Name = read.m_Name;
  m_FavorModifier = read.m_FavorModifier;
  m_AlignmentModifier = read.m_AlignmentModifier;
  m_Alignment = read.m_Alignment;
  m_MaxSteps = read.m_MaxSteps;
  m_Weight = read.m_Weight;
  m_CreationMinute = read.m_CreationMinute;
  m_Lifetime = read.m_Lifetime;
  m_IsEvidence = read.m_IsEvidence;
  m_LocationName = read.m_LocationName;
  m_ActorID = read.m_ActorID;
  m_VictimID = read.m_VictimID;
  m_CrimeSceneID = read.m_CrimeSceneID;
  m_LocationID = read.m_LocationID;
  m_VictimDynastyID = read.m_VictimDynastyID;
  m_Owners = std::move(read.m_Owners);
  return true;
}

bool cl_SimMemoryEvent::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  // With the counter at 3 and a loaded ID of 40 the counter becomes 40 and the next new event gets
  // 41; a lower loaded ID leaves it alone.
  if (m_ID > ms_EventCounter) ms_EventCounter = m_ID;
  // Init does not run for a loaded event. This mark lets CleanUp work on it and makes a later Init
  // fail.
  m_Initialized = true;
  return true;
}

}  // namespace yarvo::orvelgameobjects
