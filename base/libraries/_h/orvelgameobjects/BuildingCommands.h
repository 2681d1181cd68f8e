// Orders to a building and the order to build one, carried to every peer. A build order names
// the sim that builds, the place and the building's prototype; the world root checks the place
// and builds. The order to a building travels in the framework's form of its base until its own
// fields join it.
#pragma once

#include "orvelgameobjects/GameCommand.h"
#include "playcore/SimCommand.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_BuildingCommand : public playcore::cl_SimCommand, public i_GameCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_BuildingCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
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
