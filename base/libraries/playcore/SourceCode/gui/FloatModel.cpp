/*
 * Holds one number for the windows that show it and tells them when it changes. Both models keep a
 * float and write it as text only when asked; the numeric one also remembers whether an int or a
 * float was set last, which decides how the text looks.
 */
#include "playcore/FloatModel.h"

#include <limits>

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_FloatModel, i_DataModel, 0)
YARVO_IMPLEMENT_CLASS(cl_NumericModel, i_DataModel, 0)

bool cl_FloatModel::Clone(i_Model*& target) {
  if (!PrepareClone(target)) return false;
  static_cast<cl_FloatModel*>(target)->m_Value = m_Value;
  return true;
}

// The text is rebuilt in a member at each call, so the returned reference shows the newest text,
// not a snapshot.
kernel::cl_UnicodeString const& cl_FloatModel::GetString() {
  m_String.Empty();
  m_String += m_Value;
  return m_String;
}

void cl_FloatModel::SetData(float value) {
  m_Value = value;
  NotifyWindows();
}

bool cl_NumericModel::Clone(i_Model*& target) {
  if (!PrepareClone(target)) return false;
  auto* numeric = static_cast<cl_NumericModel*>(target);
  numeric->m_Value = m_Value;
  numeric->m_bInt = m_bInt;
  return true;
}

kernel::cl_UnicodeString const& cl_NumericModel::GetString() {
  m_String.Empty();
  if (m_bInt) {
    m_String += GetInt();
  } else {
    m_String += m_Value;
  }
  return m_String;
}

void cl_NumericModel::SetData(int value) {
  m_bInt = true;
  // The float holds whole numbers exactly up to 16777216; larger ones may be rounded.
  m_Value = static_cast<float>(value);
  NotifyWindows();
}

void cl_NumericModel::SetData(float value) {
  m_bInt = false;
  m_Value = value;
  NotifyWindows();
}

int cl_NumericModel::GetInt() const {
  // A value no int holds gives the smallest int, as the processor's conversion does.
  if (!(m_Value >= -2147483648.0f && m_Value < 2147483648.0f))
    return std::numeric_limits<int>::min();
  return static_cast<int>(m_Value);
}

}  // namespace yarvo::playcore
