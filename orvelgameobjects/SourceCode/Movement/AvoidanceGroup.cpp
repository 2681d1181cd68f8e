#include "orvelgameobjects/AvoidanceGroup.h"

#include "orvelgameobjects/MovingSimObject.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_AvoidanceGroup, kernel::cl_CoreNode, cl_AvoidanceGroup::kRecordVersion)

cl_AvoidanceGroup::cl_AvoidanceGroup() = default;
cl_AvoidanceGroup::cl_AvoidanceGroup(cl_AvoidanceGroup const& other)
    : kernel::cl_CoreNode(), m_Centre(other.m_Centre), m_fRange(other.m_fRange) {}
cl_AvoidanceGroup& cl_AvoidanceGroup::operator=(cl_AvoidanceGroup const& other) {
  m_Centre = other.m_Centre;
  m_fRange = other.m_fRange;
  return *this;
}
cl_AvoidanceGroup::~cl_AvoidanceGroup() = default;

void cl_AvoidanceGroup::AddObject(cl_MovingSimObject*) {}
void cl_AvoidanceGroup::AddObject_NoDuplicityCheck(cl_MovingSimObject*) {}
void cl_AvoidanceGroup::ReleaseChilds() {}
void cl_AvoidanceGroup::CalcRegion() {}
cl_MovingSimObject* cl_AvoidanceGroup::GetLeader() const { return nullptr; }

bool cl_AvoidanceGroup::Save(kernel::cl_SerializeStream& stream) { return kernel::cl_CoreNode::Save(stream); }
bool cl_AvoidanceGroup::Load(kernel::cl_SerializeStream& stream) { return kernel::cl_CoreNode::Load(stream); }

}  // namespace yarvo::orvelgameobjects
