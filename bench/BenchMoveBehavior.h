// The movement benchmarks' walker: straight at the current target at the given speed, never past
// it, on one path-preference pattern, so that what is timed is the controllers, not the stepping.
#pragma once

#include <cmath>

#include "kernel/ClassRegistrar.h"
#include "orvelgameobjects/MovementBehavior.h"

namespace benchmove {

using yarvo::cl_Root;
using yarvo::st_ObjectCreateStruct;
using yarvo::orvelgameobjects::i_MovementBehavior;
using yarvo::services::cl_Vector3;

// The path-preference pattern the walker answers.
constexpr int kBenchMovePattern = 1;

// Straight at the current target at the given speed, never past it: what both sides do per point.
class cl_BenchMoveBehavior : public i_MovementBehavior {
 public:
  char const* NameOfClass() const override { return "cl_BenchMoveBehavior"; }
  char const* NameOfBaseClass() const override { return "i_MovementBehavior"; }
  st_ObjectCreateStruct* GetCreateStruct() const override { return Struct(); }
  static cl_Root* Make() { return new cl_BenchMoveBehavior(); }
  static st_ObjectCreateStruct* Struct() {
    static st_ObjectCreateStruct cs("cl_BenchMoveBehavior", &Make, &i_MovementBehavior::m_cs, 0);
    return &cs;
  }
  float Move(float dt, cl_Vector3 const& target, float speed, float, cl_Vector3& position,
             cl_Vector3& rotation, cl_Vector3&) override {
    return Step(dt, target, speed, position, rotation);
  }
  static float Step(float dt, cl_Vector3 const& target, float speed, cl_Vector3& position,
                    cl_Vector3& rotation) {
    float const dx = target.x - position.x, dz = target.z - position.z;
    float const length = std::sqrt(dx * dx + dz * dz);
    float const stride = speed * dt;
    if (length <= 1e-7f) return 0.0f;
    float const f = length > stride ? stride / length : 1.0f;
    position.x += dx * f;
    position.z += dz * f;
    rotation.y = std::atan2(dx, dz);
    return stride;
  }
  int GetActualPathPrefID(int, bool) override { return kBenchMovePattern; }
  int GetAnimationLoopByState() override { return -1; }
};

}  // namespace benchmove
