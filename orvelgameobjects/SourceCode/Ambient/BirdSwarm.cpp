/*
 * Moves a swarm of birds that flock with their neighbours and are drawn back to a target point.
 * The life cycle, loading and the handling of the render models are passed to a shared swarm
 * template; this class supplies the step for one bird. SetupRenderData hands ProcessBird to that
 * template, and ProcessBird first turns the bird, then moves it along its new heading and places
 * its model. Bird positions are relative to m_SwarmPos, which is added only for terrain lookups
 * and for the model.
 */
#include "orvelgameobjects/BirdSwarm.h"

#include <algorithm>

#include "SwarmShared.h"
#include "drawcore/Object3D.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/BlendAngle.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BirdSwarm, cl_OrvelObject, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_BirdSwarm)

using t_BirdSwarmLife = ambient::st_SwarmLife<cl_BirdSwarm>;

char const* const cl_BirdSwarm::ms_Models[4] = {"animals/sparrow.nif", "animals/sparrow02.nif",
                                                "animals/sparrowwhite01.nif",
                                                "animals/sparrowwhite02.nif"};

namespace {
constexpr float kClosenessFactor = 0.0013333333f;  // closeness fades out at 750
constexpr float kAlignWeight = 0.1f;
constexpr float kCohesionWeight = 0.1f;
constexpr float kSeparationWeight = 0.025f;
constexpr float kHomeWeight = 0.0001f;
constexpr float kClimbPitch = -45.0f;
constexpr float kClimbFactor = 0.0005f;
constexpr float kBankWeight = 0.5f;
}  // namespace

cl_BirdSwarm::cl_BirdSwarm() {
  SetName("Bird Swarm");
  InitCallbacks();
  m_spCamera = ambient::FindMainCamera();
}

cl_BirdSwarm::~cl_BirdSwarm() { t_BirdSwarmLife::Destroy(*this, m_Birds); }

void cl_BirdSwarm::CreateCallbacks(t_CallbackMap& map) {
  t_BirdSwarmLife::CreateCallbacks(*this, map);
}

void cl_BirdSwarm::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_BirdSwarm::BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target,
                              float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_BirdSwarm::SetRand(t_Rand rand) { m_Rand = std::move(rand); }
int cl_BirdSwarm::Rand() const { return t_BirdSwarmLife::Rand(*this); }

// ---- life cycle

bool cl_BirdSwarm::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  return t_BirdSwarmLife::Init(*this, world, properties);
}

bool cl_BirdSwarm::CleanUp() { return t_BirdSwarmLife::CleanUp(*this); }

bool cl_BirdSwarm::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  return t_BirdSwarmLife::PostLoadObjects(*this, stream);
}

bool cl_BirdSwarm::SetPosition(services::cl_Vector3 const& position) {
  return t_BirdSwarmLife::SetPosition(*this, position);
}

bool cl_BirdSwarm::ChangePos(kernel::cl_Property const& property) {
  return t_BirdSwarmLife::ChangePos(*this, property);
}

// ---- render data

bool cl_BirdSwarm::InitRenderData() {
  // New birds are made with the same 5000 and 2000 that SetupRenderData gives to RandomPlace.
  return t_BirdSwarmLife::InitRenderData(
      *this, m_Birds, kAnimalCount, [this](drawcore::i_World3D& world) {
        return t_BirdSwarmLife::NewAnimal<st_Bird>(*this, world, 5000, 2000);
      });
}

bool cl_BirdSwarm::CleanUpRenderData() {
  return t_BirdSwarmLife::CleanUpRenderData(*this, m_Birds);
}

bool cl_BirdSwarm::SetupRenderData(float time, float elapsed) {
  return t_BirdSwarmLife::SetupRenderData(
      *this, m_Birds, time, elapsed, true,
      [this, elapsed](st_Bird& bird) { ProcessBird(bird, elapsed); },
      [this] { return t_BirdSwarmLife::RandomPlace(*this, 5000, 2000); });
}

// ---- one bird

void cl_BirdSwarm::ProcessBird(st_Bird& bird, float dt) {
  // Over the neighbours a running mean: the n-th counts with 1/n.
  services::cl_Vector3 direction, alignment, sum;
  float closeness = 0.0f;
  int count = 0;
  for (st_Bird const& other : m_Birds) {
    // The bird itself would be a neighbour at distance 0 and add a full 1 to closeness.
    if (&other == &bird) continue;
    services::cl_Vector3 const offset = other.m_Pos - bird.m_Pos;
    float const distance = offset.Scalar();
    if (distance >= kNeighbourRadius) continue;
    // Counted up before the division, so the weights run 1, 1/2, 1/3 and the first neighbour
    // replaces the zero start value.
    float const weight = 1.0f / static_cast<float>(++count);
    BlendAngle(direction, ambient::Angles(offset), weight);
    // A neighbour at distance 300 adds 1 - 0.4 = 0.6; beyond 750 the clamp keeps it from
    // subtracting.
    closeness += std::max(0.0f, 1.0f - distance * kClosenessFactor);
    sum += other.m_Pos;
    BlendAngle(alignment, other.m_Rot, weight);
  }
  // The sum is not divided: with no neighbours the bird heads for the swarm's centre.
  services::cl_Vector3 const cohesion = ambient::Angles(sum - bird.m_Pos);
  services::cl_Vector3 const home = ambient::Angles(m_Target - bird.m_Pos);
  // Points away from the neighbours: a mean direction of pitch 10 and yaw 30 becomes pitch -10 and
  // yaw 210. With no neighbours closeness is 0, so this heading gets no weight.
  services::cl_Vector3 const separation(-direction.x, direction.y + 180.0f, direction.z);

  // Kept from before the turns, because the bank below depends on how far the yaw has changed in
  // this step.
  float const before = bird.m_Rot.y;
  BlendAngle(bird.m_Rot, alignment, kAlignWeight * dt);
  BlendAngle(bird.m_Rot, cohesion, kCohesionWeight * dt);
  BlendAngle(bird.m_Rot, separation, closeness * dt * kSeparationWeight);
  // The pull grows with distance: 5000 away from the target the weight is 0.5 * dt, at 100 only
  // 0.01 * dt.
  BlendAngle(bird.m_Rot, home, (m_Target - bird.m_Pos).Scalar() * kHomeWeight * dt);

  if (m_spTerrain) {
    // Brought into the birds' relative space: terrain at 120 under a swarm at height 100 gives a
    // ground of 20.
    float const ground =
        m_spTerrain->GetHeightAt(m_SwarmPos.x + bird.m_Pos.x, m_SwarmPos.z + bird.m_Pos.z) -
        m_SwarmPos.y;
    float const height = bird.m_Pos.y - ground;
    // Below kMinHeight the bird is lifted at once; from there up to kClimbHeight only its pitch is
    // turned. That turn weakens with height: the factor is 0.8 at 400, 0.5 at 1000 and 0 from 2000
    // on.
    if (height < kMinHeight)
      bird.m_Pos.y = ground + kMinHeight;
    else if (height < kClimbHeight)
      BlendAngle(bird.m_Rot.x, kClimbPitch, dt * std::max(0.0f, 1.0f - height * kClimbFactor));
  }

  BlendAngle(bird.m_Rot.z, ambient::Bank(before, bird.m_Rot.y, dt), dt * kBankWeight);

  // Uses the angles just blended. Roll has no part in the direction, so banking is only visible
  // and does not steer.
  bird.m_Pos += ambient::Forward(bird.m_Rot.x, bird.m_Rot.y) * (kSpeed * dt);
  // A bird without a model still flies on; only the drawing is skipped.
  if (bird.m_spModel) {
    bird.m_spModel->SetRenderPosition(bird.m_Pos + m_SwarmPos, dt);
    bird.m_spModel->SetRenderRotation(bird.m_Rot, dt);
  }
}

}  // namespace yarvo::orvelgameobjects
