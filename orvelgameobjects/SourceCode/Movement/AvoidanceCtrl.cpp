#include "orvelgameobjects/AvoidanceCtrl.h"

#include "orvelgameobjects/MovingSimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AvoidanceCtrl, kernel::cl_CoreNode, cl_AvoidanceCtrl::kRecordVersion)

namespace {
// The controller's "keep moving" status.
constexpr int32_t kStatusMoving = 2;
}  // namespace

cl_AvoidanceCtrl::cl_AvoidanceCtrl() = default;
cl_AvoidanceCtrl::cl_AvoidanceCtrl(cl_MovingSimObject* owner) : m_pOwner(owner) {}
cl_AvoidanceCtrl::~cl_AvoidanceCtrl() = default;

int32_t cl_AvoidanceCtrl::ProcessAvoidance(services::tc_Vector2<float>&, services::tc_Vector2<float>, float) {
  return kStatusMoving;
}

void cl_AvoidanceCtrl::Reset() {
  m_State = EN_AVOIDSTATE_NORMAL;
  m_fStateTimeout = -1.0f;
  m_fTravelledDistance = -1.0f;
  m_fSizeScale = 1.0f;
  m_fElapsedTime = 0.0f;
}

void cl_AvoidanceCtrl::SetState(en_AvoidState state, float timeout) {
  m_State = state;
  m_fStateTimeout = timeout;
  m_fTravelledDistance = -1.0f;
}

bool cl_AvoidanceCtrl::SeparateMe(services::cl_Vector3&) { return false; }
void cl_AvoidanceCtrl::ShooAwayTheBlockers() {}
bool cl_AvoidanceCtrl::IsNearBlockedTargetLocator(services::tc_Vector2<float>, float) { return false; }
bool cl_AvoidanceCtrl::HasMadeNoProgress(services::tc_Vector2<float>, float) { return false; }
bool cl_AvoidanceCtrl::DoesCollide(services::tc_Vector2<float>) { return false; }
bool cl_AvoidanceCtrl::IsIndoor() const { return false; }
bool cl_AvoidanceCtrl::IsFighting() const { return m_pOwner && m_pOwner->BattleIsFighting(); }
float cl_AvoidanceCtrl::GetMaxSize() const { return m_pOwner ? m_pOwner->GetAvoidanceRadius() : kDefaultRadius; }
float cl_AvoidanceCtrl::GetCurrentSize() const { return GetMaxSize() * m_fSizeScale; }

bool cl_AvoidanceCtrl::IsInBounds(services::tc_Vector2<float> position) {
  return position.x > -kPositionBound && position.x < kPositionBound && position.y > -kPositionBound &&
         position.y < kPositionBound;
}

bool cl_AvoidanceCtrl::CollectObjects(kernel::cl_SerializeStream& stream) { return kernel::cl_CoreNode::CollectObjects(stream); }
bool cl_AvoidanceCtrl::Save(kernel::cl_SerializeStream& stream) { return kernel::cl_CoreNode::Save(stream); }
bool cl_AvoidanceCtrl::Load(kernel::cl_SerializeStream& stream) { return kernel::cl_CoreNode::Load(stream); }
bool cl_AvoidanceCtrl::LinkObjects(kernel::cl_SerializeStream& stream) { return kernel::cl_CoreNode::LinkObjects(stream); }

}  // namespace yarvo::orvelgameobjects
