/*
 * Supplies the stateless steps from which a cart behaviour builds one movement update, handing
 * results back through reference parameters. A caller such as the drawn wagon's Move asks Stands
 * first, and only if that is false turns the way to the target into a heading, a speed and a
 * straight step. The wheel, axle and sound helpers only feed what is seen and heard.
 */
#include "CartMoveShared.h"

#include <cmath>

#include "drawcore/SoundEngine.h"
#include "kernel/Core.h"
#include "orvelgameobjects/Cart.h"
#include "orvelgameobjects/MovementBehavior.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/MathsDeterministic.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects::cartmove {

namespace {

// The game's sound system "\SoundSystem", else the engine itself.
drawcore::i_SoundEngine* Sounds() {
  kernel::cl_Core* core = kernel::cl_Core::GetInstance();
  auto* sounds =
      core ? yarvo::DynamicCast<drawcore::i_SoundEngine>(core->FindNode("\\SoundSystem", false))
           : nullptr;
  return sounds ? sounds : drawcore::cl_SoundEngine::GetInstance();
}

}  // namespace

float WrapTurn(float degrees) {
  // The remainder keeps its sign and stays within one turn, so a single correction is enough: 350
  // - 10 = 340 becomes -20, the short way round.
  degrees = services::dm::Fmod(degrees, 360.0f);
  if (degrees < -180.0f) {
    degrees += 360.0f;
  } else if (degrees > 180.0f) {
    degrees -= 360.0f;
  }
  return degrees;
}

float HeadingOf(services::cl_Vector3 const& horizontal) {
  float heading = horizontal.GetEulerAngleY();
  if (heading < 0.0f) heading += 360.0f;
  return heading;
}

float HardTurnSpeed(float heading, float wanted, float distance, float speed, float& speedFactor) {
  speedFactor = 1.0f;
  // With 90 degrees to turn, 100 units left and speed 200, the result is 200 * 0.1 * 0.04 = 0.8.
  // speedFactor reports only the 0.04, so it stays 1 in a hard turn far from the target.
  if (std::fabs(WrapTurn(heading - wanted)) > kHardTurn) {
    speed *= kHardTurnSpeed;
    if (distance < kNearTarget) speedFactor = kNearTargetFactor;
  }
  return speed * speedFactor;
}

void StepAlong(services::cl_Vector3& position, float heading, float step) {
  services::cl_Vector3 direction(0.0f, 0.0f, 1.0f);
  direction.RotateY(heading);
  position += direction * step;
}

float RollWheel(float angle, float moved) {
  // Distance is added directly as degrees, one per unit: 350 rolled on by 30 gives 20.
  angle = services::dm::Fmod(angle + moved, 360.0f);
  return angle < 0.0f ? angle + 360.0f : angle;
}

float LocalRandom(float range) {
  return range * static_cast<float>(services::cl_LocalRand::Rand()) /
         static_cast<float>(services::cl_LocalRand::ms_RandMax);
}

float AxleWobble() { return LocalRandom(2.0f * kAxleWobble) - kAxleWobble; }

bool CameraIsIndoor(cl_Cart const& cart) {
  cl_OrvelWorld const* world = cart.GetOrvelWorld();
  return world && world->IsCameraIndoor();
}

// A 3D sound follows the cart's model: a cart that is not shown (no display, or not yet drawn)
// has none and makes no sound.
void PlayCartSound(cl_Cart& cart, char const* file, float volume) {
  drawcore::i_Object3D* model = cart.GetModel();
  if (drawcore::i_SoundEngine* sounds = model ? Sounds() : nullptr)
    sounds->DoSingleShot3DSample(file, volume, 1, model, kSoundChannel);
}

void PlayCartSoundVariation(cl_Cart& cart, char const* name, float volume) {
  drawcore::i_Object3D* model = cart.GetModel();
  if (drawcore::i_SoundEngine* sounds = model ? Sounds() : nullptr) {
    sounds->DoSingleShot3DSampleVariation(name, volume, 1, model, kSoundChannel);
  }
}

float HorizontalLength(services::cl_Vector3 const& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

bool Stands(i_MovementBehavior& behavior, cl_Cart& cart, services::cl_Vector3 const& target,
            services::cl_Vector3& position, services::cl_Vector3& toTarget, float& moved) {
  toTarget = target - position;
  toTarget.y = 0.0f;
  // Height was dropped above, so a target straight overhead counts as reached. On false, position
  // and moved are left untouched.
  if (toTarget.ScalarSquared() > kMovingDistanceSquared && cart.IsAllowedToMove()) return false;
  moved = 0.0f;
  if (cl_MovementCtrl* controller = behavior.GetMovementCtrl()) {
    // Must precede SetPosition, which passes this height on; without a controller the old height
    // stays.
    position.y = controller->GetTerrainHeight(position, false, false) + cart.GetHandleHeight();
  }
  behavior.SetPosition(position);
  return true;
}

}  // namespace yarvo::orvelgameobjects::cartmove
