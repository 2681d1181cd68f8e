// The impacts of one game object: every contribution (an entry of an impact with its own value,
// lifetime and source) and the current value of each impact that has entries. Adding or removing
// an entry updates the value at once and reports the change to the owning object. The holder
// lives inside its object, by value; the table "Impacts" gives each impact's default value,
// modification and time type and visual effect.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/Serializeable.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;
class i_GLImpactHolder;

// One contribution to one impact. Stored as 24 raw bytes in this field order.
class cl_GImpact {
 public:
  // How an entry changes its impact's value.
  enum en_ModType : int32_t {
    EN_MOD_ADD = 1,
    EN_MOD_MULTIPLY = 2,
    EN_MOD_SETBIT = 3,  // the value's float bits are a bit set; the entry names a bit
    EN_MOD_SIGNAL = 4,  // the value is only reported, never stored
    EN_MOD_UPPERLIMIT = 5,
    EN_MOD_LOWERLIMIT = 6,
  };
  enum en_TimeType : int32_t {
    EN_TIME_LASTING = 1,
    EN_TIME_TIMED = 2,  // the duration counts down in game minutes
    EN_TIME_BOUND = 5,  // lives as long as the impact named by its source
  };
  static constexpr int kRecordBytes = 24;

  // Modification type from the table's row `id`; source 0.
  cl_GImpact(uint32_t id, float value, int32_t timeType, float duration);
  // Modification and time type from the table's row `id` (both 0 without the row); source 0.
  cl_GImpact(uint32_t id, float value, float duration);
  cl_GImpact(cl_GImpact const& other) = default;
  cl_GImpact& operator=(cl_GImpact const& other) = default;

  // Applies (or with `remove` undoes) this entry on `value`; reports to the holder's owner unless
  // `silent`. True when the value must be recomputed from all entries.
  bool ProcessImpact(i_GLImpactHolder& holder, float& value, bool remove, bool silent) const;

  uint32_t GetID() const { return m_ID; }
  int32_t GetModType() const { return m_ModType; }
  float GetValue() const { return m_fValue; }
  int32_t GetTimeType() const { return m_TimeType; }
  float GetDuration() const { return m_fDuration; }
  void SetDuration(float duration) { m_fDuration = duration; }
  int32_t GetSource() const { return m_Source; }
  void SetSource(int32_t source) { m_Source = source; }

  void ToBytes(unsigned char (&bytes)[kRecordBytes]) const;
  static cl_GImpact FromBytes(unsigned char const (&bytes)[kRecordBytes]);

 private:
  cl_GImpact() = default;

  uint32_t m_ID = 0;
  int32_t m_ModType = 0;
  float m_fValue = 0.0f;
  int32_t m_TimeType = 0;
  float m_fDuration = 0.0f;
  int32_t m_Source = 0;
};

// The current value of one impact. Stored as 12 raw bytes in this field order.
struct st_ImpactValue {
  uint32_t m_ID = 0;
  float m_fDefault = 0.0f;
  float m_fValue = 0.0f;
};

// One row of the default table.
struct st_ImpactData {
  float m_fDefault = 0.0f;
  uint32_t m_EffectIdx = 0;
};

class i_GLImpactHolder : public kernel::cl_Serializeable {
  YARVO_DECLARE_INTERFACE()

 public:
  // The default table holds at most this many impact IDs.
  static constexpr int kMaxImpactTypes = 4096;

  i_GLImpactHolder() = default;
  i_GLImpactHolder(i_GLImpactHolder const& other) = default;
  i_GLImpactHolder& operator=(i_GLImpactHolder const& other) = default;
  ~i_GLImpactHolder() override = default;
  char const* NameOfClass() const override { return "i_GLImpactHolder"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  void AddImpact(cl_GImpact const& impact);
  // Every entry of this id from this source.
  void RemoveImpact(uint32_t id, int32_t source);
  // Every entry bound (time type 5) to the impact `impactID`.
  void RemoveAllImpactDependendImpacts(uint32_t impactID);
  // Every entry caused by the object `objectID`, of any impact.
  void RemoveAllObjectDependendImpacts(int32_t objectID);
  // Counts timed entries down by `elapsed` game minutes and removes those that ran out.
  void ProcessTemporaryImpacts(float elapsed);
  // Empties both lists and reports nothing.
  void DestroyAllImpacts();

  float GetImpactValue(uint32_t id) const;
  int GetImpactCount(uint32_t id) const;
  // The longest remaining duration of the timed entries of `id`; -1.0 without one.
  float GetMaxTimeleft(uint32_t id) const;
  std::vector<cl_GImpact> const& GetImpactVector() const { return m_Impacts; }
  std::vector<st_ImpactValue> const& GetImpactValues() const { return m_Values; }
  // How many entries count down (time type EN_TIME_TIMED).
  uint32_t GetTimedEntryCount() const { return m_TimedEntries; }
  // Asks the line of the timed entries' count into the cache (a hint only).
  void AskTimedCountLine() const { __builtin_prefetch(&m_TimedEntries); }
  st_ImpactValue const* GetImpactData(uint32_t id) const;
  // With `create`, a missing record is appended holding the default.
  st_ImpactValue* GetImpactData(uint32_t id, bool create);
  void SetOwner(cl_OrvelObject* owner) { m_pOwner = owner; }
  cl_OrvelObject* GetOwner() const { return m_pOwner; }

  // Fills the default table from "Impacts" once per process (a missing table is not retried).
  static void InitializeDefaultLookup();
  // Empties the table, so that the next use reads "Impacts" again (a new database).
  static void ResetDefaultLookup();
  static float GetDefaultValueFromLookup(uint32_t id);
  static uint32_t GetEffectIdxFromLookup(uint32_t id);

  // Value records, then entries, each list a tagged count and raw records. Load fails whole,
  // leaving the lists as they were, when a count is untagged or asks for more than is left.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Takes the lists that `loaded` read in place of its own, reporting nothing: a record read
  // aside is taken only when the whole record around it has read.
  void TakeRecord(i_GLImpactHolder& loaded);

 protected:
  virtual float GetDefaultValue(uint32_t id) const;
  // Reports a changed value to the owner (its ProcessImpactEffect).
  virtual void UpdateImpactValue(uint32_t id, float value);

  // With `recompute`, the value is computed again from the default and the remaining entries;
  // an impact without entries loses its value record.
  void CheckImpact(uint32_t id, bool recompute);

 private:
  friend class cl_GImpact;

  // Undoes the entry at `index` and moves the last entry into its place; whether the value must
  // be recomputed.
  bool RemoveEntryAt(std::size_t index);
  // Removes every entry `match` accepts; CheckImpact after each one.
  template <class Match>
  void RemoveEach(Match match);

  // The entries of time type EN_TIME_TIMED: the clock's minute counts down only where there are
  // any, without reading the entries of a holder that has none. First, so that it lies beside
  // what its owner reads in the same minute.
  uint32_t m_TimedEntries = 0;
  std::vector<cl_GImpact> m_Impacts;
  std::vector<st_ImpactValue> m_Values;
  cl_OrvelObject* m_pOwner = nullptr;  // not counted: the owner holds the holder
  void CountTimedEntries();

  static std::vector<st_ImpactData> ms_DefaultValues;
  static bool ms_DefaultValuesInitialized;
};

}  // namespace yarvo::orvelgameobjects
