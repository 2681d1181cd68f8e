/*
 * Holds what the filter operations share, comparing a value with the target from the filter text,
 * refusing a misplaced NOT and looking up aliases, and the operation that tests a named property.
 * The compiler sets comparison, target and type, Init runs once before the filter is cached, and
 * Apply then thins out the candidates at each search.
 */
#include "playcore/FilterOperation.h"

#include <charconv>
#include <cstring>

#include "Simulation/FilterCompiler.h"
#include "playcore/FilterManager.h"
#include "services/Log.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(i_FilterOperation, cl_CoreNode, 0)
YARVO_IMPLEMENT_CLASS(cl_PropertyOperation, i_FilterOperation, 0)

namespace {

template <class T>
bool CompareBy(int comparison, T left, T right) {
  // Floats are compared exactly, without a tolerance. An unknown comparison holds for no value.
  switch (comparison) {
    case i_FilterOperation::EN_EQUAL:
      return left == right;
    case i_FilterOperation::EN_NOT_EQUAL:
      return left != right;
    case i_FilterOperation::EN_GREATER:
      return left > right;
    case i_FilterOperation::EN_GREATER_EQUAL:
      return left >= right;
    case i_FilterOperation::EN_LESS:
      return left < right;
    case i_FilterOperation::EN_LESS_EQUAL:
      return left <= right;
    default:
      return false;
  }
}

}  // namespace

bool i_FilterOperation::Init() {
  // Refusing is better than ignoring the NOT, which would give the opposite of what the text asks.
  // Overrides of Init call this first.
  if (m_bNotOperation && !HonoursNot()) {
    services::cl_LogSystem::GetInstance()->LogWarning(
        "@Filter #W %s: NOT cannot stand before this operation", GetCreateStruct()->m_ClassName);
    return false;
  }
  return true;
}

int i_FilterOperation::Apply(cl_SimWorld*, kernel::cl_CoreNode*) { return 0; }

bool i_FilterOperation::Compare(int value) const {
  return CompareBy(m_Comparison, value, m_CompareTarget.ToInteger());
}

// Parses the target text at each call; a loop over many candidates can parse it once and use the
// overload below.
bool i_FilterOperation::Compare(float value) const { return Compare(value, CompareTargetFloat()); }

bool i_FilterOperation::Compare(float value, float target) const {
  return CompareBy(m_Comparison, value, target);
}

float i_FilterOperation::CompareTargetFloat() const {
  return ParseFilterFloat(m_CompareTarget.GetBuffer(),
                          static_cast<std::size_t>(m_CompareTarget.GetLength()));
}

bool i_FilterOperation::Compare(bool value) const {
  // A target that does not equal "True" counts as false, "1" included. Bools and texts have no
  // order, so "<" and the like never hold for them.
  bool const target = m_CompareTarget == "True";
  if (m_Comparison == EN_EQUAL) return value == target;
  if (m_Comparison == EN_NOT_EQUAL) return value != target;
  return false;
}

bool i_FilterOperation::Compare(char const* value) const {
  // A missing text satisfies neither "==" nor "!=".
  if (!value) return false;
  bool const same =
      std::strcmp(value, m_CompareTarget.GetBuffer() ? m_CompareTarget.GetBuffer() : "") == 0;
  if (m_Comparison == EN_EQUAL) return same;
  if (m_Comparison == EN_NOT_EQUAL) return !same;
  return false;
}

cl_RootRef* i_FilterOperation::GetAlias(char const* name) const {
  return m_pFilterManager ? m_pFilterManager->GetAlias(name) : nullptr;
}

int cl_PropertyOperation::Apply(cl_SimWorld*, kernel::cl_CoreNode* candidates) {
  if (!candidates) return 0;
  // An unknown value type keeps nothing, even with NOT.
  if (m_CompareType < EN_TYPE_TEXT || m_CompareType > EN_TYPE_BOOL) {
    candidates->RemoveAllLinks();
    return 0;
  }
  char const* name = m_PropertyName.GetBuffer() ? m_PropertyName.GetBuffer() : "";
  return KeepIf(*candidates, [&](cl_RootRef& candidate) {
    auto* node = ::yarvo::DynamicCast<kernel::cl_CoreNode>(&candidate);
    // Candidates that are no nodes are dropped before NOT is looked at.
    if (!node) return false;
    bool holds = false;
    switch (m_CompareType) {
      case EN_TYPE_TEXT:
        holds = Compare(node->GetValueString(name));
        break;
      case EN_TYPE_INT: {
        int value = 0;
        // A value that cannot be read makes the test fail, and NOT then turns that round: "!= 5"
        // drops such a node, but NOT with "== 5" keeps it.
        holds = node->GetValueInt(name, value) && Compare(value);
        break;
      }
      case EN_TYPE_FLOAT: {
        float value = 0.0f;
        holds = node->GetValueFloat(name, value) && Compare(value);
        break;
      }
      default: {
        int value = 0;
        // Bools are read as integers, with 1 and above as true; 0 and negative values are false.
        holds = node->GetValueInt(name, value) && Compare(value >= 1);
        break;
      }
    }
    return holds != m_bNotOperation;
  });
}

}  // namespace yarvo::playcore
