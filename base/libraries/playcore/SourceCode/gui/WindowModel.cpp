// The data model a window shows (playcore/Model.h): attaching, letting go, deleting it when the
// window owns it.
#include "playcore/Model.h"
#include "playcore/Window.h"

namespace yarvo::playcore {

void cl_Window::SetModel(i_Model& model, bool notify, bool owns) {
  if (m_pModel == &model) {
    // The same model again: only its flags change; letting it go first would delete it.
    model.UnregisterWindow(*this);
  } else if (m_pModel) {
    if (m_pModel->UnregisterWindow(*this) && m_bOwnsModel) delete m_pModel;
  }
  m_pModel = &model;
  m_bOwnsModel = owns;
  model.RegisterWindow(*this, notify);
  NotifyChange(&model);
}

bool cl_Window::RemoveModel() {
  if (!m_pModel) return true;
  if (!m_pModel->UnregisterWindow(*this)) return false;
  i_Model* model = m_pModel;
  bool const owned = m_bOwnsModel;
  m_pModel = nullptr;
  m_bOwnsModel = false;
  if (owned) delete model;
  return true;
}

void cl_Window::ReleaseModel() {
  if (m_pModel && m_pModel->UnregisterWindow(*this) && m_bOwnsModel) delete m_pModel;
  m_pModel = nullptr;
  m_bOwnsModel = false;
}

}  // namespace yarvo::playcore
