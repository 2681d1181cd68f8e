// What differs between kinds of fighters: the fight controller makes one behaviour by class name
// and owns it. So far the behaviour binds to its controller and fighter; weapons, strikes and
// hits come with the fight behaviours themselves.
#pragma once

#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"

namespace yarvo::orvelgameobjects {

class cl_FightCtrl;
class cl_MovementCtrl;
class cl_OrvelObject;
class cl_Sim;

class i_FightBehavior : public kernel::cl_Serializeable {
  YARVO_DECLARE_INTERFACE()

 public:
  char const* NameOfClass() const override { return "i_FightBehavior"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  // Binds the behaviour to its controller and the controller's fighter; false when the fighter
  // is not of the behaviour's kind or lacks what it needs.
  virtual bool Init(cl_FightCtrl* controller) = 0;

  void SetFightCtrl(cl_FightCtrl* controller) { m_pFightCtrl = controller; }
  cl_FightCtrl* GetFightCtrl() const { return m_pFightCtrl; }
  cl_OrvelObject* GetFightingObject() const { return m_pFightingObject; }
  float GetWaitTime() const { return m_fWaitTime; }
  bool IsInitialised() const { return m_bInitialised; }

 protected:
  float m_fWaitTime = 0.0f;
  int32_t m_TargetID = -1;
  int32_t m_Reserved = 0;
  cl_FightCtrl* m_pFightCtrl = nullptr;           // the owner
  cl_OrvelObject* m_pFightingObject = nullptr;    // the controller's fighter, not counted
  float m_fFightExperience = 0.0f;
  bool m_bWeaponDrawn = false;
  bool m_bInitialised = false;
};

// A character's fight.
class cl_SimFightBehavior : public i_FightBehavior {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimFightBehavior();
  ~cl_SimFightBehavior() override;
  char const* NameOfClass() const override { return "cl_SimFightBehavior"; }
  char const* NameOfBaseClass() const override { return "i_FightBehavior"; }

  // Needs the controller's fighter and the fighter's movement controller.
  bool Init(cl_FightCtrl* controller) override;

 private:
  cl_Sim* m_pSim = nullptr;  // the fighter as a character, not counted
  cl_SmartPointer<cl_MovementCtrl> m_spMoveCtrl;
};

}  // namespace yarvo::orvelgameobjects
