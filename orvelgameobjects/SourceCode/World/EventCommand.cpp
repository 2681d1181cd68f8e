/*
 * Carries a command for a poll, made of a type and a few named integers, through saved games and
 * over the wire. NetSave and NetLoad must agree on the layout: head, type, a count byte, then for
 * each property a length byte, the name and its value. MaySenderAct judges by type whether the
 * sender may give the command to the target poll.
 */
#include "orvelgameobjects/EventCommand.h"

#include <cstring>

#include "CommandWire.h"
#include "RecordBounds.h"
#include "kernel/DataStream.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/CommandSender.h"
#include "orvelgameobjects/PollController.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_EventCommand, playcore::cl_SimCommand, 1)

namespace {
// The longest property name the wire carries.
constexpr int kEventCommandMaxNameBytes = 15;

// Names from the wire have no terminating zero, so the length is compared first; a mere prefix of
// a known name does not match.
int NameIndex(char const* name, int length) {
  for (int i = 0; i < cl_EventCommand::kPropertyCnt; ++i) {
    char const* known = cl_EventCommand::kPropertyNames[i];
    if (static_cast<int>(std::strlen(known)) == length &&
        std::memcmp(known, name, static_cast<size_t>(length)) == 0)
      return i;
  }
  return -1;
}
}  // namespace

// Only a bribe has an acting Sim; other types, or a bribe without an initiator, give 0.
int cl_EventCommand::GetActingSimID() const {
  int initiator = 0;
  return m_iType == EN_BRIBE && GetValueInt("InitiatorID", initiator) ? initiator : 0;
}

bool cl_EventCommand::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Save(stream)) return false;
  stream << m_iType;
  return true;
}

bool cl_EventCommand::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_SimCommand::Load(stream)) return false;
  // Records of class version 0 hold no type, so m_iType keeps its present value.
  if (stream.GetClassVersion(m_cs) == 0) return true;
  int32_t type = 0;
  if (!record::ReadInt(stream, type)) return false;
  m_iType = type;
  return true;
}

bool cl_EventCommand::NetSave(kernel::i_DataStream& stream) {
  if (!NetSaveHead(stream)) return false;
  stream << static_cast<int>(m_iType);
  int values[kPropertyCnt] = {};
  bool set[kPropertyCnt] = {};
  signed char count = 0;
  // The count precedes the properties on the wire, so the values are gathered before any is
  // written.
  for (int i = 0; i < kPropertyCnt; ++i) {
    set[i] = GetValueInt(kPropertyNames[i], values[i]);
    if (set[i]) ++count;
  }
  stream << count;
  for (int i = 0; i < kPropertyCnt; ++i) {
    if (!set[i]) continue;
    auto const length = static_cast<signed char>(std::strlen(kPropertyNames[i]));
    // A name of seven letters takes 1 + 7 + 4 = 12 bytes with its length and value.
    stream << length;
    for (char const* c = kPropertyNames[i]; *c; ++c) stream << static_cast<signed char>(*c);
    stream << values[i];
  }
  return true;
}

bool cl_EventCommand::NetLoad(kernel::i_DataStream& stream) {
  if (!NetLoadHead(stream) || command_wire::BytesLeft(stream) < 4 + 1) return false;
  int type = 0;
  stream >> type;
  int const count = command_wire::ReadByte(stream);
  if (count < 0 || count > kPropertyCnt) return false;
  bool seen[kPropertyCnt] = {};
  for (int p = 0; p < count; ++p) {
    if (command_wire::BytesLeft(stream) < 1) return false;
    int const length = command_wire::ReadByte(stream);
    // Length bytes from 0x80 up read as negative and fail the first test. The upper bound equals
    // the size of the name buffer, which needs no room for a zero because NameIndex is given the
    // length.
    if (length < 1 || length > kEventCommandMaxNameBytes ||
        command_wire::BytesLeft(stream) < length + 4)
      return false;
    char name[kEventCommandMaxNameBytes] = {};
    for (int c = 0; c < length; ++c) name[c] = static_cast<char>(command_wire::ReadByte(stream));
    int value = 0;
    stream >> value;
    // Only the four names, each once: nothing else reaches the poll.
    int const index = NameIndex(name, length);
    if (index < 0 || seen[index]) return false;
    seen[index] = true;
    SetValueInt(kPropertyNames[index], value);
  }
  // The type is taken over only after all properties have passed.
  m_iType = type;
  return true;
}

bool cl_EventCommand::MaySenderAct(cl_CommandSender const& sender) const {
  auto* poll = yarvo::DynamicCast<cl_PollController>(sender.GetObject(GetTarget()));
  if (!poll) return false;
  switch (m_iType) {
    case EN_BRIBE: {
      int initiator = 0;
      return GetValueInt("InitiatorID", initiator) && sender.Owns(initiator);
    }
    // Recomputing is open to any sender, provided the target is a poll.
    case EN_RECOMPUTE:
    case EN_RECOMPUTE_TOO:
      return true;
    case EN_FIX_VOTE: {
      int voter = -1;
      // VoterID is an index into the poll's voters, not an object ID; ownership is tested on the
      // Sim behind that entry.
      if (!GetValueInt("VoterID", voter) || voter < 0 || voter >= poll->GetVoterCnt()) return false;
      cl_PollController::st_Voter const* entry = poll->GetVoter(voter);
      return entry && sender.Owns(entry->simID);
    }
    default:
      return false;
  }
}

}  // namespace yarvo::orvelgameobjects
