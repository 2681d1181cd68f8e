// A player's accusation before a town's court, carried to every peer: the accusing sim names the
// accused and the memory events that bear witness against him. Its target is the court.
#pragma once

#include <cstdint>

#include "kernel/Array.h"
#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_CourtCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Type : int32_t { EN_ACCUSE = 1 };
  // More pieces of evidence than this make no accusation: a sim remembers a few dozen deeds.
  static constexpr int kMaxEvidence = 256;

  char const* NameOfClass() const override { return "cl_CourtCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // An accusation brought by the player's own sim before a court.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // After the head: type, accused, accuser, then the evidence as a count and the event IDs.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;
  // The accuser.
  int GetActingSimID() const override { return m_iAccuserID; }

  int32_t m_iType = 0;
  int32_t m_iAccusedID = 0;
  int32_t m_iAccuserID = 0;
  kernel::cl_Array<int> m_Evidence;  // memory event IDs
};

}  // namespace yarvo::orvelgameobjects
