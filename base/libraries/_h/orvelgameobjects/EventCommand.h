// A player's act in a running poll, carried to every peer: a bribe (type 1), a recomputation
// of the votes (2, 3) or a fixed vote (4). Its arguments are the integer properties
// "TargetID", "InitiatorID", "VoterID" and "ResultID"; its target is the poll.
#pragma once

#include <cstdint>

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_EventCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Type : int32_t { EN_BRIBE = 1, EN_RECOMPUTE = 2, EN_RECOMPUTE_TOO = 3, EN_FIX_VOTE = 4 };
  // The only properties the command carries, in their order on the wire.
  static constexpr char const* kPropertyNames[] = {"TargetID", "InitiatorID", "VoterID",
                                                   "ResultID"};
  static constexpr int kPropertyCnt = 4;

  char const* NameOfClass() const override { return "cl_EventCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only to a poll: a bribe paid by the player's own sim, a vote fixed for the player's own voter
  // (named by its index in the poll's list), or a recomputation.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  int GetType() const { return m_iType; }
  void SetType(int type) { m_iType = type; }
  // The briber acts through his own sim.
  int GetActingSimID() const override;

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // After the head: the type, the count of properties set and each as (name, i32).
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  int32_t m_iType = 0;
};

}  // namespace yarvo::orvelgameobjects
