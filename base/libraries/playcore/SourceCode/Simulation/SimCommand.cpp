#include "playcore/SimCommand.h"

#include "kernel/SerializeStream.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SimCommand, cl_Command, 0)
YARVO_IMPLEMENT_AUTOSERIALIZE(cl_SimCommand, cl_Command)
YARVO_IMPLEMENT_CLASS(cl_SimResultCommand, cl_SimCommand, 1)

void cl_SimCommand::InitAutoSerialize() {
  YARVO_AUTOSERIALIZE_ONCE(cl_Command);
  YARVO_AUTOSERIALIZE_MEMBER(m_TargetID);
}

bool cl_SimResultCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_SourceCoreID;
  return true;
}

bool cl_SimResultCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Version 0 carried no source: nobody hears of the result.
  if (stream.GetClassVersion(m_cs) >= 1) stream >> m_SourceCoreID;
  return true;
}

}  // namespace yarvo::playcore
