// A player's act in an office, carried to every peer: apply (type 1), leave office (2) or ask
// for a re-election (3). Its target is the office tree.
#pragma once

#include <cstdint>

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_OfficeCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Type : int32_t { EN_APPLY = 1, EN_REMOVE = 2, EN_REELECT = 3 };

  char const* NameOfClass() const override { return "cl_OfficeCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // The applying or requesting sim is the player's own, and only the holder's dynasty takes its
  // holder out of office.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;
  // The applying or requesting sim.
  int GetActingSimID() const override { return m_iSimID; }

  int32_t m_iType = 0;
  uint32_t m_uLevel = 0;
  uint32_t m_uIndex = 0;
  int32_t m_iSimID = 0;
};

}  // namespace yarvo::orvelgameobjects
