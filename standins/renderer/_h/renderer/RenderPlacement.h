// Where the stand-in renderer last showed an object. Objects are placed every frame for as long
// as the game runs, so the stand-in keeps only the latest render position and rotation of each
// object (with the time each call took and how many calls there were), never a list of calls.
#pragma once

#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::platform::renderer::testing {

struct st_RenderPlacement {
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;  // angles x, y, z
  float m_PositionTime = 0.0f;
  float m_RotationTime = 0.0f;
  long long m_PositionSets = 0;
  long long m_RotationSets = 0;
};

// Nothing set for an object that is not the stand-in's.
st_RenderPlacement RenderPlacement(drawcore::i_Object3D* object);

}  // namespace yarvo::platform::renderer::testing
