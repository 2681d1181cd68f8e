// The task under which a moving object walks, drives or sails to an object, a room, a building
// or a position: it picks the destination, hands it to the object's movement controller and ends
// when the controller arrives or fails. Its state (3 reached, 100 and more a failure) goes to the
// owner under the task's result name. MoveTo makes it; the owner's task manager or a parent
// task holds it as "Move".
#pragma once

#include <cstdint>

#include "kernel/WeakPointer.h"
#include "playcore/Task.h"

namespace yarvo::orvelgameobjects {

class cl_MovingSimObject;
enum en_SimMoveSpeed : int32_t;

class cl_MoveTask : public playcore::i_Task {
  YARVO_DECLARE_CLASS()

 public:
  // A task never started reports this; 107 is the state of an aborted move.
  static constexpr int32_t kStateNew = 109;
  static constexpr int32_t kStateAborted = 107;

  cl_MoveTask();
  ~cl_MoveTask() override;
  char const* NameOfClass() const override { return "cl_MoveTask"; }
  char const* NameOfBaseClass() const override { return "i_Task"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  using playcore::i_Task::Start;
  // Needs Init first. Chooses the destination of the target and sets the controller's target;
  // false (mostly with the task finalized, so a waiting script reads the state) when the target
  // cannot be reached from here.
  bool Start(kernel::cl_CoreNode* target, en_SimMoveSpeed speed, bool follow, float range,
             bool followOnce);
  // Follows the controller's status and ends on arrival, on 0 and on failures.
  void Process(float step) override;
  // Once: stops the controller; an aborted move reports 107.
  void Finalize(bool aborted) override;
  // 3, 6 and failures as stored; 0 counts as reached; anything else as aborted.
  int GetState() override;

  cl_MovingSimObject* GetMover() const { return m_pMover; }
  kernel::cl_CoreNode* GetTarget() const { return m_wpTarget.Get(); }
  int32_t GetStoredState() const { return m_iState; }

 private:
  cl_MovingSimObject* m_pMover = nullptr;  // the owner: not counted
  cl_WeakPointer<kernel::cl_CoreNode> m_wpTarget;
  int32_t m_iState = kStateNew;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::orvelgameobjects
