// A courtship in progress: held (counted) by the courting sim. So far the progress with its news
// and the two sims; the actions, the psychogram and the record complete it in place.
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/WeakPointer.h"

namespace yarvo::orvelgameobjects {

class cl_Sim;

class cl_SimCourting : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // A new courtship starts here.
  static constexpr int kStartProgress = 5;
  static constexpr int kMaxProgress = 100;
  // From here on the courtship counts as full.
  static constexpr int kFullProgress = 99;

  char const* NameOfClass() const override { return "cl_SimCourting"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // False when either sim is missing or the courter has no character system.
  bool Init(cl_Sim* courted, cl_Sim* courter);
  // Sets the progress (at most 100) with its news; false, progress unchanged, below 1. Without
  // `notify` the courted sim stops following the courter.
  bool SetProgress(int progress, bool notify);
  int GetCurrentProgress() const { return m_Progress; }
  bool GetProgressFull() const { return m_ProgressFull; }
  cl_Sim* GetCourtedSim() const;
  cl_Sim* GetCourter() const;

 private:
  // A news message to the courter about the courted sim.
  void Tell(char const* head, char const* body) const;

  // Not counted: the courter holds this object and the courted sim holds the courter, so
  // counting either would keep all three alive.
  cl_WeakPointer<cl_Sim> m_spCourtedSim;
  cl_WeakPointer<cl_Sim> m_spCourter;
  int m_Progress = kStartProgress;
  bool m_ProgressFull = false;
};

}  // namespace yarvo::orvelgameobjects
