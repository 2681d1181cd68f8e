// The task under which a moving object wanders to random points near it for a while. Stroll
// makes it under the object's current measure; it ends when its time runs out and leaves the
// object walking where it was going.
#pragma once

#include "playcore/Task.h"

namespace yarvo::orvelgameobjects {

class cl_MovingSimObject;

class cl_StrollTask : public playcore::i_Task {
  YARVO_DECLARE_CLASS()

 public:
  cl_StrollTask();
  ~cl_StrollTask() override;
  char const* NameOfClass() const override { return "cl_StrollTask"; }
  char const* NameOfBaseClass() const override { return "i_Task"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  using playcore::i_Task::Start;
  // Needs Init first. Walks to a random point within `range`; the task lasts `duration`
  // seconds. False without a moving owner or controller, or when no point is found.
  bool Start(float range, float duration);
  // Counts the time down; below 0 the task ends.
  void Process(float step) override;
  // Once; the walk is not stopped.
  void Finalize(bool aborted) override;
  int GetState() override { return -1; }

  cl_MovingSimObject* GetMover() const { return m_pMover; }
  float GetTimeLeft() const { return m_fTimeLeft; }

 private:
  cl_MovingSimObject* m_pMover = nullptr;  // the owner: not counted
  float m_fTimeLeft = 0.0f;
  bool m_bLinksRead = false;
};

}  // namespace yarvo::orvelgameobjects
