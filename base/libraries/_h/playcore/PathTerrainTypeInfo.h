// One path map as the path finder knows it: its identifier, its terrain-type map and its
// transition points (cells where a mover passes to a cell of another map: a door, a gangway).
// Each info has a transition node; linked along the transitions, these nodes form the graph
// on which routes across maps are sliced. The info also answers movers' questions about a
// position: passable, cost factor, ground or water, and which locator to walk to.
#pragma once

#include <map>
#include <memory>

#include "kernel/Root.h"
#include "kernel/String.h"
#include "playcore/PathTypes.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_PathFinder;
class cl_PathTerrainTypeInfo;
class cl_PathTerrainTypeMap;
class cl_Position;

// The graph node of one info; its links lead to the transition nodes of other infos.
class cl_PathTransitionNode : public i_PathNode {
 public:
  explicit cl_PathTransitionNode(cl_PathTerrainTypeInfo* info) : m_pInfo(info) {}
  services::tc_Vector2<int> GetXYPos() const override { return {0, 0}; }
  float GetMovementFactor() const override { return -1.0f; }
  cl_PathTerrainTypeInfo* GetInfo() const { return m_pInfo; }

 private:
  cl_PathTerrainTypeInfo* m_pInfo;
};

class cl_PathTerrainTypeInfo : public cl_Root {
  YARVO_DECLARE_CLASS()

 public:
  // One passage: the exit cell here, the map entered and the entry cell there.
  struct st_TransitionPoint {
    int32_t x = 0, y = 0;
    int32_t targetMap = -1;
    int32_t targetX = 0, targetY = 0;
    bool operator==(st_TransitionPoint const& o) const {
      return x == o.x && y == o.y && targetMap == o.targetMap && targetX == o.targetX &&
             targetY == o.targetY;
    }
  };
  using TransitionMap = std::multimap<int, st_TransitionPoint>;
  using iterator = TransitionMap::const_iterator;

  cl_PathTerrainTypeInfo() = default;
  ~cl_PathTerrainTypeInfo() override;
  cl_PathTerrainTypeInfo(cl_PathTerrainTypeInfo const&) = delete;
  cl_PathTerrainTypeInfo& operator=(cl_PathTerrainTypeInfo const&) = delete;

  char const* NameOfClass() const override { return "cl_PathTerrainTypeInfo"; }
  char const* NameOfBaseClass() const override { return "cl_Root"; }

  // Gets (making when needed) the finder's map of that name.
  virtual bool Init(cl_PathFinder* finder, kernel::cl_String const& name);
  // Removes every transition from both sides.
  virtual bool CleanUp();

  cl_PathTerrainTypeMap* GetMap() const { return m_pMap; }
  int GetID() const { return m_ID; }
  bool IsLowLod() const { return m_bLowLod; }
  void SetLowLod(bool low) { m_bLowLod = low; }
  kernel::cl_String const& GetMapName() const { return m_Name; }
  cl_PathTransitionNode* GetTransitionNode() const { return m_pTransitionNode.get(); }
  TransitionMap const& GetTransitions() const { return m_Transitions; }

  bool AddTransition(services::cl_Vector3 const& position, int targetMap,
                     services::cl_Vector3 const& targetPosition);
  bool AddTransitionPoint(st_TransitionPoint const& point, bool both);
  bool RemoveTransition(services::cl_Vector3 const& position, int targetMap,
                        services::cl_Vector3 const& targetPosition);
  bool RemoveAllTransitionsTo(int targetMap, bool both);
  void RemoveAllTransitions();

  bool IsPositionValid(services::cl_Vector3 const& position, int patternID) const;
  float GetFactor(services::cl_Vector3 const& position, int patternID) const;
  en_PosType GetPositionType(services::cl_Vector3 const& position) const;
  // The map's locator of that name; without a name a stroll locator drawn from the world's
  // generator ("Stroll1" to "Stroll5", then "Stroll1" to "Stroll3").
  cl_Position const* GetLocator(char const* name) const;
  void UpdateMaterialRect(int x0, int y0, int x1, int y1, bool flag);

 protected:
  friend class cl_PathFinder;
  void SetID(int id) { m_ID = id; }
  bool RemoveTransitionPoint(st_TransitionPoint const& point, bool both);
  int GetExitPointsTo(int targetMap, iterator& first) const;

 private:
  cl_PathTerrainTypeInfo* InfoOf(int mapID) const;
  // The same passage seen from the target map.
  st_TransitionPoint Reverse(st_TransitionPoint const& point) const {
    return {point.targetX, point.targetY, m_ID, point.x, point.y};
  }
  bool MakePoint(services::cl_Vector3 const& position, int targetMap,
                 services::cl_Vector3 const& targetPosition, st_TransitionPoint& point) const;
  // Removes the points to `targetMap` (all, or those equal to `only`), one link each.
  void ErasePointsTo(int targetMap, st_TransitionPoint const* only);

  std::unique_ptr<cl_PathTransitionNode> m_pTransitionNode;
  bool m_bInitialized = false;
  kernel::cl_String m_Name;
  cl_PathTerrainTypeMap* m_pMap = nullptr;  // owned by the finder
  TransitionMap m_Transitions;
  cl_PathFinder* m_pPathFinder = nullptr;
  int32_t m_ID = -1;
  bool m_bLowLod = false;
};

}  // namespace yarvo::playcore
