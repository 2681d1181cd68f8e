// What the two cart behaviours (hand carts and drawn wagons) share: the straight step with its
// hard-turn crawl, the wheel and axle arithmetic, the cart sounds and their timers. Sounds,
// timers and the axle wobble are presentation: they draw from the local generator, never from
// the world's.
#pragma once

#include "services/Maths.h"

namespace yarvo::drawcore {
class i_Object3D;
}

namespace yarvo::orvelgameobjects {

class cl_Cart;
class i_MovementBehavior;

namespace cartmove {

// A cart moves when more than this is left to its target (squared) ...
inline constexpr float kMovingDistanceSquared = 1e-7f;
// ... and counts as standing when it moved no more than this in an update.
inline constexpr float kStandingDistance = 1.0f;
inline constexpr float kHardTurn = 35.0f;
inline constexpr float kHardTurnSpeed = 0.1f;
inline constexpr float kNearTarget = 150.0f;
inline constexpr float kNearTargetFactor = 0.04f;
inline constexpr float kAxleWobble = 1.5f;
inline constexpr char kSoundChannel[] = "c4";

// An angle difference taken modulo 360 and brought into [-180, 180].
float WrapTurn(float degrees);
// The heading of the horizontal vector, in [0, 360).
float HeadingOf(services::cl_Vector3 const& horizontal);
// The speed in a turn from `heading` to `wanted` with `distance` left to the target: a tenth in
// a hard turn, and a crawl of 0.04 of that near the target. The factor is kept in `speedFactor`.
float HardTurnSpeed(float heading, float wanted, float distance, float speed, float& speedFactor);
// Steps the position straight along `heading` by `step`.
void StepAlong(services::cl_Vector3& position, float heading, float step);
// The wheel angle rolled on by `moved`, kept in [0, 360).
float RollWheel(float angle, float moved);
// A local random number in [0, range].
float LocalRandom(float range);
// The axle's roll: a local random number in [-1.5, 1.5].
float AxleWobble();
// Whether the camera of this peer looks into a building (sounds of the outside are silent).
bool CameraIsIndoor(cl_Cart const& cart);
// A sound played once at the cart's model, and a variation of a named sound.
void PlayCartSound(cl_Cart& cart, char const* file, float volume);
void PlayCartSoundVariation(cl_Cart& cart, char const* name, float volume);
// The horizontal length of the vector.
float HorizontalLength(services::cl_Vector3 const& v);
// The start of a cart's step: the horizontal way to the target into `toTarget`. A cart with
// nothing left to go, or that may not move, stands: `moved` (the behaviour's moved distance)
// becomes 0, it sits on the ground at its handle height through the behaviour's own
// `SetPosition`, and the answer is true; the caller then only settles its rotation.
bool Stands(i_MovementBehavior& behavior, cl_Cart& cart, services::cl_Vector3 const& target,
            services::cl_Vector3& position, services::cl_Vector3& toTarget, float& moved);

}  // namespace cartmove
}  // namespace yarvo::orvelgameobjects
