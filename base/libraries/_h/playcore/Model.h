// Data models: a value that one or more windows show. A window takes a model with
// cl_Window::SetModel and repaints in NotifyChange; the model keeps the windows in registration
// order and tells those that asked for it when its value changes. Models never own windows.
#pragma once

#include <vector>

#include "kernel/Root.h"
#include "kernel/UnicodeString.h"

namespace yarvo::playcore {

class cl_Window;

class i_Model : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  i_Model() = default;
  // A copy starts without windows; assignment copies nothing of the window list.
  i_Model(i_Model const& other) : cl_Root(other) {}
  i_Model& operator=(i_Model const&) { return *this; }
  ~i_Model() override;

  char const* NameOfClass() const override { return "i_Model"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Copies this model's value into `target`, making an object of this model's class there when
  // it is null; false when `target` holds a model of another class.
  virtual bool Clone(i_Model*& target);

  void RegisterWindow(cl_Window& window, bool notify);
  // Removes the first entry of the window; false when it has none.
  bool UnregisterWindow(cl_Window& window);
  // Lets every registered window drop the model (cl_Window::RemoveModel) until none is left.
  void Unregister();
  // NotifyChange on every window that asked for it; false when no window is registered.
  bool NotifyWindows();

  int GetWindowCount() const { return static_cast<int>(m_Windows.size()); }

 private:
  struct st_WindowEntry {
    bool m_bNotify;
    cl_Window* m_pWindow;  // not owned
  };
  std::vector<st_WindowEntry> m_Windows;
  // Set while Unregister runs: a window that owns the model deletes it on the way.
  bool* m_pDestroyed = nullptr;
};

// A model with a display string and arithmetic. The arithmetic operators change the model
// itself and notify its windows; a zero operand does nothing.
class i_DataModel : public i_Model {
  YARVO_DECLARE_CLASS()

 public:
  i_DataModel() = default;
  // Copies neither the windows nor the display string.
  i_DataModel(i_DataModel const& other) : i_Model(other) {}
  i_DataModel& operator=(i_DataModel const& other) {
    i_Model::operator=(other);
    return *this;
  }
  ~i_DataModel() override = default;

  char const* NameOfClass() const override { return "i_DataModel"; }
  char const* NameOfBaseClass() const override { return "i_Model"; }

  bool Clone(i_Model*& target) override;
  virtual kernel::cl_UnicodeString const& GetString();

  i_DataModel& operator+=(int const& value);
  i_DataModel& operator-=(int const& value);
  i_DataModel& operator+=(float const& value);
  i_DataModel& operator-=(float const& value);
  // These change this model as += and -= do and give a plain copy of the base part.
  i_DataModel operator+(int const& value);
  i_DataModel operator-(int const& value);
  i_DataModel operator+(float const& value);
  i_DataModel operator-(float const& value);

 protected:
  virtual void AddInt(int const&) {}
  virtual void SubInt(int const&) {}
  virtual void AddFloat(float const&) {}
  virtual void SubFloat(float const&) {}

  // Makes an object of this model's class in a null target; false when the target is of
  // another class. The classes' Clone copy their values after it.
  bool PrepareClone(i_Model*& target) const;

  kernel::cl_UnicodeString m_String;
};

}  // namespace yarvo::playcore
