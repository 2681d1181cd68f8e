// The records of placing a building: what the position check was asked and what it settled
// (plot area, settlement, placed position and rotation, footprint and tilt), and the build order
// that a settlement's position search fills for the world's construction.
#pragma once

#include <cstdint>

#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_AreaBuildings;
class cl_Dynasty;
class cl_Settlement;

struct t_CheckPosition {
  services::cl_Vector3 position;
  services::cl_Vector3 rotation;
  cl_Dynasty* dynasty = nullptr;
  cl_AreaBuildings* area =
      nullptr;  // the building area whose plot takes the building; null: a free place
  cl_Settlement* settlement = nullptr;
  services::cl_Vector3 placedPosition;
  services::cl_Vector3 placedRotation;
  // Lays the building onto the slope of the ground; valid while alignToTerrain is set.
  services::cl_Matrix3x4 tiltMatrix;
  int32_t proto = -1;
  bool alignToTerrain = true;
  bool isWaterSide = false;  // the prototype's build mode is 4
  // The footprint at the placed position, with the ground height as y.
  services::cl_Vector3 corners[4];
};

struct t_BuildBuilding {
  int32_t proto = 0;
  cl_Settlement* settlement = nullptr;
  cl_AreaBuildings* area = nullptr;  // null: a free place
  services::cl_Vector3 position;
  services::cl_Vector3 rotation;  // x, yaw, z in degrees
};

}  // namespace yarvo::orvelgameobjects
