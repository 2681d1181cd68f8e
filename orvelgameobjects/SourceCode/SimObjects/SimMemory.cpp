/*
 * Keeps the id of a memory's owner and stores it after the core node's own record; Load must read
 * in the same order as Save writes.
 */
#include "orvelgameobjects/SimMemory.h"

#include "kernel/SerializeStream.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimMemory, kernel::cl_CoreNode, 0)

void cl_SimMemory::SetOwner(kernel::cl_CoreNode const* owner, int ownerID) {
  // A null owner leaves the id as it was.
  if (owner) m_iOwnerID = ownerID;
}

int cl_SimMemory::CountUnusedEvidencesAgainst(int /*simID*/) { return 0; }

bool cl_SimMemory::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Save(stream)) return false;
  stream << m_iOwnerID;
  return true;
}

bool cl_SimMemory::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::Load(stream)) return false;
  // A record too short for the four-byte id fails the load before anything is read past its end.
  if (stream.BytesLeft() < 4) return false;
  stream >> m_iOwnerID;
  return true;
}

}  // namespace yarvo::orvelgameobjects
