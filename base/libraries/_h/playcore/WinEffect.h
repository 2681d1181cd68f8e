// A window effect: a small object attached to one GUI element that changes it a little on every
// drawn frame (moves it, fades its alpha or colour, shakes, pulses or blinks it) until its goal
// is reached. The element holds its effect (and deletes it when it owns it); the window manager
// runs every started effect once per frame and takes it out of its list one frame after it ends.
#pragma once

#include "kernel/Root.h"

namespace yarvo::playcore {

class i_2DObject;

// Told when an effect starts and when it has stopped. It may attach the next effect to the
// element from EffectStoped: the finished effect is then deleted by the window manager after
// the call returns, never during it.
class i_WinEffectCallback : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  ~i_WinEffectCallback() override = default;
  char const* NameOfClass() const override { return "i_WinEffectCallback"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual void EffectStoped(i_2DObject&) {}
  virtual void EffectStarted(i_2DObject&) {}
};

class i_WinEffect : public cl_Root {
  YARVO_DECLARE_INTERFACE()

 public:
  i_WinEffect() = default;
  explicit i_WinEffect(i_2DObject& window) : m_pWindow(&window) {}
  // An effect owns its callback: copies are made by Clone, never by the compiler.
  i_WinEffect(i_WinEffect const&) = delete;
  i_WinEffect& operator=(i_WinEffect const&) = delete;
  ~i_WinEffect() override;
  char const* NameOfClass() const override { return "i_WinEffect"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  virtual void Init(i_2DObject& window) { m_pWindow = &window; }
  // One step. The base body, which the effects run when they find themselves not running,
  // marks the effect finished and tells the callback it has stopped.
  virtual void ExecuteEffect() = 0;
  // Copies parameters and progress into *out (made when *out is null); false for a null out or
  // an effect of another class there. Window, callback and list flags are never copied.
  virtual bool Clone(i_WinEffect** out) = 0;

  void Start();
  // Clears running. While the effect is listed, its stop callback follows at its next
  // execution; otherwise it comes at once (and may delete the effect: touch nothing after).
  void Stop();
  bool IsRunning() const { return m_Running; }
  // Deletes the present callback when owned.
  void SetWinEffectCallback(i_WinEffectCallback* callback, bool owns);
  i_WinEffectCallback* GetWinEffectCallback() const { return m_pCallback; }

  // ---- the window manager's and the element's side ----
  void Remove(bool& finished, bool& deleteMark) const {
    finished = m_Finished;
    deleteMark = m_Delete;
  }
  void NotifyRemove() { m_Finished = m_InList = false; }
  void SetDelete() { m_Delete = true; }
  void SetUpdate() { m_InList = true; }
  bool IsInList() const { return m_InList; }
  // The element goes away while the effect is still listed: the effect ends without telling
  // anyone, so nothing reaches the element after it is gone.
  void ForgetWindow() {
    m_pWindow = nullptr;
    m_Running = false;
  }
  i_2DObject* GetWindow() const { return m_pWindow; }

 protected:
  // The effect's own class at *out, made there when null; null when the caller gave no out or
  // an effect of another class.
  template <class T>
  static T* CloneTarget(i_WinEffect** out) {
    if (!out) return nullptr;
    if (!*out) *out = new (std::nothrow) T();
    return *out ? ::yarvo::DynamicCast<T>(*out) : nullptr;
  }
  // Running with a window to work on; otherwise the base body has run and the step is over.
  bool BeginStep();

  bool m_Running = false;

 private:
  i_2DObject* m_pWindow = nullptr;             // not owned
  i_WinEffectCallback* m_pCallback = nullptr;  // deleted with the effect when m_OwnsCallback
  bool m_OwnsCallback = false;
  bool m_Finished = false;
  bool m_Delete = false;
  bool m_InList = false;
};

// Removes the element's effect once it has stopped (deleting it when the element owns it).
class cl_RemoveEffectCallback : public i_WinEffectCallback {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_RemoveEffectCallback"; }
  char const* NameOfBaseClass() const override { return "i_WinEffectCallback"; }

  void EffectStoped(i_2DObject& window) override;
};

}  // namespace yarvo::playcore
