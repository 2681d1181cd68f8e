/*
 * Holds movers as links of a node and works out a centre and a range that cover them. Adding a
 * member also gives it a reference back to the group; ReleaseChilds clears those references but
 * leaves the links. Adding does not update the region, so CalcRegion has to run again after
 * members join or move.
 */
#include "orvelgameobjects/AvoidanceGroup.h"

#include "kernel/SerializeStream.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AvoidanceGroup, kernel::cl_CoreNode, cl_AvoidanceGroup::kRecordVersion)

cl_AvoidanceGroup::cl_AvoidanceGroup() = default;

cl_AvoidanceGroup::cl_AvoidanceGroup(cl_AvoidanceGroup const& other)
    : kernel::cl_CoreNode(other), m_Centre(other.m_Centre), m_fRange(other.m_fRange) {}

cl_AvoidanceGroup& cl_AvoidanceGroup::operator=(cl_AvoidanceGroup const& other) {
  if (&other == this) return *this;
  kernel::cl_CoreNode::operator=(other);
  m_Centre = other.m_Centre;
  m_fRange = other.m_fRange;
  return *this;
}

cl_AvoidanceGroup::~cl_AvoidanceGroup() = default;

void cl_AvoidanceGroup::AddObject(cl_MovingSimObject* object) {
  if (!object || IsLink(*object)) return;
  AddObject_NoDuplicityCheck(object);
}

// The caller must know that the object is not linked yet; a second link would make CalcRegion
// count its position twice.
void cl_AvoidanceGroup::AddObject_NoDuplicityCheck(cl_MovingSimObject* object) {
  if (!object) return;
  object->SetAvoidanceGroupRef(this);
  AppendLink(*object);
}

void cl_AvoidanceGroup::ReleaseChilds() {
  for (int i = 0; i < GetLinkCnt(); ++i) {
    if (auto* member = yarvo::DynamicCast<cl_MovingSimObject>(GetLinkAt(i)))
      member->SetAvoidanceGroupRef(nullptr);
  }
}

void cl_AvoidanceGroup::CalcRegion() {
  services::cl_Vector3 sum;
  int count = 0;
  for (int i = 0; i < GetLinkCnt(); ++i) {
    if (auto* member = yarvo::DynamicCast<cl_MovingSimObject>(GetLinkAt(i))) {
      sum += member->GetPosition();
      ++count;
    }
  }
  // A group without moving members keeps the origin as its centre.
  m_Centre = count > 0 ? sum / static_cast<float>(count) : services::cl_Vector3();
  // A second pass is needed because distances depend on the finished centre. The farthest distance
  // and the widest radius may come from different members: distances 100 and 60 with radii 20 and
  // 50 give 150, more than needed but never too small.
  float farthest = 0.0f;
  float widest = 0.0f;
  for (int i = 0; i < GetLinkCnt(); ++i) {
    auto* member = yarvo::DynamicCast<cl_MovingSimObject>(GetLinkAt(i));
    if (!member) continue;
    float const distance = (member->GetPosition() - m_Centre).Scalar();
    if (distance > farthest) farthest = distance;
    float const radius = member->GetAvoidanceRadius();
    if (radius > widest) widest = radius;
  }
  m_fRange = farthest + widest;
}

cl_MovingSimObject* cl_AvoidanceGroup::GetLeader() const {
  // The member added first leads. The result is null for an empty group or when the first link is
  // no mover.
  return GetLinkCnt() > 0 ? yarvo::DynamicCast<cl_MovingSimObject>(GetLinkAt(0)) : nullptr;
}

bool cl_AvoidanceGroup::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  stream << m_Centre.x << m_Centre.y << m_Centre.z << m_fRange;
  return true;
}

bool cl_AvoidanceGroup::Load(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  if (stream.GetClassVersion(m_cs) > kRecordVersion) {
    services::cl_LogSystem::GetInstance()->LogError(
        "#E cl_AvoidanceGroup::Load : record version %u is newer than %u",
        stream.GetClassVersion(m_cs), kRecordVersion);
    return false;
  }
  // The centre and the range: four floats.
  if (stream.BytesLeft() < 16) return false;
  // Read into locals first, and only then taken over as the group's region.
  services::cl_Vector3 centre;
  float range = 0.0f;
  stream >> centre.x >> centre.y >> centre.z >> range;
  m_Centre = centre;
  m_fRange = range;
  return true;
}

}  // namespace yarvo::orvelgameobjects
