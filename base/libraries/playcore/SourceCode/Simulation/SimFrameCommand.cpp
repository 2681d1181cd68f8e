/*
 * Turns one simulation frame, its ID, length, time and list of commands, into a savegame form and
 * a network form and back. The savegame form writes link IDs: Load reads them and keeps their
 * number, and LinkObjects later resolves that many into commands. The network form embeds each
 * command as a size, a sender and its bytes, so a reader can step over a record it cannot use.
 */
#include "playcore/SimFrameCommand.h"

#include <vector>

#include "kernel/SerializeStream.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SimFrameCommand, kernel::cl_Serializeable, 0)

using kernel::cl_SerializeStream;
using kernel::i_DataStream;

// ---- savegame form

bool cl_SimFrameCommand::CollectObjects(cl_SerializeStream& stream) {
  if (!cl_Serializeable::CollectObjects(stream)) return false;
  for (auto& command : m_Commands) {
    if (command) command->CollectObjects(stream);
  }
  return true;
}

bool cl_SimFrameCommand::Save(cl_SerializeStream& stream) {
  if (!cl_Serializeable::Save(stream)) return false;
  int count = 0;
  // Empty entries are left out of the count because the write loop skips them too; the two must
  // agree, or Load would read the wrong number of links.
  for (auto& command : m_Commands) count += command ? 1 : 0;
  stream << static_cast<int>(m_FrameID) << m_FrameLength << m_FrameTime << count;
  for (auto& command : m_Commands) {
    if (command) stream.WriteLinkID(command);
  }
  return true;
}

bool cl_SimFrameCommand::Load(cl_SerializeStream& stream) {
  if (!cl_Serializeable::Load(stream)) return false;
  int id = 0;
  int count = 0;
  stream >> id >> m_FrameLength >> m_FrameTime >> count;
  m_FrameID = id;
  // Each link takes four bytes: a count beyond what is left is damage.
  if (count < 0 || static_cast<long>(count) * 4 > static_cast<long>(stream.BytesLeft())) {
    // LinkObjects loops up to this number, so a refused load must leave no links to resolve. With
    // count 3, fewer than 12 remaining bytes lead here.
    m_LinkCount = 0;
    return false;
  }
  for (int i = 0; i < count; ++i) stream.ReadLinkID();
  m_LinkCount = count;
  return true;
}

bool cl_SimFrameCommand::LinkObjects(cl_SerializeStream& stream) {
  if (!cl_Serializeable::LinkObjects(stream)) return false;
  m_Commands.Clear();
  for (int i = 0; i < m_LinkCount; ++i) {
    auto* command = yarvo::DynamicCast<cl_SimCommand>(stream.LinkSerializeable());
    if (command) m_Commands.Add(command);
  }
  return true;
}

// ---- network form

bool cl_SimFrameCommand::NetSave(i_DataStream& stream) {
  // Records are gathered first because the header before them holds their number, known only after
  // the loop. It also means that a refused frame writes nothing to the stream.
  services::cl_MemStream all;
  services::cl_MemStream one;
  int written = 0;
  for (auto& command : m_Commands) {
    if (!command) continue;
    one.Clear();
    if (!command->NetSave(one) || one.HasFailed()) {
      wire::Log().LogError("SimFrameCommand : NetClassIdx not found for %s",
                           command->GetCreateStruct()->m_ClassName);
      continue;
    }
    all << one.GetSize() << command->GetSenderPeer();
    all.WriteBuffer(one.GetData(), one.GetSize());
    ++written;
  }
  // The count travels as one unsigned char: 256 commands would arrive as 0.
  if (written > kMaxCommands) {
    wire::Log().LogError(
        "@network SimFrameCommand: frame %d holds %d commands, more than a frame carries",
        m_FrameID, written);
    return false;
  }
  stream << static_cast<int>(m_FrameID) << m_FrameLength << m_FrameTime
         << static_cast<unsigned char>(written);
  if (all.GetSize() > 0) stream.WriteBuffer(all.GetData(), all.GetSize());
  return true;
}

bool cl_SimFrameCommand::NetLoad(i_DataStream& stream) {
  int id = 0;
  float length = 0.0f;
  float time = 0.0f;
  unsigned char count = 0;
  stream >> id >> length >> time >> count;
  if (wire::Failed(stream)) return false;
  kernel::cl_Array<cl_SmartPointer<cl_SimCommand>> commands;
  std::vector<unsigned char> bytes;
  for (int i = 0; i < count; ++i) {
    int size = 0;
    int sender = cl_SimCommand::kNoSender;
    stream >> size >> sender;
    // The size is checked before the resize, so a damaged value cannot demand a huge buffer. At
    // least one byte is needed for the class index.
    if (wire::Failed(stream) || size < 1 || size > wire::BytesLeft(stream)) return false;
    bytes.resize(static_cast<size_t>(size));
    if (stream.ReadBuffer(bytes.data(), size) != size) return false;
    // The record alone: a command cannot read into the next one.
    services::cl_MemStream record(bytes.data(), size, false);
    unsigned char index = 0;
    record >> index;
    cl_SmartPointer<cl_SimCommand> command = cl_SimCommand::CreateByNetIndex(index);
    if (!command) {
      wire::Log().LogWarning(
          "@network SimFrameCommand: frame %d: no command class at net index %d; skipped", id,
          index);
      continue;
    }
    if (!command->NetLoad(record) || record.HasFailed() || record.GetBytesLeft() != 0) {
      wire::Log().LogWarning(
          "@network SimFrameCommand: frame %d: a damaged %s; the frame is refused", id,
          command->NameOfClass());
      return false;
    }
    command->SetSenderPeer(sender);
    commands.Add(command);
  }
  // Members change only after the whole frame has parsed, so a refused frame leaves the previous
  // values in place.
  m_FrameID = id;
  m_FrameLength = length;
  m_FrameTime = time;
  if (count != 0) m_Commands = std::move(commands);
  return true;
}

}  // namespace yarvo::playcore
