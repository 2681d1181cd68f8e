/*
 * Keeps two tables of weights over the AI base's character types, a main one that moves slowly and
 * a current one that moves fast. Entries are fixed or free: fixed ones stand outside the sums,
 * while the free ones start as equal shares and are rebalanced towards a sum of 1 after a change.
 * Impact shifts one type in both tables, and the current table spreads the difference over its
 * other types in proportion to the main one. ChooseAIPlan multiplies plan weights by a strategy's
 * weights.
 */
#include "playcore/AIStrategy.h"

#include "kernel/SerializeStream.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_AIStrategy, kernel::cl_CoreNode, 0)

namespace {

// What an impact moves: the current weight by half the value, the main one by a twentieth.
constexpr float kCurrentImpact = 0.5f;
constexpr float kMainImpact = 0.05f;

}  // namespace

// ---- cl_StrategyWeights

cl_StrategyWeights::cl_StrategyWeights(cl_StrategyWeights const& other) { *this = other; }

// Sizing without infos leaves m_SizeNonFixed at 0, so Reset does nothing on a copy; the fixed
// flags, which the sums go by, are copied.
cl_StrategyWeights& cl_StrategyWeights::operator=(cl_StrategyWeights const& other) {
  if (this == &other) return *this;
  SetSize(other.m_Size, nullptr);
  for (int i = 0; i < m_Size; ++i) {
    m_Entries[static_cast<size_t>(i)].m_Fixed = other.m_Entries[static_cast<size_t>(i)].m_Fixed;
    m_Entries[static_cast<size_t>(i)].m_Value = other.m_Entries[static_cast<size_t>(i)].m_Value;
  }
  return *this;
}

// The -1 marks an index outside the table; ModifyByTable skips such an entry.
float cl_StrategyWeights::Get(int index) const {
  return Inside(index) ? m_Entries[static_cast<size_t>(index)].m_Value : -1.0f;
}

bool cl_StrategyWeights::IsFixed(int index) const {
  return Inside(index) && m_Entries[static_cast<size_t>(index)].m_Fixed != 0;
}

void cl_StrategyWeights::Init(cl_AIBase const* base) {
  // Without a base the table gets three default entries and no shares are dealt out.
  if (!base) {
    SetSize(3, nullptr);
    return;
  }
  int count = 0;
  t_AICharacterInfo const* infos = base->GetCharacter(count);
  SetSize(count, infos);
}

void cl_StrategyWeights::SetSize(int count, t_AICharacterInfo const* infos) {
  m_SizeNonFixed = 0;
  m_Size = count < 1 ? 0 : count;
  m_Entries.assign(static_cast<size_t>(m_Size), t_AICharacterInfo());
  if (m_Size == 0 || !infos) return;
  for (int i = 0; i < m_Size; ++i) {
    t_AICharacterInfo& entry = m_Entries[static_cast<size_t>(i)];
    entry.m_Fixed = infos[i].m_Fixed != 0 ? 1 : 0;
    entry.m_Value = infos[i].m_Value;
    if (!entry.m_Fixed) ++m_SizeNonFixed;
  }
  Reset();
}

// Four free entries get 0.25 each. With a count of 0 there is nothing to share out and the
// division is avoided.
void cl_StrategyWeights::Reset() {
  if (m_SizeNonFixed < 1) return;
  float const share = 1.0f / static_cast<float>(m_SizeNonFixed);
  for (t_AICharacterInfo& entry : m_Entries) {
    if (!entry.m_Fixed) entry.m_Value = share;
  }
}

// Adds up the free entries except the one at skip; -1 matches no index and so leaves none out.
float cl_StrategyWeights::Sum(int skip) const {
  float sum = 0.0f;
  for (int i = 0; i < m_Size; ++i) {
    if (i != skip && !m_Entries[static_cast<size_t>(i)].m_Fixed)
      sum += m_Entries[static_cast<size_t>(i)].m_Value;
  }
  return sum;
}

void cl_StrategyWeights::ModifyByTable(cl_StrategyWeights const& other, float amount, int skip,
                                       bool towards) {
  for (int i = 0; i < m_Size; ++i) {
    t_AICharacterInfo& entry = m_Entries[static_cast<size_t>(i)];
    if (i == skip || entry.m_Fixed || i >= other.m_Size) continue;
    float const o = other.Get(i);
    if (o == -1.0f) continue;
    // With an entry of 0.2, another of 0.6 and an amount of 0.5, moving towards gives 0.4, while
    // adding gives 0.5.
    if (towards)
      entry.m_Value += (o - entry.m_Value) * amount;
    else
      entry.m_Value += o * amount;
  }
  // Covers the free entry at skip too, so that one can still change here.
  Rescale();
}

void cl_StrategyWeights::Rescale() {
  float const sum = Sum(-1);
  if (sum == 0.0f) return;
  float const scale = 1.0f / sum;
  for (t_AICharacterInfo& entry : m_Entries) {
    if (!entry.m_Fixed) entry.m_Value *= scale;
  }
}

void cl_StrategyWeights::Modify(cl_StrategyWeights const& other, float factor, int skip) {
  ModifyByTable(other, factor, skip, false);
}

void cl_StrategyWeights::ModifyTowards(cl_StrategyWeights const& other, float rate, int skip) {
  ModifyByTable(other, rate, skip, true);
}

void cl_StrategyWeights::Normalize(int index, cl_StrategyWeights const* other) {
  float const sum = Sum(index);
  if (sum == 0.0f) return;
  // What the other free weights must add up to so that the total is 1.
  float const target = Inside(index) ? 1.0f - m_Entries[static_cast<size_t>(index)].m_Value : 1.0f;
  if (other) {
    float const otherSum = other->Sum(index);
    // With four weights of 0.25 in both tables and one raised to 0.45, target is 0.55 and sum
    // 0.75; the factor is -0.2 / 0.75, and each other weight drops to about 0.183.
    if (otherSum != 0.0f) {
      // The difference is spread in proportion to the other table's weights.
      Modify(*other, (target - sum) / otherSum, index);
      return;
    }
  }
  // Reached without another table or when its sum is 0: the remaining weights keep their
  // proportions to each other.
  float const scale = target / sum;
  for (int i = 0; i < m_Size; ++i) {
    t_AICharacterInfo& entry = m_Entries[static_cast<size_t>(i)];
    if (i != index && !entry.m_Fixed) entry.m_Value *= scale;
  }
}

float cl_StrategyWeights::Modify(int index, float delta, cl_StrategyWeights const* other) {
  if (!Inside(index)) return -1.0f;
  t_AICharacterInfo& entry = m_Entries[static_cast<size_t>(index)];
  // A fixed value is neither clamped nor balanced against the others, as the sums leave it out.
  if (entry.m_Fixed) {
    entry.m_Value += delta;
    return entry.m_Value;
  }
  float value = entry.m_Value + delta;
  if (!(value > 0.0f))  // also not a number
    value = 0.0f;
  else if (value >= 1.0f)
    value = 1.0f;
  if (value == entry.m_Value) return value;
  entry.m_Value = value;
  Normalize(index, other);
  // Read again from the table, because the rescaling in Normalize may have touched this entry as
  // well.
  return m_Entries[static_cast<size_t>(index)].m_Value;
}

bool cl_StrategyWeights::Save(kernel::cl_SerializeStream& stream) const {
  stream << m_Size << m_SizeNonFixed;
  t_AICharacterInfo::Write(stream, m_Entries.data(), m_Size);
  return true;
}

bool cl_StrategyWeights::Load(kernel::cl_SerializeStream& stream) {
  // Two 32-bit numbers, the size and the non-fixed count, come before the entries.
  if (stream.BytesLeft() < 8) return false;
  int32_t size = 0;
  int32_t nonFixed = 0;
  stream >> size >> nonFixed;
  std::vector<t_AICharacterInfo> entries;
  if (!t_AICharacterInfo::Read(stream, size, entries)) return false;
  int freeCount = 0;
  for (t_AICharacterInfo const& entry : entries) {
    if (!entry.m_Fixed) ++freeCount;
  }
  // The count is that of the free entries when the table was filled from character infos, and
  // 0 when it was sized without them (no base, or assigned from another table).
  if (nonFixed != freeCount && nonFixed != 0) return false;
  // Read has refused a negative size and filled exactly this many entries, so m_Size matches the
  // vector.
  m_Size = size;
  m_SizeNonFixed = nonFixed;
  m_Entries = std::move(entries);
  return true;
}

// ---- cl_AIStrategy

void cl_AIStrategy::Init(cl_AIBase const* base) {
  m_Main.Init(base);
  m_Current.Init(base);
  m_Current = m_Main;
}

void cl_AIStrategy::Impact(en_StrategyValue index, float value) {
  // The current table goes first, so its difference is spread by the main weights as they were
  // before this impact. A value of 0.4 moves the current weight by 0.2 and the main one by 0.02.
  m_Current.Modify(index, value * kCurrentImpact, &m_Main);
  m_Main.Modify(index, value * kMainImpact, nullptr);
}

bool cl_AIStrategy::Save(kernel::cl_SerializeStream& stream) {
  return m_Main.Save(stream) && m_Current.Save(stream);
}

bool cl_AIStrategy::Load(kernel::cl_SerializeStream& stream) {
  cl_StrategyWeights main;
  cl_StrategyWeights current;
  // Both tables are read into locals, in the order Save wrote them, so a failure in the second
  // does not leave a new main table beside an old current one.
  if (!main.Load(stream) || !current.Load(stream)) return false;
  m_Main = std::move(main);
  m_Current = std::move(current);
  return true;
}

bool cl_AIStrategy::LinkObjects(kernel::cl_SerializeStream& stream) {
  (void)stream;
  // The saved tables hold only numbers and flags, so there are no object references to restore.
  return true;
}

bool cl_AIStrategy::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  (void)stream;
  return true;
}

}  // namespace yarvo::playcore
