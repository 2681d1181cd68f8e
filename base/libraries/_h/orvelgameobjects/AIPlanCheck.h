// The two plans of the computer players written in the game rather than in a script. A plan
// tree makes them by name for the plan scripts "checkdynasty" and "checkmyrmidon": they weigh
// the dynasty's idle characters (its family, or its myrmidons) and pick one of them as the alias
// "SIM" for the plans below.
#pragma once

#include <vector>

#include "playcore/AIPlan.h"

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_OrvelObject;

// The shared walk: candidates are gathered by the weighing and drawn from by the execution.
class cl_AIPlan_checkdynasty : public playcore::cl_AIPlan {
  YARVO_DECLARE_CLASS()

 public:
  // The weight of every idle, controllable candidate.
  static constexpr float kWeightPerCandidate = 100.0f;

  cl_AIPlan_checkdynasty();
  ~cl_AIPlan_checkdynasty() override;
  char const* NameOfClass() const override { return "cl_AIPlan_checkdynasty"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }

  // 100 for each idle family member the dynasty controls; 0 without a dynasty alias.
  float GetWeight(playcore::cl_AIPlanExecute& record) override;
  // Draws one candidate from the world and makes it the alias "SIM"; false without candidates,
  // world or alias holder.
  bool Execute(playcore::cl_AIPlanExecute& record) override;

  std::vector<cl_OrvelObject*> const& GetCandidates() const { return m_Candidates; }

 protected:
  // Adds the dynasty's people this plan looks at.
  virtual void Gather(cl_Dynasty& dynasty);
  void AddIfIdle(cl_OrvelObject* object, cl_Dynasty& dynasty);

  std::vector<cl_OrvelObject*> m_Candidates;  // not counted: found again at every weighing
};

// The same over the dynasty's myrmidons (profession 18).
class cl_AIPlan_checkmyrmidon : public cl_AIPlan_checkdynasty {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kMyrmidonProfession = 18;

  char const* NameOfClass() const override { return "cl_AIPlan_checkmyrmidon"; }
  char const* NameOfBaseClass() const override { return "cl_AIPlan"; }

 protected:
  void Gather(cl_Dynasty& dynasty) override;
};

}  // namespace yarvo::orvelgameobjects
