// One case before a town's court (cl_Court): who accuses whom with which evidence, the judges,
// the evidence's severity and when the trial opens; and the trial itself, a poll of the judges
// whose results are sentences. The court holds its cases; a trial is an object of the world
// that holds its case.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/PollController.h"

namespace yarvo::orvelgameobjects {

class cl_Court;
class cl_CourtCaseController;

class cl_CourtCase : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // More judges or pieces of evidence than this make a record damaged.
  static constexpr unsigned kMaxJudges = 256;
  static constexpr unsigned kMaxEvidence = 256;

  cl_CourtCase();
  ~cl_CourtCase() override;
  cl_CourtCase(cl_CourtCase const&) = delete;
  cl_CourtCase& operator=(cl_CourtCase const&) = delete;
  char const* NameOfClass() const override { return "cl_CourtCase"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  // A damaged record fails whole and changes nothing.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  int32_t m_iAccusedID = 0;
  int32_t m_iAccuserID = 0;
  std::vector<int32_t> m_Judges;    // sim IDs in the order found
  std::vector<int32_t> m_Evidence;  // memory event IDs
  int32_t m_iSeverity = 0;          // the alignment of the last evidence found, minus 50
  bool m_bStarted = false;
  cl_OrvelTime m_TrialTime;

  // The running trial, observed: the trial holds its case by a counted reference, and a counted
  // one back would keep both alive for ever.
  cl_CourtCaseController* GetController() const;
  void SetController(cl_CourtCaseController* controller);

 private:
  cl_WeakPointer<cl_CourtCaseController> m_wpController;
  bool m_bLinkRead = false;  // a loaded record names its trial
};

class cl_CourtCaseController : public cl_PollController {
  YARVO_DECLARE_CLASS()

 public:
  // The ideal score of each result column: a judge votes for the column nearest his score.
  static constexpr int kIdealScores[] = {45, 30, 20, 10, 8, 0};
  static constexpr int kColumnCnt = 6;

  cl_CourtCaseController();
  ~cl_CourtCaseController() override;
  char const* NameOfClass() const override { return "cl_CourtCaseController"; }
  char const* NameOfBaseClass() const override { return "cl_PollController"; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // The evidence expires in the world's memory; true.
  bool EndEvent() override;
  // The poll's winner; a trial in which no judge votes acquits.
  int GetWinner() override;

  cl_CourtCase* GetCourtCase() const { return m_spCourtCase; }
  void SetCourtCase(cl_CourtCase* courtCase) { m_spCourtCase = courtCase; }
  // Observed: the court lives as long as its town.
  cl_Court* GetCourt() const;
  void SetCourt(cl_Court* court);
  std::vector<int32_t> const& GetEvidence() const { return m_Evidence; }
  void SetEvidence(std::vector<int32_t> const& evidence) { m_Evidence = evidence; }
  int GetSeverity() const { return m_iSeverity; }
  void SetSeverity(int severity) { m_iSeverity = severity; }

 protected:
  // Each judge's vote from the severity and his favour towards the accused and the accuser.
  void UpdateVoteMatrix() override;

 private:
  cl_SmartPointer<cl_CourtCase> m_spCourtCase;
  cl_WeakPointer<cl_Court> m_wpCourt;
  std::vector<int32_t> m_Evidence;
  int32_t m_iSeverity = 0;
};

}  // namespace yarvo::orvelgameobjects
