// Orders to a sim and the renaming of a sim, carried to every peer. A game command raises or
// lowers a skill, forgets a memory or buys an ability by its code; a rename gives the sim a new
// first name. Both act for the sim they target, so only the player whose dynasty the sim belongs
// to may send them (cl_OrvelCommandServer). The sim executes both in its ProcessCommand.
#pragma once

#include <cstdint>

#include "kernel/UnicodeString.h"
#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_SimGameCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  // The orders by their code; any other code changes nothing.
  enum en_Code : int32_t {
    EN_CODE_INCREMENT_SKILL = 1,      // parameter: the skill
    EN_CODE_DECREMENT_SKILL = 2,      // parameter: the skill
    EN_CODE_REMOVE_MEMORY_EVENT = 3,  // parameter: the memory event's ID
    EN_CODE_BUY_ABILITY = 4,          // parameter: the ability
  };

  cl_SimGameCommand() = default;
  cl_SimGameCommand(cl_SimGameCommand const&) = default;
  cl_SimGameCommand& operator=(cl_SimGameCommand const&) = default;
  char const* NameOfClass() const override { return "cl_SimGameCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only for a sim of the player's own: a sim of nobody is nobody's to change.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  // After the base's record: code (int32), then parameter (uint32). False, with the fields
  // unchanged, when the base's part fails or the bytes do not hold them.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // After the framework's head: parameter (int32), then code (one signed byte, read back
  // sign-extended). False for a code one byte cannot carry or bytes that do not make a whole
  // command.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

  int32_t m_Parameter = 0;
  int32_t m_Code = 0;
};

class cl_SimChangeNameCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  // The longest first name a rename carries, in 16-bit units. A peer's longer name is refused
  // whole, never cut.
  static constexpr int kMaxNameUnits = 64;

  cl_SimChangeNameCommand() = default;
  cl_SimChangeNameCommand(cl_SimChangeNameCommand const&) = default;
  cl_SimChangeNameCommand& operator=(cl_SimChangeNameCommand const&) = default;
  char const* NameOfClass() const override { return "cl_SimChangeNameCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only for a sim of the player's own: a sim of nobody is nobody's to rename.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  // After the base's record: the name (a 16-bit text record). False when the base's part fails
  // or the bytes do not hold a name of at most kMaxNameUnits units without a zero unit.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // After the framework's head: the name (the stream's 16-bit text). False, on either side, for
  // a name above kMaxNameUnits units or holding a zero unit, and for bytes that do not make one.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

  // The new first name (apart from the node name the command has as every node).
  kernel::cl_UnicodeString const& GetNewName() const { return m_Name; }
  void SetNewName(kernel::cl_UnicodeString const& name) { m_Name = name; }

 private:
  kernel::cl_UnicodeString m_Name;
};

}  // namespace yarvo::orvelgameobjects
