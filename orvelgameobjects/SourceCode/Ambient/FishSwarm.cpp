/*
 * Moves a shoal of fish models that swim, rise to the surface and now and then leap out, for
 * display. The shared st_SwarmLife template runs the life cycle and calls back here to make a
 * fish, step it or draw a target. A fish is either jumping, when its height follows a ballistic
 * arc, or swimming, when it steers by its neighbours and the target. The target's height doubles
 * as the water surface, so a new target also moves the level at which fish break through. Fish
 * positions and the target are offsets from m_SwarmPos.
 */
#include "orvelgameobjects/FishSwarm.h"

#include "SwarmShared.h"
#include "drawcore/Object3D.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_FishSwarm, cl_OrvelObject, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_FishSwarm)

using t_FishSwarmLife = ambient::st_SwarmLife<cl_FishSwarm>;

char const* const cl_FishSwarm::ms_Models[1] = {"animals/carp.nif"};

namespace {
constexpr float kFishSwarmAlignWeight = 0.1f;
constexpr float kFishSwarmCohesionWeight = 0.1f;
constexpr float kFishSwarmSeparationWeight = 0.05f;
// Multiplied by the distance to the target: at 150 away it reaches 0.1 per second, the same as
// alignment and cohesion.
constexpr float kFishSwarmHomeWeight = 0.00066666666f;
constexpr float kRisePitch = -45.0f;
constexpr float kJumpTurnWeight = 2.0f;
}  // namespace

cl_FishSwarm::cl_FishSwarm() {
  SetName("Fish Swarm");
  InitCallbacks();
  m_spCamera = ambient::FindMainCamera();
}

cl_FishSwarm::~cl_FishSwarm() { t_FishSwarmLife::Destroy(*this, m_Fish); }

void cl_FishSwarm::CreateCallbacks(t_CallbackMap& map) {
  t_FishSwarmLife::CreateCallbacks(*this, map);
}

void cl_FishSwarm::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_FishSwarm::BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target,
                              float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_FishSwarm::SetRand(t_Rand rand) { m_Rand = std::move(rand); }
int cl_FishSwarm::Rand() const { return t_FishSwarmLife::Rand(*this); }

// ---- life cycle

bool cl_FishSwarm::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  return t_FishSwarmLife::Init(*this, world, properties);
}

bool cl_FishSwarm::CleanUp() { return t_FishSwarmLife::CleanUp(*this); }

bool cl_FishSwarm::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  return t_FishSwarmLife::PostLoadObjects(*this, stream);
}

bool cl_FishSwarm::SetPosition(services::cl_Vector3 const& position) {
  return t_FishSwarmLife::SetPosition(*this, position);
}

bool cl_FishSwarm::ChangePos(kernel::cl_Property const& property) {
  return t_FishSwarmLife::ChangePos(*this, property);
}

// ---- render data

bool cl_FishSwarm::InitRenderData() {
  // The world's animal setting of 0 leaves the water empty.
  unsigned const count = m_pWorld && m_pWorld->GetShowAnimalLevel() != 0 ? kAnimalCount : 0;
  // Without a world the count is 0 as well.
  return t_FishSwarmLife::InitRenderData(*this, m_Fish, count, [this](drawcore::i_World3D& world) {
    return t_FishSwarmLife::NewAnimal<st_Fish>(*this, world, 1000, 500);
  });
}

bool cl_FishSwarm::CleanUpRenderData() { return t_FishSwarmLife::CleanUpRenderData(*this, m_Fish); }

bool cl_FishSwarm::SetupRenderData(float time, float elapsed) {
  // The constant true stands where the butterflies pass their flying time, so neither hour nor
  // season keeps the fish away.
  return t_FishSwarmLife::SetupRenderData(
      *this, m_Fish, time, elapsed, true,
      [this, elapsed](st_Fish& fish) { ProcessFish(fish, elapsed); },
      [this] {
        // The water's surface, which the target's height is, lies up to 99 below the place.
        services::cl_Vector3 target;
        target.x = static_cast<float>(Rand() % 1000 - 500);
        target.y = static_cast<float>(-(Rand() % 100));
        target.z = static_cast<float>(Rand() % 1000 - 500);
        return target;
      });
}

// ---- one fish

void cl_FishSwarm::ProcessFish(st_Fish& fish, float dt) {
  // The target's height is the water's surface for the whole shoal.
  float const surface = m_Target.y;
  services::cl_Vector3 forward;
  if (fish.m_bJumping) {
    // The arc's own pitch; the jump goes on level, so only the heading turns the way.
    BlendAngle(fish.m_Rot.x,
               ambient::Angles(services::cl_Vector3(kSpeed, fish.m_fJumpSpeed, 0.0f)).x,
               kJumpTurnWeight * dt);
    // Gravity slows the jump until the speed turns negative and the fish falls back; the first
    // step below the surface returns it to swimming.
    fish.m_fJumpSpeed -= kGravity * dt;
    fish.m_Pos.y += fish.m_fJumpSpeed * dt;
    if (fish.m_Pos.y < surface) fish.m_bJumping = false;
    forward = ambient::Forward(0.0f, fish.m_Rot.y);
  } else {
    services::cl_Vector3 direction, alignment, sum;
    int count = 0;
    for (st_Fish const& other : m_Fish) {
      if (&other == &fish) continue;
      services::cl_Vector3 const offset = other.m_Pos - fish.m_Pos;
      if (offset.Scalar() >= kNeighbourRadius) continue;
      float const weight = 1.0f / static_cast<float>(++count);
      BlendAngle(direction, ambient::Angles(offset), weight);
      sum += other.m_Pos;
      services::cl_Vector3 rotation = other.m_Rot;
      // Changes a copy: a jumping neighbour counts with one fixed pitch, so its changing arc does
      // not tilt the fish that are still swimming.
      if (other.m_bJumping) rotation.x = kJumpingPitch;
      BlendAngle(alignment, rotation, weight);
    }
    services::cl_Vector3 const cohesion = ambient::Angles(sum - fish.m_Pos);
    services::cl_Vector3 const home = ambient::Angles(m_Target - fish.m_Pos);
    // Fish keep their pitch when they turn away from each other.
    services::cl_Vector3 const separation(direction.x, direction.y + 180.0f, direction.z);
    BlendAngle(fish.m_Rot, alignment, kFishSwarmAlignWeight * dt);
    BlendAngle(fish.m_Rot, cohesion, kFishSwarmCohesionWeight * dt);
    // Strength depends on the number of neighbours and not on their distance: four within the
    // radius give 0.2 per second, twice the alignment weight.
    BlendAngle(fish.m_Rot, separation, static_cast<float>(count) * dt * kFishSwarmSeparationWeight);
    BlendAngle(fish.m_Rot, home, (m_Target - fish.m_Pos).Scalar() * kFishSwarmHomeWeight * dt);

    // A positive timer counts down a rise and a negative one counts up the wait for the next: from
    // -12 it takes 12 seconds to pass zero and become kRiseTime.
    if (fish.m_fSurfaceTimer > 0.0f) {
      // A weight of dt is ten times the alignment weight and comes after the other blends, so the
      // rise wins over the shoal.
      BlendAngle(fish.m_Rot.x, kRisePitch, dt);
      fish.m_fSurfaceTimer -= dt;
      if (fish.m_fSurfaceTimer < 0.0f) fish.m_fSurfaceTimer = static_cast<float>(-(Rand() % 30));
    }
    // Taken before the surface test, so a dive pitch set below shows on the model now but steers
    // the movement from the next step.
    forward = ambient::Forward(fish.m_Rot.x, fish.m_Rot.y);

    if (fish.m_Pos.y > surface) {
      // Broken through: a jump now and then, else back just below the surface, nose down.
      fish.m_fSurfaceTimer = static_cast<float>(-(Rand() % 30));
      // The draw runs from 0 to 99, which makes kJumpPercent the chance in percent for each break
      // through the surface.
      if (Rand() % 100 < kJumpPercent) {
        fish.m_bJumping = true;
        fish.m_fJumpSpeed = kJumpSpeed;
      } else {
        fish.m_Rot.x = kDivePitch;
        fish.m_Pos.y = surface - 1.0f;
      }
    } else if (fish.m_fSurfaceTimer < 0.0f) {
      fish.m_fSurfaceTimer += dt;
      if (fish.m_fSurfaceTimer > 0.0f) fish.m_fSurfaceTimer = kRiseTime;
    }
  }

  if (m_spTerrain) {
    float const ground =
        m_spTerrain->GetHeightAt(m_SwarmPos.x + fish.m_Pos.x, m_SwarmPos.z + fish.m_Pos.z) -
        m_SwarmPos.y;
    // Applies to jumping fish too and comes after the surface handling, so where the bed lies
    // close to the surface the floor decides the height.
    if (fish.m_Pos.y - ground < kFloorHeight) fish.m_Pos.y = ground + kFloorHeight;
  }

  fish.m_Pos += forward * (kSpeed * dt);
  if (fish.m_spModel) {
    fish.m_spModel->SetRenderPosition(fish.m_Pos + m_SwarmPos, dt);
    fish.m_spModel->SetRenderRotation(fish.m_Rot, dt);
  }
}

}  // namespace yarvo::orvelgameobjects
