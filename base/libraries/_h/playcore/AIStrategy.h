// The strategy of one computer-run dynasty: one weight per AI character type, the free weights
// summing to 1. The main table changes slowly, the current one follows events quickly and scales
// the weights of AI plans when a plan is chosen. Scripts push a strategy by an "impact" on one
// character type. Every peer applies the same impacts in the same order, so the arithmetic is
// plain float in a fixed order and the results agree bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "playcore/AIBase.h"

namespace yarvo::playcore {

// An index of a strategy table, that is a character type.
enum en_StrategyValue : int32_t {};

class cl_StrategyWeights {
 public:
  cl_StrategyWeights() = default;
  // Sized by SetSize with the source's size and no infos, then every flag and weight copied.
  cl_StrategyWeights(cl_StrategyWeights const& other);
  cl_StrategyWeights& operator=(cl_StrategyWeights const& other);
  // A move keeps everything, the non-fixed count too.
  cl_StrategyWeights(cl_StrategyWeights&& other) = default;
  cl_StrategyWeights& operator=(cl_StrategyWeights&& other) = default;

  // -1.0 outside the table.
  float Get(int index) const;
  // False outside the table.
  bool IsFixed(int index) const;
  int GetSize() const { return m_Size; }
  int GetSizeNonFixed() const { return m_SizeNonFixed; }

  // Sized from the base's character infos; without a base three free entries of 0.0.
  void Init(cl_AIBase const* base);
  // Every free weight 1 / the non-fixed count (when there is one); fixed ones keep their values.
  void Reset();
  // The free weights in index order, leaving out `skip` (-1 leaves out none).
  float Sum(int skip) const;
  // Scales the free weights but `index` so that all sum to 1; see Modify for `other`.
  void Normalize(int index, cl_StrategyWeights const* other);
  // Each free weight but `skip` moves by the other table's weight times `factor`; then the free
  // weights are rescaled to sum 1.
  void Modify(cl_StrategyWeights const& other, float factor, int skip);
  // As Modify, but each weight moves towards the other table's by the fraction `rate`.
  void ModifyTowards(cl_StrategyWeights const& other, float rate, int skip);
  // A fixed entry takes the delta without limit; a free one is clamped to 0..1 and the others
  // make room (in proportion to `other` when given). The new weight, -1.0 outside the table.
  float Modify(int index, float delta, cl_StrategyWeights const* other);

  // int32 size, int32 non-fixed count, size entries of 8 bytes.
  bool Save(kernel::cl_SerializeStream& stream) const;
  // Fails whole, with the table untouched, when the size does not fit the bytes left or the
  // non-fixed count contradicts the entries.
  bool Load(kernel::cl_SerializeStream& stream);

 private:
  void SetSize(int count, t_AICharacterInfo const* infos);
  // Step 1 of both table modifications; `towards` picks the rule.
  void ModifyByTable(cl_StrategyWeights const& other, float amount, int skip, bool towards);
  // Step 2: every free weight times 1 / their sum, when the sum is not 0.
  void Rescale();
  bool Inside(int index) const { return index >= 0 && index < m_Size; }

  int32_t m_Size = 0;
  int32_t m_SizeNonFixed = 0;
  std::vector<t_AICharacterInfo> m_Entries;
};

class cl_AIStrategy : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_AIStrategy"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Both tables sized as cl_StrategyWeights::Init does; the current one a copy of the main one.
  void Init(cl_AIBase const* base);
  // The current weight moves by half the value, the others making room in proportion to the
  // main weights; the main weight moves by a twentieth.
  void Impact(en_StrategyValue index, float value);

  cl_StrategyWeights& GetMain() { return m_Main; }
  cl_StrategyWeights const& GetMain() const { return m_Main; }
  cl_StrategyWeights& Get() { return m_Current; }
  cl_StrategyWeights const& Get() const { return m_Current; }

  // The main table's record, then the current one's; nothing of the core node.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Both tables or neither.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Nothing of the core node was read, so there is nothing to link.
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  cl_StrategyWeights m_Main;
  cl_StrategyWeights m_Current;
};

}  // namespace yarvo::playcore
