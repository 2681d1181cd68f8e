/*
 * Saves and restores an init callback's tie to its measure: Load reads the link ID and the peer,
 * then LinkObjects resolves that ID, with m_bLinkMeasure carrying between them whether one was
 * read.
 */
#include "playcore/MeasureInitCallback.h"

#include "kernel/SerializeStream.h"
#include "playcore/Measure.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_INTERFACE(cl_MeasureInitCallback, kernel::cl_Serializeable, 2)

cl_MeasureInitCallback::~cl_MeasureInitCallback() = default;

cl_Measure* cl_MeasureInitCallback::GetMeasure() const { return m_wpMeasure.Get(); }
void cl_MeasureInitCallback::SetMeasure(cl_Measure* measure) { m_wpMeasure = measure; }

bool cl_MeasureInitCallback::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  if (cl_Measure* measure = m_wpMeasure.Get()) measure->CollectObjects(stream);
  return true;
}

bool cl_MeasureInitCallback::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  stream.WriteLinkID(m_wpMeasure.Get());
  stream << static_cast<int>(m_Peer);
  return true;
}

bool cl_MeasureInitCallback::Load(kernel::cl_SerializeStream& stream) {
  // Cleared first, so that a failed load or a version 0 record leaves LinkObjects no link to take.
  m_bLinkMeasure = false;
  if (!cl_Serializeable::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 1) return true;
  stream.ReadLinkID();
  m_bLinkMeasure = true;
  // A version 1 record holds the link ID but no peer, so m_Peer keeps the value it had.
  if (version >= 2) {
    int peer = kNoPeer;
    stream >> peer;
    m_Peer = peer;
  }
  return true;
}

bool cl_MeasureInitCallback::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  if (!m_bLinkMeasure) return true;
  // One ReadLinkID is matched by one LinkSerializeable: a repeated call must not take another
  // link.
  m_bLinkMeasure = false;
  m_wpMeasure = yarvo::DynamicCast<cl_Measure>(stream.LinkSerializeable());
  return true;
}

}  // namespace yarvo::playcore
