/*
 * Carries a player's order to one ship, either setting its crew or firing at a target. A factory
 * fills in the command, which then travels through the net pair or the save pair, and the
 * permission check judges it against its sender. Each pair must read fields in the order they were
 * written, and the two layouts differ.
 */
#include "orvelgameobjects/ShipCommand.h"

#include "../World/CommandWire.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/Ship.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ShipCommand, playcore::cl_SimCommand, 0)

using command_wire::BytesLeft;

namespace {
// Parameter, fire position, code, reserved on the wire; parameter, code, reserved in a save.
constexpr int kNetFieldBytes = 16;
// Three 4-byte fields; a field added to Save and Load must be counted here too.
constexpr int kSaveFieldBytes = 12;
}  // namespace

cl_ShipCommand::cl_ShipCommand() = default;
cl_ShipCommand::~cl_ShipCommand() = default;

cl_ShipCommand* cl_ShipCommand::MakeCrew(int shipID, int crew) {
  auto* command = new cl_ShipCommand();
  command->SetTarget(shipID);
  command->m_iCode = EN_SHIPCMD_CREW;
  command->m_iParameter = crew;
  return command;
}

// The shared parameter holds the target's ID here, but the crew number in a crew order, so read it
// only together with the code.
cl_ShipCommand* cl_ShipCommand::MakeFire(int shipID, int targetID, int firePosition) {
  auto* command = new cl_ShipCommand();
  command->SetTarget(shipID);
  command->m_iCode = EN_SHIPCMD_FIRE;
  command->m_iParameter = targetID;
  command->m_iFirePosition = firePosition;
  return command;
}

bool cl_ShipCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  // A parameter of -1 goes out as 4294967295 and Load's cast turns it back into -1.
  stream << static_cast<uint32_t>(m_iParameter) << m_iCode << m_iReserved;
  return true;
}

bool cl_ShipCommand::Load(kernel::cl_SerializeStream& stream) {
  // The base reads first, so the byte count covers only this class's own fields.
  if (!cl_SimCommand::Load(stream) || stream.BytesLeft() < kSaveFieldBytes) return false;
  uint32_t parameter = 0;
  int32_t code = 0, reserved = 0;
  stream >> parameter >> code >> reserved;
  m_iParameter = static_cast<int32_t>(parameter);
  m_iCode = code;
  m_iReserved = reserved;
  return true;
}

bool cl_ShipCommand::NetSave(kernel::i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  stream << static_cast<int>(m_iParameter) << static_cast<int>(m_iFirePosition)
         << static_cast<int>(m_iCode) << static_cast<int>(m_iReserved);
  return true;
}

bool cl_ShipCommand::NetLoad(kernel::i_DataStream& stream) {
  // Checking for all 16 bytes up front keeps a short message from overwriting any of the four
  // members below.
  if (!NetLoadHead(stream) || BytesLeft(stream) < kNetFieldBytes) return false;
  int parameter = 0, position = 0, code = 0, reserved = 0;
  stream >> parameter >> position >> code >> reserved;
  m_iParameter = parameter;
  m_iFirePosition = position;
  m_iCode = code;
  m_iReserved = reserved;
  return true;
}

bool cl_ShipCommand::MaySenderAct(cl_CommandSender const& sender) const {
  bool const ship = yarvo::DynamicCast<cl_Ship>(sender.GetObject(GetTarget())) != nullptr;
  // The sender must own the target and it must be a ship; a crew order of 0 passes, -1 is refused.
  return sender.Owns(GetTarget()) && ship && (GetCode() != EN_SHIPCMD_CREW || GetParameter() >= 0);
}

}  // namespace yarvo::orvelgameobjects
