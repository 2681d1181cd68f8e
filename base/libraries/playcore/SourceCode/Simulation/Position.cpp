/*
 * Copies, compares and serializes a position together with its rotation, area IDs, align flag and
 * blocked-from value. Save writes the newest layout, while Load also takes two older ones, told
 * apart by the stored class version. Both handle the cl_CoreNode part first and must keep the same
 * field order.
 */
#include "playcore/Position.h"

#include "kernel/SerializeStream.h"

namespace yarvo::playcore {

// The 2 is the class version Load tests: another field in Save needs a higher number and its own
// branch there.
YARVO_IMPLEMENT_CLASS(cl_Position, kernel::cl_CoreNode, 2)

void cl_Position::Set(cl_Position const& other) {
  // The cl_CoreNode part of this object stays as it was.
  m_MoveAreaID = other.m_MoveAreaID;
  m_AssignedAreaID = other.m_AssignedAreaID;
  m_bAlign = other.m_bAlign;
  m_BlockedFrom = other.m_BlockedFrom;
  m_Position = other.m_Position;
  m_Rotation = other.m_Rotation;
}

bool cl_Position::operator==(cl_Position const& other) const {
  return m_MoveAreaID == other.m_MoveAreaID && m_AssignedAreaID == other.m_AssignedAreaID &&
         m_bAlign == other.m_bAlign && m_Position == other.m_Position &&
         m_Rotation == other.m_Rotation;
}

bool cl_Position::CollectObjects(kernel::cl_SerializeStream& stream) {
  return cl_CoreNode::CollectObjects(stream);
}

bool cl_Position::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_MoveAreaID << m_AssignedAreaID;
  stream << m_Position.x << m_Position.y << m_Position.z;
  stream << m_Rotation.x << m_Rotation.y << m_Rotation.z;
  stream << m_bAlign << m_BlockedFrom;
  return true;
}

bool cl_Position::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // Fields an older stream lacks keep the values the object already had.
  unsigned const version = stream.GetClassVersion(m_cs);
  // Version 0 kept only the node.
  if (version == 0) return true;
  stream >> m_MoveAreaID >> m_AssignedAreaID;
  stream >> m_Position.x >> m_Position.y >> m_Position.z;
  stream >> m_Rotation.x >> m_Rotation.y >> m_Rotation.z;
  stream >> m_bAlign;
  // Version 1 had no blocked-from value.
  if (version >= 2) stream >> m_BlockedFrom;
  return true;
}

bool cl_Position::LinkObjects(kernel::cl_SerializeStream& stream) {
  return cl_CoreNode::LinkObjects(stream);
}

}  // namespace yarvo::playcore
