// One named step of a computer player's decision: a plan says how much it wants to run now (its
// weight) and what it does when chosen (its execution). Plans of the game derive from it and are
// registered as "cl_AIPlan_" followed by the plan's name; a plan without such a class is a
// cl_AIScriptPlan. The AI tree that holds a plan owns it.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/String.h"

namespace yarvo::playcore {

class cl_AIPlanExecute;
class cl_AIStrategy;
template <class T>
class cl_AIWeightedRandom;
class cl_SimWorld;

class cl_AIPlan : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  cl_AIPlan() = default;
  // Copies statistic, ID, father, character type and name.
  cl_AIPlan(cl_AIPlan const& other);
  cl_AIPlan& operator=(cl_AIPlan const& other);
  char const* NameOfClass() const override { return "cl_AIPlan"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Sets name, ID, father and character type; the base ignores the script file.
  virtual void InitValues(char const* name, char const* scriptFile, int id, int father,
                          int character);
  virtual float GetWeight(cl_AIPlanExecute& record) = 0;
  // True when the plan did its work and the decision may go on below it.
  virtual bool Execute(cl_AIPlanExecute& record) = 0;
  virtual bool IsRunning(cl_AIPlanExecute& record);
  // Prepares the plan before it is weighed.
  virtual void Init() {}

  int GetID() const { return m_ID; }
  int GetFather() const { return m_Father; }
  int GetCharacter() const { return m_Character; }
  // The plan's name (it is the node's name too).
  char const* GetName(bool printable = false) const override;
  int GetStatistic() const { return m_Statistic; }
  void UpdateStatistic() { ++m_Statistic; }

 protected:
  int32_t m_Statistic = 0;  // times started by cl_AIPlanExecute::Serve
  int32_t m_ID = -1;
  int32_t m_Father = -1;
  int32_t m_Character = 0;  // the strategy weight that scales the plan's weight
  kernel::cl_String m_Name;
};

// The choice among candidates (the children of one plan, in their order): a negative weight
// forces its plan, the most negative winning and the earliest among equals; otherwise one draw
// from the world among the positive weights, each scaled by the strategy's current weight of the
// plan's character type. Every candidate is initialised and weighed. Null when nothing has a
// positive scaled weight or there is no world to draw from.
cl_AIPlan* ChooseAIPlan(std::vector<cl_AIPlan*> const& candidates, cl_AIPlanExecute& record,
                        cl_AIStrategy const* strategy, cl_SimWorld* world);
// The same, drawing from the caller's list, which it empties first: a list kept from choice to
// choice makes the choice allocate nothing.
cl_AIPlan* ChooseAIPlan(std::vector<cl_AIPlan*> const& candidates, cl_AIPlanExecute& record,
                        cl_AIStrategy const* strategy, cl_SimWorld* world,
                        cl_AIWeightedRandom<cl_AIPlan*>& draw);

}  // namespace yarvo::playcore
