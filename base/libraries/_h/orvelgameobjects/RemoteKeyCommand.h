// A key command of the program's input controller ("GeneralInputCtrl") sent through the lockstep
// road, so that in a multiplayer game every peer, the sender too, executes it in the same frame.
// The world root hands it back to that module on each peer.
#pragma once

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_RemoteKeyCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kKeyValues = 4;

  cl_RemoteKeyCommand();
  char const* NameOfClass() const override { return "cl_RemoteKeyCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  // After the head: the four key values (i32 each), then the vector (3 × f32).
  bool NetSave(kernel::i_DataStream& stream) override;
  // False, with the command unchanged, when the bytes do not hold the whole record.
  bool NetLoad(kernel::i_DataStream& stream) override;
  // The simulation command's record, then the same seven values.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // The pressing player's dynasty (the first key value): the host refuses a client's command
  // that names another player's dynasty.
  int GetActingDynastyID() const override { return m_aiKeyValues[0]; }

  // The first four integers of the input controller's key event record.
  int32_t m_aiKeyValues[kKeyValues];
  // The record's fifth integer: neither sent nor saved.
  int32_t m_iKeyExtra = 1;
  services::cl_Vector3 m_KeyVector;
};

}  // namespace yarvo::orvelgameobjects
