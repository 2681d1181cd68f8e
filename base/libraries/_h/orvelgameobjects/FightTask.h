// The task under which a game object fights a target: its owner's task manager holds it as
// "Fight". Starting it engages the fighter's fight controller; it ends when the controller no
// longer reports a fight going on, and hands the fight's state to the waiting script.
#pragma once

#include <cstdint>

#include "kernel/WeakPointer.h"
#include "playcore/Task.h"

namespace yarvo::orvelgameobjects {

class cl_OrvelObject;

// 1: a fight until the target is beaten; 2: a subdue fight (until the target is weakened);
// 3: a beating ("slug").
enum en_FightStyle : int32_t {
  EN_FIGHTSTYLE_DEFAULT = 1,
  EN_FIGHTSTYLE_FIGHT = 2,
  EN_FIGHTSTYLE_SLUG = 3,
};

class cl_FightTask : public playcore::i_Task {
  YARVO_DECLARE_CLASS()

 public:
  cl_FightTask();
  ~cl_FightTask() override;
  char const* NameOfClass() const override { return "cl_FightTask"; }
  char const* NameOfBaseClass() const override { return "i_Task"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  using playcore::i_Task::Start;
  // Needs Init first. Takes the target and the style (forced to 1 against weak buildings and
  // ships, military buildings and the townsfolk of no dynasty) and engages the fighter's fight
  // controller; false (the task finalized) against itself, without controllers or when the
  // controller refuses.
  virtual bool Start(cl_OrvelObject* target, en_FightStyle style);
  // The waiting script goes on while the fight does: the task's state goes to the measure's data
  // under the task's result name, the script hears "WaitForTask", and the task is on hold.
  virtual bool ResumeScript();
  // Follows the controller's fight state; anything but a fight going on ends the task.
  void Process(float step) override;
  // Once: stops the fighter's fight controller.
  void Finalize(bool aborted) override;
  int GetState() override { return m_iState; }

  cl_OrvelObject* GetFighter() const { return m_pFighter; }
  cl_OrvelObject* GetTarget() const;
  en_FightStyle GetFightType() const { return m_eFightType; }
  en_FightStyle GetStyle() const { return m_eFightType; }
  bool IsOnHold() const { return m_bOnHold; }

 private:
  cl_OrvelObject* m_pFighter = nullptr;  // the owner: not counted
  cl_WeakPointer<cl_OrvelObject> m_wpTarget;
  en_FightStyle m_eFightType = EN_FIGHTSTYLE_DEFAULT;
  int32_t m_iState = 0;
  bool m_bOnHold = false;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::orvelgameobjects
