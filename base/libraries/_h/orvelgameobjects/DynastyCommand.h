// The player's decisions about the dynasty itself (paying back a credit, taking in or dismissing a
// member), carried to every peer and executed by the target dynasty.
#pragma once

#include <cstdint>

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_DynastyCommand : public playcore::cl_SimResultCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Action : int32_t {
    EN_ACTION_CREDIT_STOP = 1,    // the credit in the slot of the property "CreditNumber"
    EN_ACTION_ADD_MEMBER = 2,     // the sim m_iParam
    EN_ACTION_REMOVE_MEMBER = 3,  // the sim m_iParam
  };

  cl_DynastyCommand() = default;
  char const* NameOfClass() const override { return "cl_DynastyCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimResultCommand"; }
  // Only for the player's own dynasty.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  // The target is the dynasty itself.
  int GetActingDynastyID() const override { return m_TargetID; }

  // Version 2: action, flag, parameter.
  bool Save(kernel::cl_SerializeStream& stream) override;
  // Versions 0 and 1 end after the flag: the parameter stays 0. False, with the fields
  // unchanged, when the bytes do not hold the record.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // i32 parameter, i8 action, i8 flag. The credit slot of action 1 is a property, which does not
  // travel: it takes the parameter's place (which action 1 does not use), so that every peer pays
  // back the same credit. False for an action outside -128..127.
  bool NetSave(kernel::i_DataStream& stream) override;
  // Action 1 gets its "CreditNumber" back from the parameter.
  bool NetLoad(kernel::i_DataStream& stream) override;

  int32_t m_eAction = 0;
  bool m_bFlag = false;  // stored and sent; no action reads it
  int32_t m_iParam = 0;
};

}  // namespace yarvo::orvelgameobjects
