#include "orvelgameobjects/RemoteKeyCommand.h"

#include "kernel/DataStream.h"
#include "kernel/SerializeStream.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_RemoteKeyCommand, playcore::cl_SimCommand, 0)

namespace {
// Four key values and the vector's three floats.
constexpr int kRecordBytes = cl_RemoteKeyCommand::kKeyValues * 4 + 3 * 4;

// The same seven values follow the head on the wire and the simulation command's record in a
// savegame.
template <class Stream>
void WriteKeyRecord(Stream& stream, cl_RemoteKeyCommand const& command) {
  for (int32_t value : command.m_aiKeyValues) stream << static_cast<int>(value);
  stream << command.m_KeyVector.x << command.m_KeyVector.y << command.m_KeyVector.z;
}

// False, with the command unchanged, when fewer bytes are left than the record holds.
template <class Stream>
bool ReadKeyRecord(Stream& stream, int bytesLeft, cl_RemoteKeyCommand& command) {
  if (bytesLeft < kRecordBytes) return false;
  int values[cl_RemoteKeyCommand::kKeyValues] = {};
  for (int& value : values) stream >> value;
  services::cl_Vector3 vector;
  stream >> vector.x >> vector.y >> vector.z;
  for (int i = 0; i < cl_RemoteKeyCommand::kKeyValues; ++i) command.m_aiKeyValues[i] = values[i];
  command.m_KeyVector = vector;
  return true;
}
}  // namespace

cl_RemoteKeyCommand::cl_RemoteKeyCommand() {
  for (int32_t& value : m_aiKeyValues) value = -1;
}

bool cl_RemoteKeyCommand::NetSave(kernel::i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  WriteKeyRecord(stream, *this);
  return true;
}

bool cl_RemoteKeyCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  return ReadKeyRecord(stream, stream.GetSize() - stream.Tell(), *this);
}

bool cl_RemoteKeyCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  WriteKeyRecord(stream, *this);
  return true;
}

bool cl_RemoteKeyCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  return ReadKeyRecord(stream, stream.BytesLeft(), *this);
}

}  // namespace yarvo::orvelgameobjects
