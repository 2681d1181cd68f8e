/*
 * Holds one string as a data model and notifies the windows after its setters change it.
 */
#include "playcore/TextModel.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_TextModel, i_DataModel, 0)

bool cl_TextModel::Clone(i_Model*& target) {
  if (!PrepareClone(target)) return false;
  static_cast<cl_TextModel*>(target)->m_String = m_String;
  return true;
}

void cl_TextModel::SetString(kernel::cl_UnicodeString const& text) {
  // Setting the same text again notifies nobody, except that an empty text set on an empty model
  // still does.
  if (!m_String.IsEmpty() && m_String == text) return;
  m_String = text;
  NotifyWindows();
}

void cl_TextModel::AddChar(unsigned short character) {
  m_String += static_cast<char16_t>(character);
  NotifyWindows();
}

void cl_TextModel::RemoveLast() {
  if (m_String.IsEmpty()) return;
  // The length is at least 1 here, so the index cannot go negative.
  m_String.Delete(m_String.GetLength() - 1, 1);
  NotifyWindows();
}

}  // namespace yarvo::playcore
