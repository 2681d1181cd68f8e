#include "playcore/Model.h"

#include "playcore/Window.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(i_Model, cl_Root, 0)
YARVO_IMPLEMENT_CLASS(i_DataModel, i_Model, 0)

i_Model::~i_Model() {
  if (m_pDestroyed) *m_pDestroyed = true;
}

bool i_Model::Clone(i_Model*&) { return true; }

void i_Model::RegisterWindow(cl_Window& window, bool notify) {
  m_Windows.push_back({notify, &window});
}

bool i_Model::UnregisterWindow(cl_Window& window) {
  for (auto it = m_Windows.begin(); it != m_Windows.end(); ++it) {
    if (it->m_pWindow == &window) {
      m_Windows.erase(it);
      return true;
    }
  }
  return false;
}

void i_Model::Unregister() {
  // A window that owns the model deletes it as it lets go, and a window that holds another model
  // would never unregister this one: both must end the loop rather than run it for ever or on a
  // deleted model.
  bool destroyed = false;
  m_pDestroyed = &destroyed;
  while (!m_Windows.empty()) {
    cl_Window* window = m_Windows.front().m_pWindow;
    std::size_t const before = m_Windows.size();
    window->RemoveModel();
    if (destroyed) return;
    if (m_Windows.size() == before && !m_Windows.empty() && m_Windows.front().m_pWindow == window) {
      m_Windows.erase(m_Windows.begin());
    }
  }
  m_pDestroyed = nullptr;
}

bool i_Model::NotifyWindows() {
  if (m_Windows.empty()) return false;
  // A window may register or drop windows while it repaints: walk a copy.
  std::vector<st_WindowEntry> const windows = m_Windows;
  for (st_WindowEntry const& entry : windows) {
    if (entry.m_bNotify) entry.m_pWindow->NotifyChange(this);
  }
  return true;
}

bool i_DataModel::PrepareClone(i_Model*& target) const {
  if (!target) {
    target = static_cast<i_Model*>(
        GetCreateStruct()->m_CreateFunc ? GetCreateStruct()->m_CreateFunc() : nullptr);
    return target != nullptr;
  }
  return target->GetCreateStruct() == GetCreateStruct();
}

bool i_DataModel::Clone(i_Model*& target) { return PrepareClone(target); }

kernel::cl_UnicodeString const& i_DataModel::GetString() { return m_String; }

i_DataModel& i_DataModel::operator+=(int const& value) {
  if (value != 0) {
    AddInt(value);
    NotifyWindows();
  }
  return *this;
}

i_DataModel& i_DataModel::operator-=(int const& value) {
  if (value != 0) {
    SubInt(value);
    NotifyWindows();
  }
  return *this;
}

i_DataModel& i_DataModel::operator+=(float const& value) {
  if (value != 0.0f) {
    AddFloat(value);
    NotifyWindows();
  }
  return *this;
}

i_DataModel& i_DataModel::operator-=(float const& value) {
  if (value != 0.0f) {
    SubFloat(value);
    NotifyWindows();
  }
  return *this;
}

i_DataModel i_DataModel::operator+(int const& value) { return *this += value; }
i_DataModel i_DataModel::operator-(int const& value) { return *this -= value; }
i_DataModel i_DataModel::operator+(float const& value) { return *this += value; }
i_DataModel i_DataModel::operator-(float const& value) { return *this -= value; }

}  // namespace yarvo::playcore
