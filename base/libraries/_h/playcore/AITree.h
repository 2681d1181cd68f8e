// The plans of one decision tree of the computer players, and the walk down it. Every plan has
// an entry listing its fathers and children; the entry of the null plan is the root, whose
// children are the top-level plans. A decision chooses one child per step, executes it and goes
// on below it. Trees are built from a folder of Lua scripts (a sub-folder named after a plan holds
// its children) or from a database table naming each plan's father. The tree owns its plans.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"

namespace yarvo::playcore {

class cl_AIPlan;
class cl_AIPlanExecute;
class cl_AIStrategy;
class cl_SimWorld;
template <class T>
class cl_AIWeightedRandom;

class cl_AITree : public kernel::cl_CoreNode {
 public:
  struct t_TreeNode {
    std::vector<cl_AIPlan*> m_Fathers;   // in linking order; may hold the root (null)
    std::vector<cl_AIPlan*> m_Children;  // in linking order: the order of weighing and drawing
  };

  cl_AITree();
  ~cl_AITree() override;
  char const* NameOfClass() const override { return "cl_AITree"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  void SetWorld(cl_SimWorld* world) { m_pWorld = world; }
  cl_SimWorld* GetWorld() const { return m_pWorld; }

  // Links the plan under the father (null: the root); the same pair twice is listed twice. True.
  bool AddPlan(cl_AIPlan* father, cl_AIPlan* plan);
  int GetChildCount(cl_AIPlan* plan) const;
  bool HasSubPlans(cl_AIPlan* plan) const { return GetChildCount(plan) > 0; }
  // The plan's children in order; empty when it has no entry.
  void GetChilds(cl_AIPlan* plan, std::vector<cl_AIPlan*>& out) const;
  // The child chosen below the plan (null: the root); null when the plan has no entry or no
  // child is chosen.
  cl_AIPlan* NextStep(cl_AIPlanExecute& record, cl_AIPlan* plan, cl_AIStrategy const* strategy);
  // One decision from the start plan (null: the root): each chosen plan is added to the record,
  // noted as the context's "AIPlanId" and executed, then its children are weighed. False when
  // an execution fails, or when nothing is chosen at the root.
  bool FindPlanRecursive(cl_AIPlanExecute& record, cl_AIPlan* start, cl_AIStrategy const* strategy);
  void Clear();

  // Adds the plans of the folder "scripts/" + path; false without a listing or when the tree
  // is still empty after it.
  bool InitByDirectory(char const* path);
  // Empties the tree and builds it from the table; false when the table is missing.
  bool InitByDatabase(char const* table);

 private:
  cl_AITree(cl_AITree const&) = delete;
  cl_AITree& operator=(cl_AITree const&) = delete;

  struct st_Entry {
    cl_SmartPointer<cl_AIPlan> m_spPlan;  // the tree's reference (null for the root)
    t_TreeNode m_Node;
  };

  t_TreeNode& GetEntry(cl_AIPlan* plan);
  t_TreeNode const* FindEntry(cl_AIPlan* plan) const;
  // Every ancestor of the plan, the root left out.
  void GetFathers(cl_AIPlan* plan, std::set<cl_AIPlan*>& out) const;
  bool _InitByDirectory(cl_AIPlan* father, kernel::cl_String const& path, int& counter);
  // A plan of the game's class "cl_AIPlan_" + name, or null when there is no such class
  // derived from cl_AIPlan; the registry is asked before anything is made.
  cl_SmartPointer<cl_AIPlan> FindPlan(char const* name, char const* scriptFile, int id, int father,
                                      int character) const;

  // Keyed by address for lookup only: nothing walks it in its order.
  std::map<cl_AIPlan*, st_Entry> m_Entries;
  cl_SimWorld* m_pWorld = nullptr;
  // The lists a weighing works in, kept from step to step so that a step allocates nothing; a
  // weighing that comes back into this tree (a plan's script deciding on its own) uses lists of
  // its own.
  std::vector<cl_AIPlan*> m_Candidates;
  std::unique_ptr<cl_AIWeightedRandom<cl_AIPlan*>> m_pDraw;
  bool m_bWeighing = false;
};

}  // namespace yarvo::playcore
