// A GUI element that can take part in interaction: it can be enabled or disabled, take the
// keyboard focus and sit in a tab ring. Containers, and through them every control, derive from
// it. This is the part of the window the elements, containers and window manager rely on now.
#pragma once

#include <memory>

#include "playcore/2DObject.h"
#include "playcore/TextModel.h"

namespace yarvo::playcore {

class i_Model;

class cl_Window : public i_2DObject {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_Window();
  cl_Window(int x, int y, int width, int height);
  cl_Window(cl_Window const& other);
  ~cl_Window() override;

  char const* NameOfClass() const override { return "cl_Window"; }
  char const* NameOfBaseClass() const override { return "i_2DObject"; }

  i_2DObject* GetObjectByID(int id) override;
  i_2DObject* GetByPoint(int x, int y, bool deep, bool windowsOnly, bool all) override;
  void Unregister() override;

  virtual void Enable();
  virtual void Disable();
  // The last window of this window's own stretch of the tab ring.
  virtual cl_Window* GetLastTabWindow() { return this; }
  virtual void SetCanGetFocus(bool on) { m_CanGetFocus = on; }
  virtual cl_Window* GetWindowByID(int id);

  // Attaches a data model: the window registers with it (`notify` is the model's flag) and shows
  // it at once; a model held before is let go (and deleted when owned). With `owns` the window
  // deletes the model when it lets go of it.
  void SetModel(i_Model& model, bool notify, bool owns);
  i_Model* GetModel() const { return m_pModel; }
  // True without a model; false when the model does not know the window.
  bool RemoveModel();
  // Called when the model changes; nothing here (labels, buttons and scroll bars repaint).
  virtual bool NotifyChange(i_Model*) { return false; }

  // A text that is empty or exactly "untitled" leaves the title empty. "TITLE" is not written.
  void SetWindowTitle(char16_t const* text);
  kernel::cl_UnicodeString const& GetWindowTitle() { return m_pTitle->GetString(); }
  cl_TextModel& GetTitleModel() { return *m_pTitle; }

  bool IsEnabled() const { return m_Enabled; }
  bool CanGetFocus() const { return m_CanGetFocus; }
  int GetTabPosition() const { return m_TabPosition; }
  cl_Window* GetNextTabWindow() const { return m_pNextTab; }
  cl_Window* GetPrevTabWindow() const { return m_pPrevTab; }
  void SetNextTabWindow(cl_Window* window) { m_pNextTab = window; }
  void SetPrevTabWindow(cl_Window* window) { m_pPrevTab = window; }

  static kernel::cl_PropertyID const* ms_pTITLE;
  static kernel::cl_PropertyID const* ms_pENABLED;
  static kernel::cl_PropertyID const* ms_pTAB_POSITION;

 protected:
  bool ChangeEnabled(kernel::cl_Property const& property);
  bool ChangeTitle(kernel::cl_Property const& property);

 private:
  void InitWindowMembers();

  // Lets go of the model as the window goes: deleted when owned and it agreed.
  void ReleaseModel();

  std::unique_ptr<cl_TextModel> m_pTitle = std::make_unique<cl_TextModel>();
  i_Model* m_pModel = nullptr;  // owned when m_bOwnsModel
  bool m_bOwnsModel = false;
  bool m_Enabled = true;
  bool m_CanGetFocus = false;
  int m_TabPosition = -1;
  cl_Window* m_pNextTab = this;  // the tab ring; a new window is a ring of its own
  cl_Window* m_pPrevTab = this;
};

}  // namespace yarvo::playcore
