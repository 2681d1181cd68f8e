/*
 * Moves a swarm of butterfly models with flocking rules, for display. The life cycle goes to the
 * shared st_SwarmLife template, which gets this object, its animal list and the callbacks that
 * differ: how a butterfly is made, how it steps and how a new target is drawn. ProcessButterfly
 * turns one butterfly towards its neighbours' heading and place, away from crowding and towards
 * m_Target, then moves it and hands the result to its model. Butterfly positions and the target
 * are offsets from m_SwarmPos, which is added just for terrain queries and rendering. Butterflies
 * are stepped in place, so later ones see neighbours that have already moved.
 */
#include "orvelgameobjects/ButterflySwarm.h"

#include <algorithm>

#include "SwarmShared.h"
#include "drawcore/Object3D.h"
#include "drawcore/Terrain3D.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ButterflySwarm, cl_OrvelObject, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_ButterflySwarm)

using t_ButterflySwarmLife = ambient::st_SwarmLife<cl_ButterflySwarm>;

char const* const cl_ButterflySwarm::ms_Models[4] = {
    "outdoor/butterfly.nif", "outdoor/butterfly2.nif", "outdoor/butterfly3.nif",
    "outdoor/butterfly4.nif"};

namespace {
constexpr float kButterflySwarmClosenessFactor = 0.04f;  // closeness fades out at 25
constexpr float kButterflySwarmAlignWeight = 0.1f;
constexpr float kButterflySwarmCohesionWeight = 0.1f;
constexpr float kButterflySwarmSeparationWeight = 0.075f;
// Multiplied by the distance to the target: at 200 away it gives 0.1 per second, as strong as
// alignment or cohesion, and it grows beyond them farther out.
constexpr float kButterflySwarmHomeWeight = 0.0005f;
constexpr float kButterflySwarmClimbPitch = -45.0f;
constexpr float kButterflySwarmClimbFactor = 0.005f;
constexpr float kButterflySwarmBankWeight = 0.5f;
// The flutter lifts the model above the butterfly's path: 60 plus a wobble of 10.
constexpr float kFlutterLift = 60.0f;
constexpr float kFlutterAmplitude = 10.0f;
}  // namespace

cl_ButterflySwarm::cl_ButterflySwarm() {
  SetName("Butterfly Swarm");
  InitCallbacks();
  m_spCamera = ambient::FindMainCamera();
}

cl_ButterflySwarm::~cl_ButterflySwarm() { t_ButterflySwarmLife::Destroy(*this, m_Butterflies); }

void cl_ButterflySwarm::CreateCallbacks(t_CallbackMap& map) {
  t_ButterflySwarmLife::CreateCallbacks(*this, map);
}

// The body needs the ambient:: qualifier, since a plain BlendAngle would find this member first
// and call itself.
void cl_ButterflySwarm::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_ButterflySwarm::BlendAngle(services::cl_Vector3& current,
                                   services::cl_Vector3 const& target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_ButterflySwarm::SetRand(t_Rand rand) { m_Rand = std::move(rand); }
int cl_ButterflySwarm::Rand() const { return t_ButterflySwarmLife::Rand(*this); }

// ---- life cycle

bool cl_ButterflySwarm::Init(playcore::cl_SimWorld* world,
                             kernel::cl_PropertyHolder const* properties) {
  return t_ButterflySwarmLife::Init(*this, world, properties);
}

bool cl_ButterflySwarm::CleanUp() { return t_ButterflySwarmLife::CleanUp(*this); }

bool cl_ButterflySwarm::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  return t_ButterflySwarmLife::PostLoadObjects(*this, stream);
}

bool cl_ButterflySwarm::SetPosition(services::cl_Vector3 const& position) {
  return t_ButterflySwarmLife::SetPosition(*this, position);
}

bool cl_ButterflySwarm::ChangePos(kernel::cl_Property const& property) {
  return t_ButterflySwarmLife::ChangePos(*this, property);
}

// ---- render data

bool cl_ButterflySwarm::InitRenderData() {
  return t_ButterflySwarmLife::InitRenderData(
      *this, m_Butterflies, kAnimalCount, [this](drawcore::i_World3D& world) {
        st_Butterfly butterfly =
            t_ButterflySwarmLife::NewAnimal<st_Butterfly>(*this, world, 1000, 500);
        // Masking gives 0 to 127, so the phase starts between 0 and 127/128 and the butterflies do
        // not bob in step.
        butterfly.m_fPhase = static_cast<float>(Rand() & 127) / 128.0f;
        return butterfly;
      });
}

bool cl_ButterflySwarm::CleanUpRenderData() {
  return t_ButterflySwarmLife::CleanUpRenderData(*this, m_Butterflies);
}

// Both end hours count as flying time, and winter rules out the whole day. In the editor or
// without a world the swarm flies at any hour.
bool cl_ButterflySwarm::IsFlyingTime() const {
  if (playcore::cl_SimWorld::IsEditor() || !m_pWorld) return true;
  int const hour = m_pWorld->Hour();
  return hour >= kFirstHour && hour <= kLastHour && m_pWorld->Season() != EN_SEASON_WINTER;
}

bool cl_ButterflySwarm::SetupRenderData(float time, float elapsed) {
  return t_ButterflySwarmLife::SetupRenderData(
      *this, m_Butterflies, time, elapsed, IsFlyingTime(),
      [this, elapsed](st_Butterfly& butterfly) { ProcessButterfly(butterfly, elapsed); },
      [this] { return t_ButterflySwarmLife::RandomPlace(*this, 1000, 500); });
}

// ---- one butterfly

void cl_ButterflySwarm::ProcessButterfly(st_Butterfly& butterfly, float dt) {
  services::cl_Vector3 direction, alignment, sum;
  float closeness = 0.0f;
  int count = 0;
  for (st_Butterfly const& other : m_Butterflies) {
    if (&other == &butterfly) continue;
    services::cl_Vector3 const offset = other.m_Pos - butterfly.m_Pos;
    float const distance = offset.Scalar();
    if (distance >= kNeighbourRadius) continue;
    // Weights of 1, 1/2, 1/3 and so on make a running mean, so each neighbour counts the same
    // whatever its place in the list.
    float const weight = 1.0f / static_cast<float>(++count);
    BlendAngle(direction, ambient::Angles(offset), weight);
    // A neighbour at distance 10 adds 1 - 0.4 = 0.6; the floor of 0 stops those beyond 25 from
    // taking closeness away again.
    closeness += std::max(0.0f, 1.0f - distance * kButterflySwarmClosenessFactor);
    sum += other.m_Pos;
    BlendAngle(alignment, other.m_Rot, weight);
  }
  // With one neighbour this points straight at it; with none the sum is zero and it points back to
  // the swarm's origin.
  services::cl_Vector3 const cohesion = ambient::Angles(sum - butterfly.m_Pos);
  services::cl_Vector3 const home = ambient::Angles(m_Target - butterfly.m_Pos);
  // The opposite of the mean direction to the neighbours: pitch 20 and heading 90 become -20 and
  // 270.
  services::cl_Vector3 const separation(-direction.x, direction.y + 180.0f, direction.z);

  // Must be read before the blends below, because the bank at the end comes from how far they
  // turned the heading.
  float const before = butterfly.m_Rot.y;
  BlendAngle(butterfly.m_Rot, alignment, kButterflySwarmAlignWeight * dt);
  BlendAngle(butterfly.m_Rot, cohesion, kButterflySwarmCohesionWeight * dt);
  // Closeness adds up over the neighbours: three at distance 5 give 2.4, so the weight is 0.18 per
  // second, above alignment's 0.1.
  BlendAngle(butterfly.m_Rot, separation, closeness * dt * kButterflySwarmSeparationWeight);
  BlendAngle(butterfly.m_Rot, home,
             (m_Target - butterfly.m_Pos).Scalar() * kButterflySwarmHomeWeight * dt);

  // No floor for butterflies: near the ground they only pull up.
  if (m_spTerrain) {
    // The terrain is asked in world coordinates and the answer brought back to the swarm's: ground
    // at 350 under a swarm at 300 is 50.
    float const ground = m_spTerrain->GetHeightAt(m_SwarmPos.x + butterfly.m_Pos.x,
                                                  m_SwarmPos.z + butterfly.m_Pos.z) -
                         m_SwarmPos.y;
    float const height = butterfly.m_Pos.y - ground;
    if (height < kClimbHeight)
      BlendAngle(butterfly.m_Rot.x, kButterflySwarmClimbPitch,
                 dt * std::max(0.0f, 1.0f - height * kButterflySwarmClimbFactor));
  }

  BlendAngle(butterfly.m_Rot.z, ambient::Bank(before, butterfly.m_Rot.y, dt),
             dt * kButterflySwarmBankWeight);

  butterfly.m_Pos += ambient::Forward(butterfly.m_Rot.x, butterfly.m_Rot.y) * (kSpeed * dt);
  butterfly.m_fPhase += dt;
  if (butterfly.m_spModel) {
    float const phase = butterfly.m_fPhase;
    // Swings between 50 and 70. It goes to the model alone, so the steering and the height test
    // above work on the path without the flutter.
    float const lift =
        kFlutterLift +
        kFlutterAmplitude * services::dm::Sin(3.5f * phase + services::dm::Cos(2.9f * phase));
    butterfly.m_spModel->SetRenderPosition(
        butterfly.m_Pos + m_SwarmPos + services::cl_Vector3(0.0f, lift, 0.0f), dt);
    butterfly.m_spModel->SetRenderRotation(butterfly.m_Rot, dt);
  }
}

}  // namespace yarvo::orvelgameobjects
