/*
 * Gives plans their shared data and chooses one plan out of a list of candidates. ChooseAIPlan
 * prepares and weighs each candidate, then returns the plan with the lowest negative weight or, if
 * there is none, draws among the positive ones, scaled by the strategy where one is given.
 */
#include "playcore/AIPlan.h"

#include "playcore/AIPlanExecute.h"
#include "playcore/AIStrategy.h"
#include "playcore/AIWeightedRandom.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(cl_AIPlan, kernel::cl_CoreNode, 0)

cl_AIPlan::cl_AIPlan(cl_AIPlan const& other)
    : cl_CoreNode(),
      m_Statistic(other.m_Statistic),
      m_ID(other.m_ID),
      m_Father(other.m_Father),
      m_Character(other.m_Character),
      m_Name(other.m_Name) {}

// Copies the plan's own fields only; as in the copy constructor, nothing of the node base is taken
// over.
cl_AIPlan& cl_AIPlan::operator=(cl_AIPlan const& other) {
  m_Statistic = other.m_Statistic;
  m_ID = other.m_ID;
  m_Father = other.m_Father;
  m_Character = other.m_Character;
  m_Name = other.m_Name;
  return *this;
}

void cl_AIPlan::InitValues(char const* name, char const* scriptFile, int id, int father,
                           int character) {
  (void)scriptFile;
  m_Name = name ? name : "";
  m_ID = id;
  m_Father = father;
  m_Character = character;
}

char const* cl_AIPlan::GetName(bool printable) const {
  (void)printable;
  return m_Name.GetBuffer() ? m_Name.GetBuffer() : "";
}

// With this default, cl_AIPlanExecute::Serve moves on to the next plan as soon as Execute has
// succeeded.
bool cl_AIPlan::IsRunning(cl_AIPlanExecute& record) {
  (void)record;
  return false;
}

cl_AIPlan* ChooseAIPlan(std::vector<cl_AIPlan*> const& candidates, cl_AIPlanExecute& record,
                        cl_AIStrategy const* strategy, cl_SimWorld* world) {
  cl_AIWeightedRandom<cl_AIPlan*> draw(nullptr);
  return ChooseAIPlan(candidates, record, strategy, world, draw);
}

cl_AIPlan* ChooseAIPlan(std::vector<cl_AIPlan*> const& candidates, cl_AIPlanExecute& record,
                        cl_AIStrategy const* strategy, cl_SimWorld* world,
                        cl_AIWeightedRandom<cl_AIPlan*>& draw) {
  draw.Clear();
  cl_AIPlan* forced = nullptr;
  float forcedWeight = 0.0f;
  for (cl_AIPlan* plan : candidates) {
    if (!plan) continue;
    // Must come before GetWeight: a script plan creates its script here and weighs 0 without one.
    plan->Init();
    float weight = plan->GetWeight(record);
    // A negative weight forces its plan, unscaled by the strategy. Of the weights 5, -1 and -3 the
    // last wins; on a tie the earlier plan stays.
    if (weight < 0.0f) {
      if (!forced || forcedWeight > weight) {
        forced = plan;
        forcedWeight = weight;
      }
    }
    // The loop still weighs the rest, as a later plan may be more negative. The negated test also
    // drops a weight that is not a number.
    if (forced || !(weight > 0.0f)) continue;
    // A character type outside the strategy table scales by -1 and drops out.
    if (strategy) weight *= strategy->Get().Get(plan->GetCharacter());
    if (weight > 0.0f) draw.SetWeight(plan, weight);
  }
  if (forced) return forced;
  return draw.GetRandom(world);
}

}  // namespace yarvo::playcore
