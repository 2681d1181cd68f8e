// Orders to a building and the order to build one, carried to every peer. A build order names
// the sim that builds, the place and the building's prototype; the world root checks the place
// and builds. Each travels in the framework's form of its base until its own fields join it.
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
  int GetActingSimID() const override { return m_iSimID; }
  int GetSimID() const { return m_iSimID; }
  services::cl_Vector3 const& GetPosition() const { return m_Position; }
  services::cl_Vector3 const& GetRotation() const { return m_Rotation; }
  int GetBuildingType() const { return m_iBuildingType; }

  int32_t m_iSimID = 0;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
  int32_t m_iBuildingType = -1;
};

}  // namespace yarvo::orvelgameobjects
