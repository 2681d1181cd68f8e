#include "orvelgameobjects/AvoidanceCtrl.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Log.h"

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
bool cl_AvoidanceCtrl::IsIndoor() const {
  if (!m_pOwner) return false;
  cl_OrvelWorld* world = m_pOwner->GetOrvelWorld();
  return m_pOwner->GetMoveAreaID() != (world ? world->GetTerrainID() : -1);
}
bool cl_AvoidanceCtrl::IsFighting() const { return m_pOwner && m_pOwner->BattleIsFighting(); }
float cl_AvoidanceCtrl::GetMaxSize() const { return m_pOwner ? m_pOwner->GetAvoidanceRadius() : kDefaultRadius; }
float cl_AvoidanceCtrl::GetCurrentSize() const { return GetMaxSize() * m_fSizeScale; }

bool cl_AvoidanceCtrl::IsInBounds(services::tc_Vector2<float> position) {
  return position.x > -kPositionBound && position.x < kPositionBound && position.y > -kPositionBound &&
         position.y < kPositionBound;
}

bool cl_AvoidanceCtrl::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::CollectObjects(stream)) return false;
  if (m_pOwner) m_pOwner->CollectObjects(stream);
  return true;
}

bool cl_AvoidanceCtrl::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << static_cast<int>(m_State) << static_cast<int>(m_Mode) << m_fStateTimeout << m_fElapsedTime
         << m_fTravelledDistance << m_Checkpoint.x << m_Checkpoint.y << m_fSizeScale;
  stream.WriteLinkID(m_pOwner);
  return true;
}

bool cl_AvoidanceCtrl::Load(kernel::cl_SerializeStream& stream) {
  m_bOwnerLinkRead = false;
  m_bDroppedLinkRead = false;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError("#E cl_AvoidanceCtrl::Load : record version %u is newer than %u",
                                                    version, kRecordVersion);
    return false;
  }
  // Two ints, six floats and the owner's link; before 2 one more link.
  int const bytes = 8 * 4 + 4 + (version < 2 ? 4 : 0);
  if (stream.BytesLeft() < bytes) return false;
  int state = 0;
  int mode = 0;
  stream >> state >> mode >> m_fStateTimeout >> m_fElapsedTime >> m_fTravelledDistance >> m_Checkpoint.x >>
      m_Checkpoint.y >> m_fSizeScale;
  m_State = static_cast<en_AvoidState>(state);
  m_Mode = static_cast<en_AvoidMode>(mode);
  stream.ReadLinkID();
  m_bOwnerLinkRead = true;
  if (version < 2) {
    stream.ReadLinkID();
    m_bDroppedLinkRead = true;
  }
  return true;
}

bool cl_AvoidanceCtrl::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  if (m_bOwnerLinkRead) m_pOwner = yarvo::DynamicCast<cl_MovingSimObject>(stream.LinkSerializeable());
  if (m_bDroppedLinkRead) stream.LinkSerializeable();
  m_bOwnerLinkRead = false;
  m_bDroppedLinkRead = false;
  return true;
}

}  // namespace yarvo::orvelgameobjects
