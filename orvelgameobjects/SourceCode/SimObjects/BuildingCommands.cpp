/*
 * Writes and reads the order to build a building as a network record that follows the base
 * command's own part. Saving and loading take the same fields in the same order and widths, so a
 * change to one needs the same change in the other and in the byte count that is checked before
 * reading.
 */
#include "orvelgameobjects/BuildingCommands.h"

#include "CommandWire.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BuildingCommand, playcore::cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_BuildBuildingCommand, playcore::cl_SimCommand, 0)

namespace {
// Owner, town, prototype, area, position and rotation.
constexpr int kBuildOrderBytes = 4 + 4 + 2 + 1 + 3 * 4 + 3 * 4;
}  // namespace

bool cl_BuildBuildingCommand::NetSave(kernel::i_DataStream& stream) {
  if (!cl_SimCommand::NetSave(stream)) return false;
  stream << static_cast<int>(m_iOwnerID) << static_cast<int>(m_iCityID);
  stream << static_cast<short>(m_iProto) << static_cast<unsigned char>(m_uAreaID);
  stream << m_Position.x << m_Position.y << m_Position.z;
  stream << m_Rotation.x << m_Rotation.y << m_Rotation.z;
  return true;
}

bool cl_BuildBuildingCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!cl_SimCommand::NetLoad(stream)) return false;
  // The fixed part takes 4 + 4 + 2 + 1 + 12 + 12 = 35 bytes; with fewer left the load fails and
  // the order's own members keep their values.
  if (command_wire::BytesLeft(stream) < kBuildOrderBytes) return false;
  int owner = 0, city = 0;
  short proto = 0;
  unsigned char area = 0;
  services::cl_Vector3 position, rotation;
  stream >> owner >> city >> proto >> area;
  stream >> position.x >> position.y >> position.z;
  stream >> rotation.x >> rotation.y >> rotation.z;
  m_iOwnerID = owner;
  m_iCityID = city;
  m_iProto = proto;
  m_uAreaID = area;
  m_Position = position;
  m_Rotation = rotation;
  return true;
}

}  // namespace yarvo::orvelgameobjects
