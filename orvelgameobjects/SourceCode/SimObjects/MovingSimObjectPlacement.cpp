// Placing a moving object at once, choosing places to step aside or flee to, reserving locators
// and keeping the avoidance group.
#include "orvelgameobjects/MovingSimObject.h"
#include "playcore/Position.h"

namespace yarvo::orvelgameobjects {

bool cl_MovingSimObject::BeamMeUp(kernel::cl_CoreNode*, bool) { return !GetState(STATE_DEAD); }

services::cl_Vector3 cl_MovingSimObject::GetEvadePosition(float) { return GetPosition(); }

services::cl_Vector3 cl_MovingSimObject::GetRunawayPosition(playcore::cl_SimObject*, float, float, bool) {
  return GetPosition();
}

bool cl_MovingSimObject::BlockLocator(playcore::cl_Position*, playcore::cl_Measure*) { return false; }
bool cl_MovingSimObject::ReleaseLocator(playcore::cl_Position*, playcore::cl_Measure*) { return false; }
bool cl_MovingSimObject::_ReleaseLocator(playcore::cl_Position*, kernel::cl_CoreNode*) { return false; }

void cl_MovingSimObject::SetAvoidanceGroup(std::vector<cl_MovingSimObject*>&) {}
void cl_MovingSimObject::ReleaseAvoidanceGroup() {}
bool cl_MovingSimObject::IsLeaderOf(cl_AvoidanceGroup* group) const {
  return group && group->GetLeader() == this;
}
void cl_MovingSimObject::LeaveAvoidanceGroup() { m_spAvoidanceGroup = nullptr; }

}  // namespace yarvo::orvelgameobjects
