// A courtship in progress, held (counted) by the courting sim: its progress 1..100, the eight
// courting actions weighed against the courted sim's psychogram (three values that move along the
// progress by the courted sim's class), the pending result of the last action, and the news of a
// full, lost or falling progress. The actions themselves are measures whose names it supplies.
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
  static constexpr int kActionCount = 8;
  // The present: its expected change is never told in advance.
  static constexpr int kActionPresent = 3;
  static constexpr int kValueCount = 3;
  // The psychogram value that rewards variety.
  static constexpr int kVarietyValue = 2;

  cl_SimCourting() = default;
  // Copying gives an empty courtship.
  cl_SimCourting(cl_SimCourting const&) : cl_SimCourting() {}
  cl_SimCourting& operator=(cl_SimCourting const&) = delete;

  char const* NameOfClass() const override { return "cl_SimCourting"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Takes both sims, the difficulty from the courted sim's "CourtDiff" (5.0 without it) and the
  // courter's character system, and computes the psychogram. False when either sim is missing
  // or the courter has no character system.
  bool Init(cl_Sim* courted, cl_Sim* courter);
  // The difficulty of courting `courted` from `courter`, also stored as the courted sim's
  // "CourtDiff"; 0.0, nothing stored, when the courted sim has no character system.
  static float CalculateCourtingDifficulty(cl_Sim& courter, cl_Sim& courted);
  // The measure of a courting action; null outside 0..7.
  static char const* CourtingId2Measure(int action);
  static int GetMaxCourtingId() { return kActionCount - 1; }

  // The expected progress change of every action (the present always reads -1).
  void GetFavourableAction(int (&values)[kActionCount]);
  // Evaluates an action being performed (another ID keeps the caller's `change`), with the
  // caller's extra `bonus`; the result becomes pending and is handed back in `change`. False when
  // the action failed.
  bool DoAction(int action, int& change, int bonus);
  // Applies the pending change; on success the action joins the last three. False, nothing
  // changed, when the progress would fall below 1.
  bool LetLastActionTakeEffect();
  // Sets the progress (at most 100) with its news; false, progress unchanged, below 1. Without
  // `notify` the courted sim stops following the courter.
  bool SetProgress(int progress, bool notify);
  int GetCurrentProgress() const { return m_Progress; }
  bool GetProgressFull() const { return m_ProgressFull; }
  cl_Sim* GetCourtedSim() const;
  cl_Sim* GetCourter() const;

  // ---- the psychogram ----
  // Starts and ends by the courted sim's class (another class keeps them); false without the
  // courted sim.
  bool CalculateTrends();
  // The psychogram at the current progress, with a report in the log.
  void CalcCurrentValues();
  // What repeating (costs) or varying (earns) the action is worth at the current variety value.
  float CalcVariationBonus(int action) const;
  // The rule that adds difficulty and variety to an action's raw value.
  int FavourableActionHelper(int raw, int action) const;
  float GetCurrentValue(int index) const;
  int GetPendingProgress() const { return m_PendingProgress; }
  int GetLastAction() const { return m_LastAction; }
  // Most recent first; -1 none.
  int GetLastActionAt(int index) const;
  int GetDifficultyMod() const { return m_DifficultyMod; }

  // ---- savegame ----
  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 private:
  friend struct st_SimCourtingTestAccess;
  struct st_Trend {
    int32_t m_Start = 0;
    int32_t m_End = 0;
  };

  // The courter's skill behind the action plus the action's own term.
  int RawValue(int action) const;
  // -(CourtDiff + 0.5) of the courted sim, 5.0 when it has none.
  void TakeDifficulty();
  // A news message to the courter about the courted sim.
  void Tell(char const* head, char const* body) const;

  // Not counted: the courter holds this object and the courted sim holds the courter, so
  // counting either would keep all three alive.
  cl_WeakPointer<cl_Sim> m_spCourtedSim;
  cl_WeakPointer<cl_Sim> m_spCourter;
  int32_t m_LastActions[3] = {-1, -1, -1};
  int32_t m_Progress = kStartProgress;
  int32_t m_PendingProgress = 0;
  int32_t m_LastAction = -1;
  st_Trend m_Trends[kValueCount];
  float m_TrendSlopes[kValueCount] = {};
  int32_t m_DifficultyMod = 0;
  bool m_ProgressFull = false;
  float m_CurrentValues[kValueCount] = {};
};

}  // namespace yarvo::orvelgameobjects
