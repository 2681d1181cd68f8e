// A player's order to a ship, carried to every peer in lockstep: a new crew size, or a salvo at a
// point or an object. The HUD fills it, the dispatcher carries it, cl_Ship::ProcessCommand runs
// it in the same frame on every peer. The host drops it for a ship of another dynasty.
#pragma once

#include <cstdint>

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"

namespace yarvo::orvelgameobjects {

class cl_ShipCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  enum en_Code : int32_t {
    EN_SHIPCMD_NONE = 0,
    // The parameter is the new crew size.
    EN_SHIPCMD_CREW = 1,
    // The parameter is the target object's ID (0: the fire position only).
    EN_SHIPCMD_FIRE = 2,
  };

  cl_ShipCommand();
  ~cl_ShipCommand() override;
  cl_ShipCommand(cl_ShipCommand const&) = delete;
  cl_ShipCommand& operator=(cl_ShipCommand const&) = delete;
  char const* NameOfClass() const override { return "cl_ShipCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
  // Only to a ship of the player's own, and never a negative crew (it would earn the owner the
  // wages it should pay).
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  // The two forms the HUD sends.
  static cl_ShipCommand* MakeCrew(int shipID, int crew);
  static cl_ShipCommand* MakeFire(int shipID, int targetID, int firePosition);

  // Parameter (unsigned), code, reserved; the fire position does not belong to the record.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // Head (index byte, target), then i32 parameter, fire position, code, reserved.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

  int GetParameter() const { return m_iParameter; }
  void SetParameter(int value) { m_iParameter = value; }
  int GetFirePosition() const { return m_iFirePosition; }
  void SetFirePosition(int value) { m_iFirePosition = value; }
  int GetCode() const { return m_iCode; }
  void SetCode(int code) { m_iCode = code; }

 private:
  int32_t m_iParameter = 0;
  int32_t m_iFirePosition = 0;
  int32_t m_iReserved = 0;
  int32_t m_iCode = 0;
};

}  // namespace yarvo::orvelgameobjects
