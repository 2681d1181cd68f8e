/*
 * Carries an order about an office: apply, remove or re-elect, with the level and index of the
 * office and the sim concerned. Like the other commands it has a versioned savegame record and a
 * plain network form, both in the order type, level, index, sim. MaySenderAct checks ownership;
 * cl_OfficeTree carries the order out.
 */
#include "orvelgameobjects/OfficeCommand.h"

#include "../World/CommandWire.h"
#include "../World/RecordBounds.h"
#include "kernel/DataStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/OfficeTree.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_OfficeCommand, playcore::cl_SimCommand, 1)

bool cl_OfficeCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_iType << m_uLevel << m_uIndex << m_iSimID;
  return true;
}

bool cl_OfficeCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Version 0 ends after the base record, so the fields keep the values they had.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  int32_t type = 0, level = 0, index = 0, sim = 0;
  if (!record::ReadInt(stream, type) || !record::ReadInt(stream, level) ||
      !record::ReadInt(stream, index) || !record::ReadInt(stream, sim)) {
    return false;
  }
  m_iType = type;
  // Level and index travel as signed values and are cast back here. A negative one becomes a very
  // large number, which the tree's range checks refuse.
  m_uLevel = static_cast<uint32_t>(level);
  m_uIndex = static_cast<uint32_t>(index);
  m_iSimID = sim;
  return true;
}

bool cl_OfficeCommand::NetSave(kernel::i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  stream << static_cast<int>(m_iType) << static_cast<int>(m_uLevel) << static_cast<int>(m_uIndex)
         << static_cast<int>(m_iSimID);
  return true;
}

bool cl_OfficeCommand::NetLoad(kernel::i_DataStream& stream) {
  // Four values of four bytes: a shorter message is refused before the reads.
  if (!NetLoadHead(stream) || command_wire::BytesLeft(stream) < 4 * 4) return false;
  int type = 0, level = 0, index = 0, sim = 0;
  stream >> type >> level >> index >> sim;
  m_iType = type;
  m_uLevel = static_cast<uint32_t>(level);
  m_uIndex = static_cast<uint32_t>(index);
  m_iSimID = sim;
  return true;
}

// The sender must own the sim named in the order. For a removal he must also own the sim that
// holds the office, so nobody can remove a stranger's holder.
bool cl_OfficeCommand::MaySenderAct(cl_CommandSender const& sender) const {
  if (!sender.Owns(m_iSimID)) return false;
  if (m_iType != EN_REMOVE) return true;
  auto* tree = yarvo::DynamicCast<cl_OfficeTree>(sender.GetObject(GetTarget()));
  // The office is looked up now, so the check uses the holder of this moment and fails if there is
  // no such office.
  cl_Office* held = tree ? tree->GetOffice(m_uLevel, m_uIndex) : nullptr;
  return held && sender.Owns(held->GetHolderID());
}

}  // namespace yarvo::orvelgameobjects
