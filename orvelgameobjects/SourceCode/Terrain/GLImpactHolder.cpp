/*
 * Keeps a list of impact entries and, per impact id, one running value that those entries modify.
 * Adding or removing an entry adjusts the value in place where simple arithmetic can do it;
 * otherwise CheckImpact rebuilds it from the table default and the entries left. Changes go to the
 * owner through UpdateImpactValue. Defaults come from a static lookup shared by all holders and
 * filled from the "Impacts" table on first use. A count of timed entries is kept beside the list,
 * so code that changes the list must keep that count in step.
 */
#include "orvelgameobjects/GLImpactHolder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kernel/SerializeStream.h"
#include "os/ByteOrder.h"
#include "orvelgameobjects/OrvelObject.h"
#include "services/Database.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_GLImpactHolder, kernel::cl_Serializeable, 1)

std::vector<st_ImpactData> i_GLImpactHolder::ms_DefaultValues;
bool i_GLImpactHolder::ms_DefaultValuesInitialized = false;

namespace {

// One value record is three 4-byte fields: id, default and current value.
constexpr int kValueBytes = 12;

// Gives null when the database, the table or a usable id is lacking. The range check runs on the
// unsigned id, before the cast to int could turn a huge id negative.
services::cl_Record const* ImpactRow(uint32_t id) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("Impacts") : nullptr;
  if (!table || id > static_cast<uint32_t>(services::cl_Table::ms_MaxRecords)) return nullptr;
  return table->GetRecord(static_cast<int>(id));
}

// The bit an entry of modification type 3 names: its value cut toward zero, modulo 32. Values
// beyond the integers (or not numbers) are held to them first, so every peer agrees.
uint32_t BitOf(float value) {
  int32_t n = 0;
  // Only NaN differs from itself. It is caught first because it would fail both range tests below
  // and reach the cast, which is undefined for it.
  if (value != value) {
    n = 0;
  } else if (value >= 2147483648.0f) {
    n = INT32_MAX;
  } else if (value <= -2147483648.0f) {
    n = INT32_MIN;
  } else {
    n = static_cast<int32_t>(value);
  }
  // Masking the unsigned form keeps the shift within 0 to 31, also for negative numbers: 3.7 gives
  // bit 3, 33.0 gives bit 1 and -1.0 gives bit 31.
  return 1u << (static_cast<uint32_t>(n) & 31u);
}

// The impact's bit set lives in the bits of its float value.
float SetBit(float value, float entry) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(value) | BitOf(entry));
}
float ClearBit(float value, float entry) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(value) & ~BitOf(entry));
}
// Values compare by their bits: a bit set may look like a float that equals nothing.
bool SameValue(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

using platform::os::GetLE32;
using platform::os::PutLE32;

}  // namespace

// ---- cl_GImpact ----

cl_GImpact::cl_GImpact(uint32_t id, float value, int32_t timeType, float duration)
    : m_ID(id), m_fValue(value), m_TimeType(timeType), m_fDuration(duration) {
  // The modification type is taken from the table, not from the caller; an id without a row gets
  // type 0.
  services::cl_Record const* row = ImpactRow(id);
  m_ModType = row ? row->GetInt("modtype") : 0;
}

// Here the time type comes from the table row as well. Without a row, both types keep the initial
// values of the class.
cl_GImpact::cl_GImpact(uint32_t id, float value, float duration)
    : m_ID(id), m_fValue(value), m_fDuration(duration) {
  if (services::cl_Record const* row = ImpactRow(id)) {
    m_ModType = row->GetInt("modtype");
    m_TimeType = row->GetInt("timetype");
  }
}

// Applies or undoes this entry on a value the caller holds, without touching the holder's records;
// the holder is only notified, and not at all when silent. True means that this entry alone cannot
// settle the value: for a signal in both directions, and for removing a limit the value currently
// equals.
bool cl_GImpact::ProcessImpact(i_GLImpactHolder& holder, float& value, bool remove,
                               bool silent) const {
  switch (m_ModType) {
    case EN_MOD_ADD:
      value = remove ? value - m_fValue : value + m_fValue;
      break;
    case EN_MOD_MULTIPLY:
      // A factor of zero is ignored in both directions, because removal could not divide it out
      // again.
      if (m_fValue != 0.0f) value = remove ? value / m_fValue : value * m_fValue;
      break;
    case EN_MOD_SETBIT:
      value = remove ? ClearBit(value, m_fValue) : SetBit(value, m_fValue);
      break;
    case EN_MOD_SIGNAL:
      if (!silent) holder.UpdateImpactValue(m_ID, remove ? -m_fValue : m_fValue);
      return true;
    case EN_MOD_UPPERLIMIT:
    case EN_MOD_LOWERLIMIT: {
      if (remove) {
        // The value sits exactly on this limit, so what it was before clamping is no longer known.
        if (SameValue(value, m_fValue)) return true;
        break;
      }
      bool const beyond = m_ModType == EN_MOD_UPPERLIMIT ? value > m_fValue : value < m_fValue;
      if (beyond) {
        value = m_fValue;
        if (!silent) holder.UpdateImpactValue(m_ID, m_fValue);
      }
      return false;
    }
    default:
      break;
  }
  if (!silent) holder.UpdateImpactValue(m_ID, value);
  return false;
}

// Writes six little-endian 4-byte fields into bytes 0 to 23. Floats go out as raw bits, so a bit
// set held in a float survives unchanged. FromBytes must use the same offsets.
void cl_GImpact::ToBytes(unsigned char (&bytes)[kRecordBytes]) const {
  PutLE32(bytes + 0, m_ID);
  PutLE32(bytes + 4, static_cast<uint32_t>(m_ModType));
  PutLE32(bytes + 8, std::bit_cast<uint32_t>(m_fValue));
  PutLE32(bytes + 12, static_cast<uint32_t>(m_TimeType));
  PutLE32(bytes + 16, std::bit_cast<uint32_t>(m_fDuration));
  PutLE32(bytes + 20, static_cast<uint32_t>(m_Source));
}

cl_GImpact cl_GImpact::FromBytes(unsigned char const (&bytes)[kRecordBytes]) {
  cl_GImpact impact;
  impact.m_ID = GetLE32(bytes + 0);
  // The type is restored from the record, not looked up again, so a loaded entry is undone by the
  // same rule it was applied with.
  impact.m_ModType = static_cast<int32_t>(GetLE32(bytes + 4));
  impact.m_fValue = std::bit_cast<float>(GetLE32(bytes + 8));
  impact.m_TimeType = static_cast<int32_t>(GetLE32(bytes + 12));
  impact.m_fDuration = std::bit_cast<float>(GetLE32(bytes + 16));
  impact.m_Source = static_cast<int32_t>(GetLE32(bytes + 20));
  return impact;
}

// ---- the default table ----

void i_GLImpactHolder::InitializeDefaultLookup() {
  if (ms_DefaultValuesInitialized) return;
  // Set before the table is looked for: if there is none, the lookup stays empty, defaults read as
  // 0 and no new attempt is made until ResetDefaultLookup.
  ms_DefaultValuesInitialized = true;
  ms_DefaultValues.clear();
  services::cl_Database* database = services::cl_Database::GetInstance();
  services::cl_Table const* table = database ? database->GetTable("Impacts") : nullptr;
  if (!table) return;
  // Ids index the vector directly, so a highest id of 99 needs 100 places.
  int n = table->GetMaxRecordID() + 1;
  if (n > kMaxImpactTypes) {
    services::cl_LogSystem::GetInstance()->LogError(
        "i_GLImpactHolder : Too many impact types for lookup. Using only 4096 of %i", n);
    n = kMaxImpactTypes;
  }
  ms_DefaultValues.resize(static_cast<std::size_t>(n));
  int const defaultColumn = table->GetRecordDesc().GetEntryID("defaultvalue");
  int const effectColumn = table->GetRecordDesc().GetEntryID("effecttype");
  for (int id = 0; id < n; ++id) {
    services::cl_Record const* row = table->GetRecord(id);
    // Gaps in the id range keep the entry that resize created.
    if (!row) continue;
    ms_DefaultValues[static_cast<std::size_t>(id)].m_fDefault = row->GetFloat(defaultColumn);
    ms_DefaultValues[static_cast<std::size_t>(id)].m_EffectIdx =
        static_cast<uint32_t>(row->GetInt(effectColumn));
  }
}

// The next lookup reads the table again. Values already held in records are not changed.
void i_GLImpactHolder::ResetDefaultLookup() {
  ms_DefaultValues.clear();
  ms_DefaultValuesInitialized = false;
}

float i_GLImpactHolder::GetDefaultValueFromLookup(uint32_t id) {
  InitializeDefaultLookup();
  // Ids beyond the lookup, including those cut off by the size limit, have a default of 0.
  return id < ms_DefaultValues.size() ? ms_DefaultValues[id].m_fDefault : 0.0f;
}

uint32_t i_GLImpactHolder::GetEffectIdxFromLookup(uint32_t id) {
  InitializeDefaultLookup();
  return id < ms_DefaultValues.size() ? ms_DefaultValues[id].m_EffectIdx : 0;
}

float i_GLImpactHolder::GetDefaultValue(uint32_t id) const { return GetDefaultValueFromLookup(id); }

void i_GLImpactHolder::UpdateImpactValue(uint32_t id, float value) {
  // Without an owner the notification is dropped; the stored value is unaffected.
  if (m_pOwner) m_pOwner->ProcessImpactEffect(static_cast<int>(id), value);
}

// ---- values ----

st_ImpactValue const* i_GLImpactHolder::GetImpactData(uint32_t id) const {
  for (st_ImpactValue const& record : m_Values) {
    if (record.m_ID == id) return &record;
  }
  return nullptr;
}

// With create set, a missing record is appended, starting at the default. The pointer refers into
// m_Values, so it must not be used after records are added or removed.
st_ImpactValue* i_GLImpactHolder::GetImpactData(uint32_t id, bool create) {
  for (st_ImpactValue& record : m_Values) {
    if (record.m_ID == id) return &record;
  }
  if (!create) return nullptr;
  float const value = GetDefaultValue(id);
  m_Values.push_back({id, value, value});
  return &m_Values.back();
}

float i_GLImpactHolder::GetImpactValue(uint32_t id) const {
  st_ImpactValue const* record = GetImpactData(id);
  // An id without a record reads as its default, which is why CheckImpact can drop the record once
  // no entries remain.
  return record ? record->m_fValue : GetDefaultValue(id);
}

int i_GLImpactHolder::GetImpactCount(uint32_t id) const {
  int count = 0;
  for (cl_GImpact const& impact : m_Impacts) count += impact.GetID() == id ? 1 : 0;
  return count;
}

// Returns -1 when no timed entry has this id. The found flag lets the first match replace that
// start value even if its own duration is lower still.
float i_GLImpactHolder::GetMaxTimeleft(uint32_t id) const {
  float longest = -1.0f;
  bool found = false;
  for (cl_GImpact const& impact : m_Impacts) {
    if (impact.GetID() != id || impact.GetTimeType() != cl_GImpact::EN_TIME_TIMED) continue;
    if (!found || impact.GetDuration() > longest) longest = impact.GetDuration();
    found = true;
  }
  return longest;
}

// ---- adding and removing ----

namespace {
bool IsTimed(cl_GImpact const& impact) { return impact.GetTimeType() == cl_GImpact::EN_TIME_TIMED; }
}  // namespace

// Counts from scratch after the whole list was loaded or replaced; single additions and removals
// adjust the counter themselves.
void i_GLImpactHolder::CountTimedEntries() {
  m_TimedEntries =
      static_cast<uint32_t>(std::count_if(m_Impacts.begin(), m_Impacts.end(), IsTimed));
}

void i_GLImpactHolder::AddImpact(cl_GImpact const& impact) {
  // The entry joins the list before anything else, so the CheckImpact call for signals below
  // counts it and keeps the value record.
  m_Impacts.push_back(impact);
  if (IsTimed(impact)) ++m_TimedEntries;
  uint32_t const id = impact.GetID();
  float const entry = impact.GetValue();
  st_ImpactValue* record = GetImpactData(id, true);
  switch (impact.GetModType()) {
    case cl_GImpact::EN_MOD_ADD:
      record->m_fValue += entry;
      break;
    case cl_GImpact::EN_MOD_MULTIPLY:
      if (entry != 0.0f) record->m_fValue *= entry;
      break;
    case cl_GImpact::EN_MOD_SETBIT:
      record->m_fValue = SetBit(record->m_fValue, entry);
      break;
    case cl_GImpact::EN_MOD_SIGNAL:
      // A signal passes its own value to the owner and does not change the running value.
      UpdateImpactValue(id, entry);
      CheckImpact(id, true);
      return;
    case cl_GImpact::EN_MOD_UPPERLIMIT:
    case cl_GImpact::EN_MOD_LOWERLIMIT: {
      bool const beyond = impact.GetModType() == cl_GImpact::EN_MOD_UPPERLIMIT
                              ? record->m_fValue > entry
                              : record->m_fValue < entry;
      // A limit acts only when the value is past it: with an upper limit of 10, 12 becomes 10 and
      // is reported, while 8 stays and nothing is reported.
      if (beyond) {
        record->m_fValue = entry;
        UpdateImpactValue(id, entry);
      }
      return;
    }
    default:
      break;
  }
  UpdateImpactValue(id, record->m_fValue);
}

// Undoes one entry and fills its slot with the last one, so list order is not kept. The caller
// must follow with CheckImpact, passing on the result: true asks for a rebuild of the value.
bool i_GLImpactHolder::RemoveEntryAt(std::size_t index) {
  cl_GImpact const impact = m_Impacts[index];
  uint32_t const id = impact.GetID();
  float const entry = impact.GetValue();
  st_ImpactValue* record = GetImpactData(id, true);
  bool recompute = false;
  switch (impact.GetModType()) {
    case cl_GImpact::EN_MOD_ADD:
      record->m_fValue -= entry;
      UpdateImpactValue(id, record->m_fValue);
      break;
    case cl_GImpact::EN_MOD_MULTIPLY:
      if (entry != 0.0f) record->m_fValue /= entry;
      UpdateImpactValue(id, record->m_fValue);
      break;
    case cl_GImpact::EN_MOD_SETBIT:
      record->m_fValue = ClearBit(record->m_fValue, entry);
      UpdateImpactValue(id, record->m_fValue);
      break;
    case cl_GImpact::EN_MOD_SIGNAL:
      // The negated value tells the owner that the signal ends.
      UpdateImpactValue(id, -entry);
      recompute = true;
      break;
    case cl_GImpact::EN_MOD_UPPERLIMIT:
    case cl_GImpact::EN_MOD_LOWERLIMIT:
      // Only the limit that was in force leaves the value to be found again.
      recompute = SameValue(record->m_fValue, entry);
      break;
    default:
      UpdateImpactValue(id, record->m_fValue);
      break;
  }
  // Must come before the slot is overwritten, or the wrong entry's time type would be tested.
  if (IsTimed(m_Impacts[index])) --m_TimedEntries;
  m_Impacts[index] = m_Impacts.back();
  m_Impacts.pop_back();
  return recompute;
}

// Removes each entry the predicate accepts. CheckImpact runs after every removal, since the
// matches may belong to different ids.
template <class Match>
void i_GLImpactHolder::RemoveEach(Match match) {
  for (std::size_t i = 0; i < m_Impacts.size();) {
    if (!match(m_Impacts[i])) {
      ++i;
      continue;
    }
    // Read before the removal, which puts another entry into this slot.
    uint32_t const id = m_Impacts[i].GetID();
    bool const recompute = RemoveEntryAt(i);  // the last entry now stands at i
    CheckImpact(id, recompute);
  }
}

void i_GLImpactHolder::RemoveImpact(uint32_t id, int32_t source) {
  bool recompute = false;
  for (std::size_t i = 0; i < m_Impacts.size();) {
    if (m_Impacts[i].GetID() == id && m_Impacts[i].GetSource() == source) {
      // The call stands left of the || so that it still runs when recompute is already true. The
      // value is then rebuilt at most once, after the loop.
      recompute = RemoveEntryAt(i) || recompute;
    } else {
      ++i;
    }
  }
  // Also without a removed entry: a value record that outlived its entries goes.
  CheckImpact(id, recompute);
}

void i_GLImpactHolder::RemoveAllImpactDependendImpacts(uint32_t impactID) {
  RemoveEach([impactID](cl_GImpact const& impact) {
    // For bound entries the source field holds the id of the impact they depend on.
    return impact.GetTimeType() == cl_GImpact::EN_TIME_BOUND &&
           static_cast<uint32_t>(impact.GetSource()) == impactID;
  });
}

void i_GLImpactHolder::RemoveAllObjectDependendImpacts(int32_t objectID) {
  RemoveEach([objectID](cl_GImpact const& impact) { return impact.GetSource() == objectID; });
}

void i_GLImpactHolder::ProcessTemporaryImpacts(float elapsed) {
  // Spares both passes over the list when nothing can run out.
  if (m_TimedEntries == 0) return;
  for (cl_GImpact& impact : m_Impacts) {
    // All timers are moved before any entry is removed, so notifications sent during removal see
    // durations of the same moment.
    if (IsTimed(impact)) impact.SetDuration(impact.GetDuration() - elapsed);
  }
  RemoveEach(
      [](cl_GImpact const& impact) { return IsTimed(impact) && impact.GetDuration() < 0.0f; });
}

// Empties the holder without notifying the owner.
void i_GLImpactHolder::DestroyAllImpacts() {
  m_Impacts.clear();
  m_Values.clear();
  m_TimedEntries = 0;
}

// Drops the value record when the id has no entries left; otherwise, if asked, rebuilds the value
// and reports a change.
void i_GLImpactHolder::CheckImpact(uint32_t id, bool recompute) {
  float computed = 0.0f;
  if (recompute) {
    computed = GetDefaultValue(id);
    // Entries apply in list order, so a limit clamps only what came before it: default 0, add 12,
    // upper limit 10, add 5 gives 15. Signals contribute nothing.
    for (cl_GImpact const& impact : m_Impacts) {
      if (impact.GetID() != id) continue;
      float const entry = impact.GetValue();
      switch (impact.GetModType()) {
        case cl_GImpact::EN_MOD_ADD:
          computed += entry;
          break;
        case cl_GImpact::EN_MOD_MULTIPLY:
          if (entry != 0.0f) computed *= entry;
          break;
        case cl_GImpact::EN_MOD_SETBIT:
          computed = SetBit(computed, entry);
          break;
        case cl_GImpact::EN_MOD_UPPERLIMIT:
          if (computed > entry) computed = entry;
          break;
        case cl_GImpact::EN_MOD_LOWERLIMIT:
          if (computed < entry) computed = entry;
          break;
        default:
          break;
      }
    }
  }
  if (GetImpactCount(id) == 0) {
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
      if (m_Values[i].m_ID != id) continue;
      // Order among records carries no meaning, so the last one fills the gap.
      m_Values[i] = m_Values.back();
      m_Values.pop_back();
      break;
    }
    return;
  }
  if (!recompute) return;
  st_ImpactValue* record = GetImpactData(id, true);
  // An unchanged value is not reported again.
  if (SameValue(record->m_fValue, computed)) return;
  record->m_fValue = computed;
  UpdateImpactValue(id, computed);
}

// ---- record ----

bool i_GLImpactHolder::Save(kernel::cl_SerializeStream& stream) {
  // Each block starts with its count, values first and entries second; Load reads them in this
  // order.
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Values.size()));
  for (st_ImpactValue const& record : m_Values) {
    unsigned char bytes[kValueBytes];
    PutLE32(bytes + 0, record.m_ID);
    PutLE32(bytes + 4, std::bit_cast<uint32_t>(record.m_fDefault));
    PutLE32(bytes + 8, std::bit_cast<uint32_t>(record.m_fValue));
    stream.WriteBuffer(bytes, kValueBytes);
  }
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Impacts.size()));
  for (cl_GImpact const& impact : m_Impacts) {
    unsigned char bytes[cl_GImpact::kRecordBytes];
    impact.ToBytes(bytes);
    stream.WriteBuffer(bytes, cl_GImpact::kRecordBytes);
  }
  return true;
}

bool i_GLImpactHolder::Load(kernel::cl_SerializeStream& stream) {
  // Both counts are checked against the bytes left before anything is kept.
  unsigned const valueCount = stream._LocalMapLoadSize();
  // The product is formed in 64 bits: 400,000,000 records of 12 bytes are 4,800,000,000 bytes,
  // which would wrap in 32 bits and could pass the check.
  if (valueCount == 0xFFFFFFFFu ||
      static_cast<long long>(valueCount) * kValueBytes > stream.BytesLeft())
    return false;
  // Everything is read into local vectors first, so a failure part way leaves the holder's own
  // lists as they were.
  std::vector<st_ImpactValue> values(valueCount);
  for (st_ImpactValue& record : values) {
    unsigned char bytes[kValueBytes];
    if (stream.ReadBuffer(bytes, kValueBytes) != kValueBytes) return false;
    record.m_ID = GetLE32(bytes + 0);
    record.m_fDefault = std::bit_cast<float>(GetLE32(bytes + 4));
    record.m_fValue = std::bit_cast<float>(GetLE32(bytes + 8));
  }
  unsigned const impactCount = stream._LocalMapLoadSize();
  if (impactCount == 0xFFFFFFFFu ||
      static_cast<long long>(impactCount) * cl_GImpact::kRecordBytes > stream.BytesLeft())
    return false;
  std::vector<cl_GImpact> impacts;
  impacts.reserve(impactCount);
  for (unsigned i = 0; i < impactCount; ++i) {
    unsigned char bytes[cl_GImpact::kRecordBytes];
    if (stream.ReadBuffer(bytes, cl_GImpact::kRecordBytes) != cl_GImpact::kRecordBytes)
      return false;
    impacts.push_back(cl_GImpact::FromBytes(bytes));
  }
  // Loaded records are appended to what the holder already has, and the owner is not notified.
  m_Values.insert(m_Values.end(), values.begin(), values.end());
  m_Impacts.insert(m_Impacts.end(), impacts.begin(), impacts.end());
  CountTimedEntries();
  return true;
}

// Replaces this holder's lists with the loaded ones and leaves its owner as it is, without
// notifying it.
void i_GLImpactHolder::TakeRecord(i_GLImpactHolder& loaded) {
  m_Values = std::move(loaded.m_Values);
  m_Impacts = std::move(loaded.m_Impacts);
  CountTimedEntries();
  // Also resets the timed count of the emptied holder, which moving the vectors does not do.
  loaded.DestroyAllImpacts();
}

}  // namespace yarvo::orvelgameobjects
