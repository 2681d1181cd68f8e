// Orders to a building and the order to build one, carried to every peer. A build order names
// the sim that builds, the place and the building's prototype; the world root checks the place
// and builds. An order to a building carries one small order by its code (an upgrade, a cart, a
// bank's credit, the view of its rooms, a computer-player setting), which the building executes;
// one code goes to a cart instead (its escort).
#pragma once

#include <cstdint>

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_BuildingCommand : public playcore::cl_SimResultCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  // The orders by their code.
  enum en_Code : int32_t {
    EN_CODE_BUILD_UPGRADE = 1,  // param: the upgrade, built with payment
    EN_CODE_BUY_CART = 2,       // param: the cart type; result: a cart was made
    EN_CODE_SELL_CART = 3,      // param: the cart's object ID; result: it was sold
    EN_CODE_NONE = 4,
    EN_CODE_CREDIT_OFFERS = 5,  // param: the sim the bank makes offers to
    EN_CODE_TAKE_CREDIT = 6,    // the properties "SimID" and "CreditNumber"
    EN_CODE_VIEW_OPEN = 7,      // the rooms' path data at full detail
    EN_CODE_VIEW_CLOSE = 8,
    EN_CODE_AI_SETTING = 9,    // param: (index << 8) + value
    EN_CODE_ESCORT_SIZE = 10,  // to a cart, not a building; param: the escorts to pay for
  };
  static constexpr char kSimID[] = "SimID";
  static constexpr char kCreditNumber[] = "CreditNumber";

  cl_BuildingCommand() = default;
  cl_BuildingCommand(cl_BuildingCommand const&) = default;
  cl_BuildingCommand& operator=(cl_BuildingCommand const&) = default;
  char const* NameOfClass() const override { return "cl_BuildingCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimResultCommand"; }
  // An escort only for a cart of the player's own (its dynasty pays), the computer player's
  // switches only on an own building, a credit only for an own sim; anything else to anyone.
  bool MaySenderAct(cl_CommandSender const& sender) const override;

  // A credit is taken (code 6) and offers are made (code 5) for a sim: that sim acts too.
  int GetActingSimID() const override;

  // After the base's record: code (int32), result (bool), param (uint32). False, with the
  // fields unchanged, when the bytes do not hold them.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  // After the base's form: param (int32), code (signed byte), result (signed byte, read back as
  // true above 0). Properties do not travel, so code 6 carries the two it reads after those: a
  // byte of which are set (bit 0 "SimID", bit 1 "CreditNumber") and both values as int32.
  // False for a code that one byte cannot carry or bytes that do not make a whole command.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

  uint32_t m_Param = 0;  // set by the sender
  int32_t m_Code = 0;
  bool m_bResult = false;  // written by the executing building
};

class cl_BuildBuildingCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_BuildBuildingCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  // The builder acts: its dynasty pays and owns the building.
  int GetActingSimID() const override { return m_iOwnerID; }
  // After the framework's part: owner, town, prototype (16 bits), area (8 bits), position and
  // rotation. False only when the base's part fails or the bytes run out.
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;
  // A pending order saved with the simulation keeps its fields, in the order of the network
  // form (the prototype as int16, the area as uint8). False, with the fields unchanged, when the
  // bytes do not hold them.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

  void SetOwnerID(int id) { m_iOwnerID = id; }
  int GetOwnerID() const { return m_iOwnerID; }
  void SetCity(int id) { m_iCityID = id; }
  int GetCity() const { return m_iCityID; }
  void SetProto(int16_t proto) { m_iProto = proto; }
  int16_t GetProto() const { return m_iProto; }
  void SetAreaID(uint8_t id) { m_uAreaID = id; }
  uint8_t GetAreaID() const { return m_uAreaID; }
  void SetPosition(services::cl_Vector3 const& position) { m_Position = position; }
  services::cl_Vector3 GetPosition() const { return m_Position; }
  void SetRotation(services::cl_Vector3 const& rotation) { m_Rotation = rotation; }
  services::cl_Vector3 GetRotation() const { return m_Rotation; }

 private:
  int32_t m_iOwnerID = 0;  // the sim who orders the building, -1 for none
  int32_t m_iCityID = 0;   // travels along; the world does not read it
  int16_t m_iProto = 0;
  uint8_t m_uAreaID = 0;  // travels along; the world does not read it
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
};

}  // namespace yarvo::orvelgameobjects
