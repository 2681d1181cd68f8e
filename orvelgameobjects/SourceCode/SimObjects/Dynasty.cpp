/*
 * Sets up a dynasty and gives access to its family, members and buildings. Init must run first,
 * because it creates the child nodes for employees, buildings and credits in fixed slots, and
 * AddBuilding finds its node by slot.
 */
#include "orvelgameobjects/Dynasty.h"

#include "kernel/CoreNode.h"
#include "orvelgameobjects/Building.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Dynasty, cl_OrvelObject, 21)

namespace {

// The dynasty's child nodes by slot; slots 0 and 2 stay empty.
constexpr int kEmployeesSlot = 1;
constexpr int kBuildingsSlot = 3;
constexpr int kCreditsSlot = 4;

}  // namespace

cl_Dynasty::cl_Dynasty() = default;
cl_Dynasty::~cl_Dynasty() = default;

cl_OrvelObject* cl_Dynasty::GetFamilyMember(int index) const {
  if (index < 0 || index >= GetFamilyMemberCount()) return nullptr;
  return m_Family[static_cast<size_t>(index)];
}

bool cl_Dynasty::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  // A second call fails here, before it could replace the child nodes and lose what they hold.
  if (m_bInitialised) return false;
  if (!cl_OrvelObject::Init(world, properties)) return false;
  SetChildAt(new kernel::cl_CoreNode("Employees"), kEmployeesSlot);
  SetChildAt(new kernel::cl_CoreNode("Buildings"), kBuildingsSlot);
  SetChildAt(new kernel::cl_CoreNode("Credits"), kCreditsSlot);
  m_bInitialised = true;
  // The dynasty is set as its own dynasty, as AddBuilding does for a building.
  SetDynasty(this);
  return true;
}

void cl_Dynasty::SetDead() {
  if (m_bDead) return;
  m_bDead = true;
  m_Diplomacy.clear();
}

cl_Sim* cl_Dynasty::GetMember(int index) const {
  if (index < 0 || index >= static_cast<int>(m_spMembers.size())) return nullptr;
  return m_spMembers[static_cast<size_t>(index)];
}

// Stops at the first slot that is empty or already holds this sim; false means every slot is taken
// by others.
bool cl_Dynasty::AddMember(cl_Sim& sim) {
  for (cl_SmartPointer<cl_Sim>& slot : m_spMembers) {
    if (slot == &sim) return true;
    if (!slot) {
      slot = &sim;
      return true;
    }
  }
  return false;
}

kernel::cl_CoreNode* cl_Dynasty::GetBuildingNode() const {
  return GetChildAt(kBuildingsSlot);
}

// Without the buildings node, before Init, nothing happens and the building keeps its present
// dynasty.
void cl_Dynasty::AddBuilding(cl_Building& building) {
  kernel::cl_CoreNode* node = GetBuildingNode();
  if (!node) return;
  node->AddLink(building);
  building.SetDynasty(this);
}

}  // namespace yarvo::orvelgameobjects
