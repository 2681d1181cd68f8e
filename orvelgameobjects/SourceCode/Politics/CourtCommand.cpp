/*
 * Carries an accusation to a court: the accused, the accuser and the IDs of the evidence. It has
 * two forms, a versioned record for savegames and a plain one for the network. Both readers check
 * the evidence count before they loop and fill the command's own fields at the end. MaySenderAct
 * decides whether the sender may give the order.
 */
#include "orvelgameobjects/CourtCommand.h"

#include "../World/CommandWire.h"
#include "../World/RecordBounds.h"
#include "kernel/DataStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/Court.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_CourtCommand, playcore::cl_SimCommand, 1)

namespace {
// The untagged count _LocalMapLoadSize gives back for a damaged stream.
constexpr unsigned kCourtCommandBadCount = 0xFFFFFFFFu;
}  // namespace

bool cl_CourtCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_iType << m_iAccusedID << m_iAccuserID;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_Evidence.GetSize()));
  for (int id : m_Evidence) stream << static_cast<int32_t>(id);
  return true;
}

bool cl_CourtCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // The first layout carried no fields of its own.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  int32_t type = 0, accused = 0, accuser = 0;
  if (!record::ReadInt(stream, type) || !record::ReadInt(stream, accused) ||
      !record::ReadInt(stream, accuser) || stream.BytesLeft() < 4) {
    return false;
  }
  // The count is held against the limit and the bytes left before the loop, which itself reads
  // without checks.
  unsigned const count = stream._LocalMapLoadSize();
  if (count == kCourtCommandBadCount || count > static_cast<unsigned>(kMaxEvidence) ||
      !record::Holds(stream, static_cast<int>(count), 4)) {
    return false;
  }
  kernel::cl_Array<int> evidence;
  for (unsigned i = 0; i < count; ++i) {
    int32_t id = 0;
    stream >> id;
    evidence.Add(id);
  }
  // Reached after the last check, so a damaged record does not leave a half-filled command.
  m_iType = type;
  m_iAccusedID = accused;
  m_iAccuserID = accuser;
  m_Evidence = std::move(evidence);
  return true;
}

bool cl_CourtCommand::NetSave(kernel::i_DataStream& stream) {
  // What a peer would refuse to read is not sent.
  if (m_Evidence.GetSize() > kMaxEvidence || !NetSaveHead(stream)) return false;
  stream << static_cast<int>(m_iType) << static_cast<int>(m_iAccusedID)
         << static_cast<int>(m_iAccuserID) << m_Evidence.GetSize();
  for (int id : m_Evidence) stream << id;
  return true;
}

bool cl_CourtCommand::NetLoad(kernel::i_DataStream& stream) {
  // The four fixed values take 16 bytes and are read without further checks, so they must be there
  // now.
  if (!NetLoadHead(stream) || command_wire::BytesLeft(stream) < 4 * 4) return false;
  int type = 0, accused = 0, accuser = 0, count = 0;
  stream >> type >> accused >> accuser >> count;
  // The range is tested before the multiplication, which keeps it from overflowing. A count of 3
  // needs 12 more bytes.
  if (count < 0 || count > kMaxEvidence || command_wire::BytesLeft(stream) < count * 4)
    return false;
  kernel::cl_Array<int> evidence;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    stream >> id;
    evidence.Add(id);
  }
  m_iType = type;
  m_iAccusedID = accused;
  m_iAccuserID = accuser;
  m_Evidence = std::move(evidence);
  return true;
}

// The sender must own the accuser, not the accused, and the target must be a court. A command type
// other than an accusation is refused.
bool cl_CourtCommand::MaySenderAct(cl_CommandSender const& sender) const {
  return m_iType == EN_ACCUSE && sender.Owns(m_iAccuserID) &&
         yarvo::DynamicCast<cl_Court>(sender.GetObject(GetTarget())) != nullptr;
}

}  // namespace yarvo::orvelgameobjects
