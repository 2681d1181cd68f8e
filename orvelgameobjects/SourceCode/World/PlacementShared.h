// What the placement check and the construction of buildings share: footprint points turned by a
// rotation and the sample grid laid over a footprint.
#pragma once

#include <cmath>
#include <vector>

#include "services/Maths.h"

namespace yarvo::orvelgameobjects::placement {

// A point relative to the building's origin, turned by the rotation (x, yaw, z in degrees).
inline services::cl_Vector3 Turned(services::cl_Vector3 offset,
                                   services::cl_Vector3 const& rotation) {
  offset.RotateXYZ(rotation.x, rotation.y, rotation.z);
  return offset;
}

// Appends the grid over the footprint's corners: c0 + v·i + u·j with u along c0-c1 and v along
// c1-c2, i outer, j inner. A side of length |s| gets trunc(trunc(|s|) × step) + 1 intervals, the
// product taken in double precision so that a side of exactly a multiple of the spacing keeps its
// count (400 at a step of 1/200 in single precision: 2 intervals).
inline void SampleFootprint(services::cl_Vector3 const (&c)[4], float step,
                            std::vector<services::cl_Vector3>& out) {
  services::cl_Vector3 u = c[1] - c[0];
  services::cl_Vector3 v = c[2] - c[1];
  auto intervals = [step](services::cl_Vector3& side) {
    float const length = side.Scalar();
    int const n = static_cast<int>(std::trunc(std::trunc(static_cast<double>(length)) *
                                              static_cast<double>(step))) +
                  1;
    if (length > 0.0f) side.Normalize(length / static_cast<float>(n));
    return n;
  };
  int const nu = intervals(u);
  int const nv = intervals(v);
  out.reserve(out.size() + static_cast<size_t>((nu + 1) * (nv + 1)));
  for (int i = 0; i <= nv; ++i) {
    for (int j = 0; j <= nu; ++j) {
      services::cl_Vector3 across = v;
      across *= static_cast<float>(i);
      services::cl_Vector3 along = u;
      along *= static_cast<float>(j);
      out.push_back(c[0] + across + along);
    }
  }
}

}  // namespace yarvo::orvelgameobjects::placement
