// The codes and small types the path-finding classes share: the state and result codes of a
// search, the kinds of ground a position lies on, and the graph node interface that transition
// nodes and navigation-mesh nodes implement.
#pragma once

#include <vector>

#include "services/Maths.h"

namespace yarvo::playcore {

// The state of a path search and the result of its steps; every code of 100 or more is an error.
enum en_PathProcessingState : int {
  EN_PATHSTATE_IDLE = 1,                 // search set up; session made, not started
  EN_PATHSTATE_PROCESSING = 2,           // search running, call again
  EN_PATHSTATE_PAUSED = 3,               // session paused
  EN_PATHSTATE_FINISHED = 5,             // path complete
  EN_PATHSTATE_PARTIAL = 6,              // a leg is complete and the next one is set up
  EN_PATHSTATE_TRANSITION = 7,           // the path ends at a transition to another map
  EN_PATHSTATE_NEXT_ELEMENT = 9,         // a path element was delivered
  EN_PATHSTATE_ERROR_NOT_READY = 101,    // grid or search not initialised
  EN_PATHSTATE_ERROR_NO_NAVMESH = 103,   // no caretaker for the pattern, or no mesh path
  EN_PATHSTATE_ERROR_UNREACHABLE = 104,  // the open list ran empty, or a limit was exceeded
  EN_PATHSTATE_ERROR_BLOCKED = 105,      // the end cell is not passable, or the map was removed
  EN_PATHSTATE_ERROR_NO_MAP = 106,       // the next map of a transition has no info or map
};

inline bool IsPathError(int state) { return state >= 100; }

// The ground under a position as movers and the world's free-position search see it.
enum en_PosType : int {
  EN_POSTYPE_NONE = 0,
  EN_POSTYPE_GROUND = 1,
  EN_POSTYPE_WATER = 2,
  EN_POSTYPE_BOTH = 3,
};

class i_PathNode;

// One link of a graph node: its length, its cost and the node it leads to (not owned).
struct stPathNodeLink {
  float m_fLength = 0.0f;
  float m_fCost = 0.0f;
  i_PathNode* m_pNode = nullptr;
};

// A node of the graphs searched across maps and across the navigation mesh: a cell position, a
// movement factor and links in the order they were made.
class i_PathNode {
 public:
  virtual ~i_PathNode() = default;
  virtual services::tc_Vector2<int> GetXYPos() const = 0;
  virtual float GetMovementFactor() const = 0;

  int GetLinkCount() const { return static_cast<int>(m_Links.size()); }
  stPathNodeLink const* GetLink(int index) const {
    return index >= 0 && index < GetLinkCount() ? &m_Links[static_cast<size_t>(index)] : nullptr;
  }
  stPathNodeLink* GetLink(int index) {
    return index >= 0 && index < GetLinkCount() ? &m_Links[static_cast<size_t>(index)] : nullptr;
  }
  // The position of the link's node; false for a link that does not exist or leads nowhere.
  bool GetLinkPos(int index, services::tc_Vector2<int>& position) const {
    stPathNodeLink const* link = GetLink(index);
    if (!link || !link->m_pNode) return false;
    position = link->m_pNode->GetXYPos();
    return true;
  }
  void AddLink(i_PathNode* node, float length, float cost) {
    m_Links.push_back({length, cost, node});
  }
  // Forgets every link without telling the nodes they lead to: for a whole graph that goes at once.
  void DropLinks() { m_Links.clear(); }
  // Deletes the first link to `node`; false when there is none.
  bool RemoveFirstLinkTo(i_PathNode const* node) {
    for (auto it = m_Links.begin(); it != m_Links.end(); ++it) {
      if (it->m_pNode == node) {
        m_Links.erase(it);
        return true;
      }
    }
    return false;
  }
  int CountLinksTo(i_PathNode const* node) const {
    int count = 0;
    for (auto const& link : m_Links) count += link.m_pNode == node ? 1 : 0;
    return count;
  }

 private:
  std::vector<stPathNodeLink> m_Links;
};

}  // namespace yarvo::playcore
