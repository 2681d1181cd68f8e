/*
 * Carries two orders, one to an existing building and one to put up a new building, through the
 * network and through savegames. Each pair of writer and reader handles the base class first and
 * then its own fields, so both sides must keep the same field order and widths. The readers check
 * the bytes left before they read, and change their own fields only after the last check. The
 * building order can also name the sim it acts for and judge whether its sender may give it.
 */
#include "orvelgameobjects/BuildingCommands.h"

#include "kernel/SerializeStream.h"
#include "../World/CommandWire.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/Cart.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BuildingCommand, playcore::cl_SimResultCommand, 1)
// Version 1: the order's own fields joined the record; version 0 held only the base's.
YARVO_IMPLEMENT_CLASS(cl_BuildBuildingCommand, playcore::cl_SimCommand, 1)

namespace {
// Owner, town, prototype, area, position and rotation.
constexpr int kBuildOrderBytes = 4 + 4 + 2 + 1 + 3 * 4 + 3 * 4;
// Param, code and result on the wire; code 6's two properties behind them.
constexpr int kOrderBytes = 4 + 1 + 1;
// The presence flags take one byte, the sim ID and the credit number four each.
constexpr int kCreditBytes = 1 + 4 + 4;
// The two flags are separate bits, so a byte of 3 means both properties are there and 0 means
// neither.
constexpr unsigned char kHasSimID = 1;
constexpr unsigned char kHasCreditNumber = 2;

// The build order's fields, written and read alike on the wire and in a savegame record; the
// reader changes the command only once every field is read, after the caller checked the bytes.
template <class t_Stream>
void WriteOrder(t_Stream& stream, cl_BuildBuildingCommand const& command) {
  services::cl_Vector3 const position = command.GetPosition(), rotation = command.GetRotation();
  // The casts fix both IDs at four bytes, matching the int32_t variables in ReadOrder and the
  // count in kBuildOrderBytes. The whole record has 4 + 4 + 2 + 1 + 12 + 12 = 35 bytes.
  stream << static_cast<int32_t>(command.GetOwnerID()) << static_cast<int32_t>(command.GetCity());
  stream << command.GetProto() << command.GetAreaID();
  stream << position.x << position.y << position.z;
  stream << rotation.x << rotation.y << rotation.z;
}

template <class t_Stream>
void ReadOrder(t_Stream& stream, cl_BuildBuildingCommand& command) {
  // These types set how many bytes each read takes, so they have to change together with
  // WriteOrder and kBuildOrderBytes.
  int32_t owner = 0, city = 0;
  int16_t proto = 0;
  uint8_t area = 0;
  services::cl_Vector3 position, rotation;
  stream >> owner >> city >> proto >> area;
  stream >> position.x >> position.y >> position.z;
  stream >> rotation.x >> rotation.y >> rotation.z;
  command.SetOwnerID(owner);
  command.SetCity(city);
  command.SetProto(proto);
  command.SetAreaID(area);
  command.SetPosition(position);
  command.SetRotation(rotation);
}
}  // namespace

// ---- the order to a building

int cl_BuildingCommand::GetActingSimID() const {
  if (m_Code == EN_CODE_CREDIT_OFFERS) return static_cast<int>(m_Param);
  int sim = 0;
  if (m_Code == EN_CODE_TAKE_CREDIT && GetValueInt(kSimID, sim)) return sim;
  return 0;
}

bool cl_BuildingCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Save(stream)) return false;
  // The savegame keeps the code as a full int and in first place, whereas the wire sends the
  // parameter first and squeezes the code into one byte.
  stream << m_Code << m_bResult << m_Param;
  return true;
}

bool cl_BuildingCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimResultCommand::Load(stream)) return false;
  if (stream.BytesLeft() < 4 + 1 + 4) return false;
  int code = 0;
  bool result = false;
  uint32_t param = 0;
  stream >> code >> result >> param;
  m_Code = code;
  m_bResult = result;
  m_Param = param;
  return true;
}

bool cl_BuildingCommand::NetSave(kernel::i_DataStream& stream) {
  // The code is tested before the first byte is written, so a code that doesn't fit leaves nothing
  // half-sent in the stream.
  if (!command_wire::FitsByte(m_Code, NameOfClass(), "code")) return false;
  if (!cl_SimResultCommand::NetSave(stream)) return false;
  stream << static_cast<int>(m_Param) << static_cast<signed char>(m_Code)
         << static_cast<signed char>(m_bResult ? 1 : 0);
  if (m_Code != EN_CODE_TAKE_CREDIT) return true;
  int sim = 0, number = 0;
  unsigned char const has =
      static_cast<unsigned char>((GetValueInt(kSimID, sim) ? kHasSimID : 0) |
                                 (GetValueInt(kCreditNumber, number) ? kHasCreditNumber : 0));
  // Both numbers are sent even if a property is missing, as 0 if nothing was filled in. The block
  // thus keeps its fixed length, and the flags tell a missing value from a real 0.
  stream << has << sim << number;
  return true;
}

bool cl_BuildingCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimResultCommand::NetLoad(stream) || command_wire::BytesLeft(stream) < kOrderBytes)
    return false;
  int param = 0;
  stream >> param;
  int const code = command_wire::ReadByte(stream);
  int const result = command_wire::ReadByte(stream);
  unsigned char has = 0;
  int sim = 0, number = 0;
  if (code == EN_CODE_TAKE_CREDIT) {
    // The credit block is only known to be needed once the code is read, so its length is checked
    // separately from kOrderBytes.
    if (command_wire::BytesLeft(stream) < kCreditBytes) return false;
    stream >> has >> sim >> number;
    // Bits other than the two known flags make the whole order unreadable.
    if (has & ~(kHasSimID | kHasCreditNumber)) return false;
  }
  m_Param = static_cast<uint32_t>(param);
  m_Code = code;
  m_bResult = result > 0;
  // A property without its flag is not set at all, so GetValueInt on the receiving side reports it
  // missing just as on the sender's.
  if (has & kHasSimID) SetValueInt(kSimID, sim);
  if (has & kHasCreditNumber) SetValueInt(kCreditNumber, number);
  return true;
}

// ---- the build order

bool cl_BuildBuildingCommand::NetSave(kernel::i_DataStream& stream) {
  if (!cl_SimCommand::NetSave(stream)) return false;
  WriteOrder(stream, *this);
  return true;
}

bool cl_BuildBuildingCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimCommand::NetLoad(stream)) return false;
  // The length is checked for the whole record at once, since ReadOrder makes no checks of its
  // own.
  if (command_wire::BytesLeft(stream) < kBuildOrderBytes) return false;
  ReadOrder(stream, *this);
  return true;
}

bool cl_BuildBuildingCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  WriteOrder(stream, *this);
  return true;
}

bool cl_BuildBuildingCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Version 0 kept only the framework's part: an order without builder or place.
  if (stream.GetClassVersion(m_cs) < 1) return true;
  if (stream.BytesLeft() < kBuildOrderBytes) return false;
  ReadOrder(stream, *this);
  return true;
}

bool cl_BuildingCommand::MaySenderAct(cl_CommandSender const& sender) const {
  switch (m_Code) {
    case EN_CODE_ESCORT_SIZE:
      // The target has to be a cart as well as the sender's own; owning some other object is not
      // enough.
      return sender.Owns(GetTarget()) &&
             yarvo::DynamicCast<cl_Cart>(sender.GetObject(GetTarget())) != nullptr;
    case EN_CODE_AI_SETTING:
      return sender.Owns(GetTarget());
    case EN_CODE_TAKE_CREDIT: {
      int sim = 0;
      // An order without a sim ID passes, but cl_Building::ProcessCommand takes no credit unless
      // both properties are there.
      return !GetValueInt(kSimID, sim) || sender.Owns(sim);
    }
    default:
      return true;
  }
}

}  // namespace yarvo::orvelgameobjects
