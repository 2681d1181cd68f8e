// A window effect: a small object that changes one GUI element a little on every drawn frame
// (moves it, fades its alpha) until its goal is reached. The window manager runs every started
// effect once per frame; the element holds its effect and deletes it when it owns it.
#pragma once

#include "kernel/Root.h"

namespace yarvo::playcore {

class i_2DObject;

// Told when an effect starts and when it has stopped.
class i_WinEffectCallback : public cl_Root {
 public:
  ~i_WinEffectCallback() override = default;
  virtual void EffectStarted(i_2DObject&) {}
  virtual void EffectStoped(i_2DObject&) {}
};

class i_WinEffect : public cl_Root {
 public:
  ~i_WinEffect() override = default;

  virtual void Init(i_2DObject& element) = 0;
  // One step.
  virtual void ExecuteEffect() = 0;
  virtual void Clone(i_WinEffect*& copy) = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() = 0;
  // Whether the effect is finished, and whether it is to be deleted then.
  virtual void Remove(bool& remove, bool& deleteIt) = 0;
  virtual void NotifyRemove() = 0;
  virtual void SetUpdate() = 0;
  // Deleted by the window manager when it ends.
  virtual void SetDelete() = 0;
  // Null removes the callback.
  virtual void SetWinEffectCallback(i_WinEffectCallback* callback, bool owns) = 0;
};

}  // namespace yarvo::playcore
