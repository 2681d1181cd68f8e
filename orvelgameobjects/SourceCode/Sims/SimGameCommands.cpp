#include "orvelgameobjects/SimGameCommands.h"

#include <string>

#include "../World/CommandWire.h"
#include "../World/RecordBounds.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CommandSender.h"

namespace yarvo::orvelgameobjects {

// Version 1: the commands' own fields joined the record; version 0 held only the base's.
YARVO_IMPLEMENT_CLASS(cl_SimGameCommand, playcore::cl_SimCommand, 1)
YARVO_IMPLEMENT_CLASS(cl_SimChangeNameCommand, playcore::cl_SimCommand, 1)

namespace {
// Parameter and code on the wire.
constexpr int kGameCommandBytes = 4 + 1;

// Whether the name is one the command may carry: at most the bound, no zero unit inside.
bool IsCarriedName(kernel::cl_UnicodeString const& name) {
  int const length = name.GetLength();
  if (length > cl_SimChangeNameCommand::kMaxNameUnits) return false;
  for (int i = 0; i < length; ++i) {
    if (name.GetAt(i) == 0) return false;
  }
  return true;
}

// The stream's 16-bit text (i32 count of units, two bytes a unit, little-endian) of at most
// `maxUnits` units; false for a count out of bounds, bytes that run out or a zero unit.
bool SimGameCommandsReadName(kernel::i_DataStream& stream, kernel::cl_UnicodeString& name,
                             int maxUnits) {
  if (command_wire::BytesLeft(stream) < 4) return false;
  int count = 0;
  stream >> count;
  if (count < 0 || count > maxUnits || count > command_wire::BytesLeft(stream) / 2) return false;
  std::u16string units(static_cast<size_t>(count), u'\0');
  for (char16_t& unit : units) {
    unsigned char bytes[2] = {};
    if (stream.ReadBuffer(bytes, 2) != 2) return false;
    unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
    if (unit == 0) return false;
  }
  name = units.c_str();
  return true;
}
}  // namespace

// ---- the game command

bool cl_SimGameCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << static_cast<int>(m_Code) << static_cast<int>(static_cast<uint32_t>(m_Parameter));
  return true;
}

bool cl_SimGameCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Version 0 kept only the framework's part: a command without code that changes nothing.
  if (stream.GetClassVersion(m_cs) < 1) return true;
  int32_t code = 0, parameter = 0;
  if (!record::ReadInt(stream, code) || !record::ReadInt(stream, parameter)) return false;
  m_Code = code;
  m_Parameter = parameter;
  return true;
}

bool cl_SimGameCommand::NetSave(kernel::i_DataStream& stream) {
  if (!command_wire::FitsByte(m_Code, NameOfClass(), "code")) return false;
  if (!cl_SimCommand::NetSave(stream)) return false;
  stream << static_cast<int>(m_Parameter) << static_cast<signed char>(m_Code);
  return true;
}

bool cl_SimGameCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimCommand::NetLoad(stream) || command_wire::BytesLeft(stream) < kGameCommandBytes)
    return false;
  int parameter = 0;
  stream >> parameter;
  m_Code = command_wire::ReadByte(stream);
  m_Parameter = parameter;
  return true;
}

// ---- the rename

bool cl_SimChangeNameCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_Name;
  return true;
}

bool cl_SimChangeNameCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Version 0 kept only the framework's part: an empty name.
  if (stream.GetClassVersion(m_cs) < 1) return true;
  kernel::cl_UnicodeString name;
  if (!record::ReadUnicodeText(stream, name, kMaxNameUnits)) return false;
  m_Name = name;
  return true;
}

bool cl_SimChangeNameCommand::NetSave(kernel::i_DataStream& stream) {
  if (!IsCarriedName(m_Name)) {
    services::cl_LogSystem::GetInstance()->LogError(
        "@network %s: a name of %d units (at most %d, no zero unit) cannot travel; not sent",
        NameOfClass(), m_Name.GetLength(), kMaxNameUnits);
    return false;
  }
  if (!cl_SimCommand::NetSave(stream)) return false;
  stream << m_Name;
  return true;
}

bool cl_SimChangeNameCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimCommand::NetLoad(stream)) return false;
  kernel::cl_UnicodeString name;
  if (!SimGameCommandsReadName(stream, name, kMaxNameUnits)) return false;
  m_Name = name;
  return true;
}

bool cl_SimGameCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Owns(GetTarget());
}

bool cl_SimChangeNameCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return sender.Owns(GetTarget());
}

}  // namespace yarvo::orvelgameobjects
