// One step of a compiled filter: it works on a list of candidates (the links of a core node),
// removing those that fail its test or replacing them by related objects. The text
// Object.<Name> of a filter makes an object of the class "cl_GF<Name>" by class name; the game
// library adds its own operations on this base. cl_PropertyOperation is the comparison the
// compiler makes for Object.Property.<Name> texts.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::playcore {

class cl_FilterManager;
class cl_SimWorld;

class i_FilterOperation : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Comparison {
    EN_EQUAL = 0,
    EN_NOT_EQUAL,
    EN_GREATER,
    EN_GREATER_EQUAL,
    EN_LESS,
    EN_LESS_EQUAL
  };
  enum en_CompareType { EN_TYPE_TEXT = 0, EN_TYPE_INT, EN_TYPE_FLOAT, EN_TYPE_BOOL };

  char const* NameOfClass() const override { return "i_FilterOperation"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Once, when the filter is compiled; false rejects the whole filter text. The base refuses a
  // NOT operation of a class that does not honour NOT: an override calls the base first.
  virtual bool Init();
  // Works on the links of `candidates` in place and gives the number left. A result below 1
  // from a term of its own ends the search with nothing.
  virtual int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates);
  // Whether Apply inverts its keep decision for a NOT operation. A class that says no cannot
  // be preceded by NOT in a filter text.
  virtual bool HonoursNot() const { return false; }

  void SetComparison(int comparison) { m_Comparison = comparison; }
  void SetCompareType(int type) { m_CompareType = type; }
  void SetCompareTarget(kernel::cl_String const& target) { m_CompareTarget = target; }
  void SetReferenceString(kernel::cl_String const& reference) { m_ReferenceString = reference; }
  void SetReferenceValue(float value) { m_ReferenceValue = value; }
  void SetMaxResults(int max) { m_MaxResults = max; }
  void SetNotOperation(bool negated) { m_bNotOperation = negated; }
  void SetFilterManager(cl_FilterManager* manager) { m_pFilterManager = manager; }
  int GetComparison() const { return m_Comparison; }
  int GetCompareType() const { return m_CompareType; }
  kernel::cl_String const& GetCompareTarget() const { return m_CompareTarget; }
  kernel::cl_String const& GetReferenceString() const { return m_ReferenceString; }
  float GetReferenceValue() const { return m_ReferenceValue; }
  bool IsNotOperation() const { return m_bNotOperation; }

  // `value` (left) against the compare target (right) by the comparison.
  bool Compare(int value) const;
  bool Compare(float value) const;
  // The target counts as true when it is "True"; only == and != are answered.
  bool Compare(bool value) const;
  // Null gives false; == and != compare exactly; any other comparison gives false.
  bool Compare(char const* value) const;
  // Compare (float) against a target converted once by the caller (CompareTargetFloat).
  bool Compare(float value, float target) const;
  float CompareTargetFloat() const;

 protected:
  // The object the running search binds to that alias name; null when none.
  cl_RootRef* GetAlias(char const* name) const;
  // Keeps the candidates for which `keep` holds (and the gaps closed); the number left.
  template <class Keep>
  static int KeepIf(kernel::cl_CoreNode& candidates, Keep keep);
  // Puts, in candidate order, what `replace` hands `add` for each candidate in place of the
  // candidates; duplicates stay. The number of results.
  template <class Replace>
  static int ReplaceEach(kernel::cl_CoreNode& candidates, Replace replace);

  int32_t m_Comparison = EN_EQUAL;
  int32_t m_CompareType = EN_TYPE_TEXT;
  kernel::cl_String m_CompareTarget;
  kernel::cl_String m_ReferenceString;
  float m_ReferenceValue = 0.0f;
  int32_t m_MaxResults = -1;
  bool m_bNotOperation = false;
  cl_FilterManager* m_pFilterManager = nullptr;  // not owned
};

// Object.Property.<Name> compared with a value of the compare type.
class cl_PropertyOperation : public i_FilterOperation {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_PropertyOperation"; }
  char const* NameOfBaseClass() const override { return "i_FilterOperation"; }
  int Apply(cl_SimWorld* world, kernel::cl_CoreNode* candidates) override;
  bool HonoursNot() const override { return true; }

  void SetPropertyName(kernel::cl_String const& name) { m_PropertyName = name; }
  kernel::cl_String const& GetPropertyName() const { return m_PropertyName; }

 private:
  kernel::cl_String m_PropertyName;
};

template <class Keep>
int i_FilterOperation::KeepIf(kernel::cl_CoreNode& candidates, Keep keep) {
  int const count = candidates.GetLinkCnt();
  for (int i = 0; i < count; ++i) {
    cl_RootRef* candidate = candidates.GetLinkAt(i);
    if (candidate && !keep(*candidate)) candidates.RemoveLinkAt(i);
  }
  candidates.Resize();
  return candidates.GetLinkCnt();
}

template <class Replace>
int i_FilterOperation::ReplaceEach(kernel::cl_CoreNode& candidates, Replace replace) {
  int const count = candidates.GetLinkCnt();
  std::vector<cl_SmartPointer<cl_RootRef>> before;
  before.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (cl_RootRef* candidate = candidates.GetLinkAt(i)) before.emplace_back(candidate);
  }
  candidates.RemoveAllLinks();
  candidates.Resize();
  // Appended at the end: the list has no gaps now, and AddLink would look for one each time.
  auto add = [&candidates](cl_RootRef* object) {
    if (object) candidates.SetLinkAt(candidates.GetLinkCnt(), object);
  };
  for (auto const& candidate : before) replace(*candidate, add);
  return candidates.GetLinkCnt();
}

}  // namespace yarvo::playcore
