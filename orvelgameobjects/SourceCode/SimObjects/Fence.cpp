// A fence: what it keeps and its record.
#include "orvelgameobjects/Fence.h"

#include "RecordBounds.h"
#include "kernel/SerializeStream.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Fence, kernel::cl_CoreNode, 0)

cl_Fence::cl_Fence() { SetName("Fence"); }
cl_Fence::~cl_Fence() = default;

void cl_Fence::SetPoints(services::cl_Vector3 const& start, services::cl_Vector3 const& end) {
  m_Start = start;
  m_End = end;
}

// The element is kept twice: as a child node in the tree and in m_Elements, which gives it the
// index used by GetElement and the order used by Save.
void cl_Fence::AddElement(kernel::cl_CoreNode& element) {
  AddChild(element);
  m_Elements.emplace_back(&element);
  m_bElementsExist = true;
}

// Any index out of range, including a negative one, gives null.
kernel::cl_CoreNode* cl_Fence::GetElement(int index) const {
  return index >= 0 && index < GetElementCount() ? m_Elements[static_cast<std::size_t>(index)].Get() : nullptr;
}

bool cl_Fence::Save(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::Save(stream)) return false;
  // No handles: they are the editor's.
  stream.WriteLinkID(nullptr);
  // Two empty links hold the places of the handles, which Load and LinkObjects step over.
  stream.WriteLinkID(nullptr);
  stream << static_cast<int>(m_Elements.size());
  for (auto const& element : m_Elements) stream.WriteLinkID(element.Get());
  stream << m_Start.x << m_Start.y << m_Start.z << m_End.x << m_End.y << m_End.z;
  stream << m_ElementModelName << m_fElementLength << m_fSnapThreshold;
  return true;
}

bool cl_Fence::Load(kernel::cl_SerializeStream& stream) {
  // -1 means that no record waits for linking. It stays so if any read below fails, and
  // LinkObjects then takes no links for the fence.
  m_iLinksRead = -1;
  if (!kernel::cl_CoreNode::Load(stream)) return false;
  int32_t count = 0;
  if (!record::ReadLink(stream) || !record::ReadLink(stream) || !record::ReadInt(stream, count) ||
      !record::Holds(stream, count, 4))
    return false;
  // The IDs are not needed here, only their number. Holds has already checked that four bytes for
  // each are left in the stream.
  for (int32_t i = 0; i < count; ++i) stream.ReadLinkID();
  services::cl_Vector3 start, end;
  kernel::cl_String model;
  float length = 0.0f, snap = 0.0f;
  if (!record::ReadFloat(stream, start.x) || !record::ReadFloat(stream, start.y) ||
      !record::ReadFloat(stream, start.z) || !record::ReadFloat(stream, end.x) || !record::ReadFloat(stream, end.y) ||
      !record::ReadFloat(stream, end.z) || !record::ReadText(stream, model, kMaxNameBytes) ||
      !record::ReadFloat(stream, length) || !record::ReadFloat(stream, snap))
    return false;
  // The fields are taken over only after the last read has succeeded, so a broken record does not
  // leave a fence with half its values changed.
  m_Start = start;
  m_End = end;
  m_ElementModelName = model;
  m_fElementLength = length;
  m_fSnapThreshold = snap;
  m_iLinksRead = count;
  return true;
}

bool cl_Fence::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!kernel::cl_CoreNode::LinkObjects(stream)) return false;
  if (m_iLinksRead < 0) return true;
  // The handles: none while the editor's part is missing; a handle read is not bound.
  stream.LinkSerializeable();
  // Both handle links must be taken, although they are not kept, or the first element would
  // receive a handle's object.
  stream.LinkSerializeable();
  m_Elements.clear();
  for (int32_t i = 0; i < m_iLinksRead; ++i) {
    // A link that gives no node is left out and later elements move up: three links with the
    // second one empty give elements 0 and 1.
    if (auto* element = yarvo::DynamicCast<kernel::cl_CoreNode>(stream.LinkSerializeable())) m_Elements.emplace_back(element);
  }
  m_iLinksRead = -1;
  m_bHandlesExist = true;
  m_bElementsExist = true;
  return true;
}

}  // namespace yarvo::orvelgameobjects
