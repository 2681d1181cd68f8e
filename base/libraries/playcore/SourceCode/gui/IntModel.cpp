#include "playcore/IntModel.h"

#include <cmath>
#include <limits>

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_IntModel, i_DataModel, 0)

namespace {

// 32-bit arithmetic that wraps as the machine's does instead of overflowing.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// trunc(f + 0.5); a value no int holds gives the smallest int, as the processor's conversion does.
int32_t Rounded(float value) {
  double const rounded = std::trunc(static_cast<double>(value) + 0.5);
  if (!(rounded >= std::numeric_limits<int32_t>::min() &&
        rounded <= std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(rounded);
}

}  // namespace

bool cl_IntModel::Clone(i_Model*& target) {
  if (!PrepareClone(target)) return false;
  static_cast<cl_IntModel*>(target)->m_Value = m_Value;
  return true;
}

kernel::cl_UnicodeString const& cl_IntModel::GetString() {
  m_String.Empty();
  m_String += static_cast<int>(m_Value);
  return m_String;
}

void cl_IntModel::SetData(int value) {
  if (value == m_Value) return;
  m_Value = value;
  NotifyWindows();
}

void cl_IntModel::AddInt(int const& value) { m_Value = Wrap(int64_t{m_Value} + value); }
void cl_IntModel::SubInt(int const& value) { m_Value = Wrap(int64_t{m_Value} - value); }
void cl_IntModel::AddFloat(float const& value) {
  m_Value = Wrap(int64_t{m_Value} + Rounded(value));
}
void cl_IntModel::SubFloat(float const& value) {
  m_Value = Wrap(int64_t{m_Value} - Rounded(value));
}

}  // namespace yarvo::playcore
