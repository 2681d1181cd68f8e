/*
 * Holds an AI's pause flag and its list of character types, with a fixed/free flag and a value for
 * each record number of a database table. ReadCharacterTypes fills the list and remembers the
 * table's name; GetCharacter hands the list to cl_StrategyWeights, which sizes and fills its
 * weights from it. Save and Load carry the count, pause flag, entries and table name in one order
 * that both must keep. The types' names are not kept here but looked up in the table on demand.
 */
#include "playcore/AIBase.h"

#include <bit>

#include "kernel/MemberProperty.h"
#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/Table.h"

namespace yarvo::playcore {

using kernel::cl_String;
using services::cl_LogSystem;

YARVO_IMPLEMENT_CLASS(cl_AIBase, cl_SimObject, 2)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_AIBase)

kernel::cl_PropertyID const* cl_AIBase::ms_pPause = kernel::cl_PropertyIDFactory::Intern("Pause");

namespace {

// A character table holds one entry per record number from 0: a last number beyond what the
// database can hold in records would only make a huge array of gaps.
constexpr int kMaxCharacterTypes = 1000000;

}  // namespace

// ---- t_AICharacterInfo

void t_AICharacterInfo::Write(kernel::cl_SerializeStream& stream, t_AICharacterInfo const* entries,
                              int count) {
  // The flag goes in byte 0 and the float's bit pattern from byte 4, low byte first, so the record
  // does not depend on the machine's byte order. The bytes between are zero.
  for (int i = 0; i < count; ++i) {
    unsigned char bytes[ms_RecordSize] = {entries[i].m_Fixed, 0, 0, 0};
    platform::os::PutLE32(bytes + 4, std::bit_cast<uint32_t>(entries[i].m_Value));
    stream.WriteBuffer(bytes, ms_RecordSize);
  }
}

bool t_AICharacterInfo::Read(kernel::cl_SerializeStream& stream, int count,
                             std::vector<t_AICharacterInfo>& out) {
  // Checked before the vector is sized: a damaged count can neither be negative nor ask for more
  // entries than the remaining bytes could fill.
  if (count < 0 || static_cast<long>(count) * ms_RecordSize > static_cast<long>(stream.BytesLeft()))
    return false;
  std::vector<t_AICharacterInfo> entries(static_cast<size_t>(count));
  for (t_AICharacterInfo& entry : entries) {
    unsigned char bytes[ms_RecordSize];
    if (stream.ReadBuffer(bytes, ms_RecordSize) != ms_RecordSize) return false;
    entry.m_Fixed = bytes[0] != 0 ? 1 : 0;
    entry.m_Value = std::bit_cast<float>(platform::os::GetLE32(bytes + 4));
  }
  // Handed over only after the last record has been read, so a failed read leaves the caller's
  // vector as it was.
  out = std::move(entries);
  return true;
}

// ---- cl_AIBase

void cl_AIBase::CreateCallbacks(t_CallbackMap& map) {
  cl_SimObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pPause, &cl_AIBase::PropChance_Pause);
}

cl_AIBase::cl_AIBase() {
  InitCallbacks();
  AddProperty(*new kernel::cl_BoolMemberProperty(ms_pPause, this, &m_bPause));
  AddProperty(*new kernel::cl_FunctionMemberProperty(
      "Pause/Unpause", kernel::cl_FunctionMemberProperty::st_Value(this, &cl_AIBase::TogglePause)));
}

// The member properties point into this object: they go before the members do.
cl_AIBase::~cl_AIBase() {
  RemoveProperty(ms_pPause);
  RemoveProperty("Pause/Unpause");
}

bool cl_AIBase::Init(cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  cl_SimObject::Init(world, properties);
  return true;
}

// Accepts the change and does nothing more, since the member property is bound to m_bPause itself.
bool cl_AIBase::PropChance_Pause(kernel::cl_Property const& property) {
  (void)property;
  return true;
}

bool cl_AIBase::TogglePause() {
  m_bPause = !m_bPause;
  return true;
}

// Both error exits come before the first assignment to a member, so a failed call keeps the
// previous table name and infos.
bool cl_AIBase::ReadCharacterTypes(char const* table) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* types = database && table ? database->GetTable(table) : nullptr;
  if (!types) {
    cl_LogSystem::GetInstance()->LogError("@AI #E cl_AIBase: no character table '%s'",
                                          table ? table : "");
    return false;
  }
  int const last = types->GetMaxRecordID();
  if (last >= kMaxCharacterTypes) {
    cl_LogSystem::GetInstance()->LogError("@AI #E cl_AIBase: character table '%s' numbers up to %d",
                                          table, last);
    return false;
  }
  m_CharacterTable = table;
  // The index is the record number, so a highest number of 4 gives 5 entries and one of -1 gives
  // none.
  std::vector<t_AICharacterInfo> infos(static_cast<size_t>(last + 1));
  for (int i = 0; i <= last; ++i) {
    t_AICharacterInfo& info = infos[static_cast<size_t>(i)];
    services::cl_Record const* record = types->GetRecord(i);
    // A gap in the numbering is a dimension fixed at 0.
    info.m_Fixed = !record || record->GetInt("is_fixed_value") != 0 ? 1 : 0;
    // A fixed type keeps this value in the strategy tables; for a free one
    // cl_StrategyWeights::SetSize replaces it with an equal share.
    info.m_Value = record ? record->GetFloat("fixed_value") : 0.0f;
  }
  m_CharacterInfos = std::move(infos);
  return true;
}

// The pointer looks into the member vector, so it holds only until ReadCharacterTypes or Load
// replaces the list.
t_AICharacterInfo const* cl_AIBase::GetCharacter(int& count) const {
  count = static_cast<int>(m_CharacterInfos.size());
  return m_CharacterInfos.data();
}

cl_String cl_AIBase::CharacterType2String(int type) const {
  if (type < 0 || type >= static_cast<int>(m_CharacterInfos.size())) return cl_String("(error)");
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table* types = database ? database->GetTable(m_CharacterTable) : nullptr;
  if (!types) return cl_String("(invalid_table)");
  services::cl_Record const* record = types->GetRecord(type);
  if (!record) return cl_String("(invalid_type)");
  char const* name = record->GetString("name");
  return cl_String(name ? name : "");
}

// ---- savegame

bool cl_AIBase::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimObject::Save(stream)) return false;
  stream << static_cast<int32_t>(m_CharacterInfos.size());
  stream << m_bPause;
  t_AICharacterInfo::Write(stream, m_CharacterInfos.data(),
                           static_cast<int>(m_CharacterInfos.size()));
  stream << m_CharacterTable;
  return true;
}

bool cl_AIBase::Load(kernel::cl_SerializeStream& stream) {
  // Kept in a member because LinkObjects, called later, must skip the sim object's part for the
  // same old records.
  m_LoadVersion = stream.GetClassVersion(m_cs);
  // Version 1 kept nothing of the AI base in its record.
  if (m_LoadVersion < 2) return true;
  if (!cl_SimObject::Load(stream)) return false;
  // Four bytes for the count and one for the pause flag.
  if (stream.BytesLeft() < 5) return false;
  int32_t length = 0;
  bool pause = false;
  stream >> length >> pause;
  std::vector<t_AICharacterInfo> infos;
  if (!t_AICharacterInfo::Read(stream, length, infos)) return false;
  cl_String table;
  stream >> table;
  // Members change only from here on: a failed read above leaves the pause flag, infos and table
  // name alone, though the sim object's part has been loaded by then.
  m_bPause = pause;
  m_CharacterInfos = std::move(infos);
  m_CharacterTable = table;
  return true;
}

// The sim object's part was saved by the sim object, so it links its own part too.
bool cl_AIBase::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (m_LoadVersion < 2) return true;
  return cl_SimObject::LinkObjects(stream);
}

}  // namespace yarvo::playcore
