// The angle blend of the ambient animals (swarms and grazing flocks). Their angles are degrees
// that are never wrapped into a range: headings grow past 360 and below -360 as the animals
// circle, so a blend always heads for the equivalent of the target nearest the current angle.
#pragma once

#include "services/Maths.h"

namespace yarvo::orvelgameobjects::ambient {

// current = t · weight + (1 - weight) · current, where t is the target moved by 360 when it lies
// more than 180 away from the current angle.
inline void BlendAngle(float& current, float target, float weight) {
  float t = target;
  if (current > target + 180.0f)
    t = target + 360.0f;
  else if (current < target - 180.0f)
    t = target - 360.0f;
  current = t * weight + (1.0f - weight) * current;
}

// The same for pitch, heading and roll with one weight.
inline void BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target,
                       float weight) {
  BlendAngle(current.x, target.x, weight);
  BlendAngle(current.y, target.y, weight);
  BlendAngle(current.z, target.z, weight);
}

}  // namespace yarvo::orvelgameobjects::ambient
