// The placement record of a building order: what the position check was asked and what it
// settled (plot area, settlement, placed position and rotation).
#pragma once

#include "services/Maths.h"

namespace yarvo::kernel {
class cl_CoreNode;
}

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_Settlement;

struct t_CheckPosition {
  services::cl_Vector3 position;
  services::cl_Vector3 rotation;
  cl_Dynasty* dynasty = nullptr;
  kernel::cl_CoreNode* area = nullptr;  // the building area whose plot takes the building
  cl_Settlement* settlement = nullptr;
  services::cl_Vector3 placedPosition;
  services::cl_Vector3 placedRotation;
  int32_t proto = -1;
  bool alignToTerrain = true;
};

}  // namespace yarvo::orvelgameobjects
