// The task under which a game object fights a target: its owner's task manager holds it as
// "Fight". So far what the object's fight hook asks of it (start with a target and a style,
// resume); the fighting itself comes with the fight tasks in place.
#pragma once

#include <cstdint>

#include "kernel/WeakPointer.h"
#include "playcore/Task.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

// 2: the usual fight; 3: a beating ("slug").
enum en_FightStyle : int32_t {
  EN_FIGHTSTYLE_FIGHT = 2,
  EN_FIGHTSTYLE_SLUG = 3,
};

class cl_FightTask : public playcore::i_Task {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_FightTask"; }
  char const* NameOfBaseClass() const override { return "i_Task"; }

  using playcore::i_Task::Start;
  // Takes the target and the style; false without a target.
  virtual bool Start(cl_OrvelObject* target, en_FightStyle style);
  // Whether the fight's script goes on.
  virtual bool ResumeScript();
  cl_OrvelObject* GetTarget() const { return m_wpTarget.Get(); }
  en_FightStyle GetStyle() const { return m_eStyle; }

 private:
  cl_WeakPointer<cl_OrvelObject> m_wpTarget;
  en_FightStyle m_eStyle = EN_FIGHTSTYLE_FIGHT;
};

}  // namespace yarvo::orvelgameobjects
