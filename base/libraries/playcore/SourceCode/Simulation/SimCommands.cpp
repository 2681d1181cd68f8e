/*
 * Gives the cancel-measure and move commands their savegame and network forms, and registers
 * further command and exception classes that add no form of their own here. Each method first lets
 * cl_SimCommand handle the shared part, then handles its own fields in a fixed order that writer
 * and reader share.
 */
#include "playcore/SimCommands.h"

#include "kernel/SerializeStream.h"
#include "Wire.h"

namespace yarvo::playcore {

YARVO_IMPLEMENT_CLASS(cl_SimCancelMeasureCommand, cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SimCancelInitMeasureCommand, cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SimMoveCommand, cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SetPositionCommand, cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_SetTransformCommand, cl_SimCommand, 0)
YARVO_IMPLEMENT_CLASS(cl_MeasureException, cl_SimException, 0)

using kernel::cl_SerializeStream;
using kernel::i_DataStream;

// ---- cancel measure: the unique ID, unsigned in savegames, signed on the wire

bool cl_SimCancelMeasureCommand::Save(cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << static_cast<unsigned>(m_MeasureUniqueID);
  return true;
}

bool cl_SimCancelMeasureCommand::Load(cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  unsigned id = 0;
  stream >> id;
  m_MeasureUniqueID = id;
  return true;
}

bool cl_SimCancelMeasureCommand::NetSave(i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  // An ID above the int range goes out negative and comes back whole: 4000000000 travels as
  // -294967296, and the cast in NetLoad restores it.
  stream << static_cast<int>(m_MeasureUniqueID);
  return true;
}

bool cl_SimCancelMeasureCommand::NetLoad(i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  int id = 0;
  stream >> id;
  m_MeasureUniqueID = static_cast<uint32_t>(id);
  return !wire::Failed(stream);
}

// ---- move

bool cl_SimMoveCommand::Save(cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  // Load reads these six values in this order. Both IDs are written as int, matching the int
  // locals there.
  stream << m_X << m_Y << m_Z << static_cast<int>(m_MoveAreaID) << static_cast<int>(m_DestObjectID)
         << m_Flags;
  return true;
}

bool cl_SimMoveCommand::Load(cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  int area = 0;
  int dest = 0;
  stream >> m_X >> m_Y >> m_Z >> area >> dest >> m_Flags;
  m_MoveAreaID = area;
  m_DestObjectID = dest;
  return true;
}

bool cl_SimMoveCommand::NetSave(i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  stream << m_X << m_Y << m_Z << static_cast<int>(m_MoveAreaID) << static_cast<int>(m_DestObjectID)
         << m_Flags;
  return true;
}

bool cl_SimMoveCommand::NetLoad(i_DataStream& stream) {
  if (!NetLoadHead(stream)) return false;
  int area = 0;
  int dest = 0;
  stream >> m_X >> m_Y >> m_Z >> area >> dest >> m_Flags;
  m_MoveAreaID = area;
  m_DestObjectID = dest;
  // The members are already overwritten when a failed read shows here, so after a false the
  // command must be dropped, as NetLoadObject does.
  return !wire::Failed(stream);
}

}  // namespace yarvo::playcore
