// The computer players' driver: the world's one child "AI". It owns the labour planner (its
// child "AILabor"), builds the plan trees from the folders under "scripts/ai", and every 0.3 s
// lets the computer dynasties of one of 16 slots choose and run plans from "BaseTree".
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "playcore/AIBase.h"

namespace yarvo::playcore {
class cl_AIPlanExecute;
class cl_AIStrategy;
class cl_AITree;
class cl_AliasDataHolder;
class cl_ScriptRunContext;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_AILabor;
class cl_OrvelObject;
class cl_OrvelWorld;

class cl_AI : public playcore::cl_AIBase {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  cl_AI();
  ~cl_AI() override;
  char const* NameOfClass() const override { return "cl_AI"; }
  char const* NameOfBaseClass() const override { return "cl_AIBase"; }

  // Names the node "AI", takes the pause from the session, makes the labour planner and the
  // plan trees, and gives the computer dynasties made before it their strategies.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;

  // One planning step for the dynasties of the slot (0 to 15). False only when "BaseTree" is
  // missing or empty; true when paused.
  bool Run(int slot);
  // The hourly step: the labour planner's, unless paused. A computer dynasty whose strategy does
  // not fit the character types first gets one made from them.
  void PingHour();

  // The driver's own switch; the property "Pause" of the base does not touch it.
  void TogglePause() { m_bPaused = !m_bPaused; }
  bool IsPaused() const { return m_bPaused; }

  // The tree of that folder name, any letter case; null when none. No reference is added.
  playcore::cl_AITree* GetPlanningTree(kernel::cl_String const& name);
  // Drops the kept execution record; the trees stay.
  void ReloadPlanningTree();

  cl_OrvelWorld* GetOrvelWorld() const { return m_pWorld; }
  cl_AILabor* GetAILabor() const { return m_pLabor; }
  // The number the next plan run gets.
  uint32_t GetPlanCounter() const { return m_PlanCounter; }
  // The execution record kept for the next plan run; null when none is kept.
  playcore::cl_AIPlanExecute* GetKeptExecution() const { return m_spExecute; }
  playcore::cl_AliasDataHolder* GetAliasHolder() const { return m_spHolder; }

  // After the base: bool paused, bool, bool, uint32 plan counter.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Class version 1 holds nothing at all: the driver keeps its fresh state.
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;
  // Takes the world and the labour planner again, renames a nameless driver "AIDelete" (the
  // world drops it) and rebuilds the trees.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;

 protected:
  // Accepts every change and does nothing: the driver's pause is not this property.
  bool PropChance_Pause(kernel::cl_Property const& property);

 private:
  cl_AI(cl_AI const&) = delete;
  cl_AI& operator=(cl_AI const&) = delete;

  // Reads "AICharacterType" and builds a tree from each folder of "scripts/ai" whose name does
  // not begin with "_"; false without a file system or the folder. Finds "BaseTree" again.
  bool CreatePlanningTree();
  bool ReadPlanningTrees();
  // Whether the strategy was made from this driver's character types: as many entries, the same
  // ones fixed. One made without a driver has three free entries of 0 and no plan can win it.
  bool FitsCharacterTypes(playcore::cl_AIStrategy const& strategy) const;
  // Every living computer dynasty of the world, in the world's order, whose strategy does not
  // fit gets a fresh one from the character types, as a dynasty switched to the computer does.
  void BindStrategies();

  struct st_NoCaseLess {
    bool operator()(kernel::cl_String const& a, kernel::cl_String const& b) const;
  };

  bool m_bPaused = false;
  bool m_bSecondFlag = false;  // saved and loaded; nothing reads it
  bool m_bThirdFlag = true;    // saved and loaded; nothing reads it
  uint32_t m_PlanCounter = 0;
  cl_OrvelWorld* m_pWorld = nullptr;  // not counted: the world holds this driver
  cl_AILabor* m_pLabor = nullptr;     // not counted: the child node "AILabor"
  cl_SmartPointer<playcore::cl_AliasDataHolder> m_spHolder;
  cl_SmartPointer<playcore::cl_ScriptRunContext> m_spContext;
  std::map<kernel::cl_String, cl_SmartPointer<playcore::cl_AITree>, st_NoCaseLess> m_Trees;
  // The tree "BaseTree" of m_Trees, which every planning step walks; found again whenever the
  // trees are made (null: none).
  playcore::cl_AITree* m_pBaseTree = nullptr;
  cl_SmartPointer<playcore::cl_AIPlanExecute> m_spExecute;
  std::vector<cl_OrvelObject*> m_DynastyList;  // the room of Run's copy of the dynasty list
  unsigned m_LoadVersion = 2;                  // the class version Load found, for LinkObjects
};

}  // namespace yarvo::orvelgameobjects
