#include "orvelgameobjects/ButterflySwarm.h"

#include <algorithm>

#include "SwarmShared.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/GroundAnimalFlock.h"
#include "orvelgameobjects/OrvelTime.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ButterflySwarm, cl_OrvelObject, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_ButterflySwarm)

char const* const cl_ButterflySwarm::ms_Models[4] = {"outdoor/butterfly.nif", "outdoor/butterfly2.nif",
                                                     "outdoor/butterfly3.nif", "outdoor/butterfly4.nif"};

namespace {
constexpr float kFirstTargetTime = 6.0f;
constexpr float kClosenessFactor = 0.04f;  // closeness fades out at 25
constexpr float kAlignWeight = 0.1f;
constexpr float kCohesionWeight = 0.1f;
constexpr float kSeparationWeight = 0.075f;
constexpr float kHomeWeight = 0.0005f;
constexpr float kClimbPitch = -45.0f;
constexpr float kClimbFactor = 0.005f;
constexpr float kBankWeight = 0.5f;
// The flutter lifts the model above the butterfly's path: 60 plus a wobble of 10.
constexpr float kFlutterLift = 60.0f;
constexpr float kFlutterAmplitude = 10.0f;
}  // namespace

cl_ButterflySwarm::cl_ButterflySwarm() {
  SetName("Butterfly Swarm");
  InitCallbacks();
  m_spCamera = ambient::FindMainCamera();
}

cl_ButterflySwarm::~cl_ButterflySwarm() {
  if (m_bInitialised) {
    cl_OrvelObject::CleanUp();
    CleanUpRenderData();
    m_bInitialised = false;
  }
  m_spCamera = nullptr;
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_Butterflies.clear();
}

void cl_ButterflySwarm::CreateCallbacks(t_CallbackMap& map) {
  cl_OrvelObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pPos, &cl_ButterflySwarm::ChangePos);
}

void cl_ButterflySwarm::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_ButterflySwarm::BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_ButterflySwarm::SetRand(t_Rand rand) { m_Rand = std::move(rand); }
int cl_ButterflySwarm::Rand() const { return m_Rand ? m_Rand() : services::cl_LocalRand::Rand(); }

// ---- life cycle

bool cl_ButterflySwarm::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  if (m_bInitialised) return false;
  if (!cl_OrvelObject::Init(world, nullptr)) return false;
  services::cl_Vector3 position;
  if (properties) drawcore::cl_VectorProperty::GetValueVector(*properties, "Pos", position);
  drawcore::cl_VectorProperty::SetValueVector(*this, ms_pPos, position);
  SetPosition(position);
  m_SwarmPos = position;
  m_Target = services::cl_Vector3();
  m_fTargetTime = kFirstTargetTime;
  m_bInitialised = true;
  return true;
}

bool cl_ButterflySwarm::CleanUp() {
  if (!m_bInitialised) return false;
  cl_OrvelObject::CleanUp();
  CleanUpRenderData();
  m_bInitialised = false;
  return true;
}

bool cl_ButterflySwarm::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The first layout kept the swarm's place only as the property.
  if (stream.GetClassVersion(m_cs) == 0) {
    drawcore::cl_VectorProperty::GetValueVector(*this, ms_pPos, m_SwarmPos);
    SetPosition(m_SwarmPos);
  }
  return true;
}

bool cl_ButterflySwarm::SetPosition(services::cl_Vector3 const& position) {
  if (m_spMarker) m_spMarker->SetPosition(position);
  return cl_OrvelObject::SetPosition(position);
}

bool cl_ButterflySwarm::ChangePos(kernel::cl_Property const& property) {
  drawcore::cl_VectorProperty::GetValueVector(property, m_SwarmPos);
  if (m_spMarker) m_spMarker->SetPosition(m_SwarmPos);
  return false;
}

// ---- render data

bool cl_ButterflySwarm::InitRenderData() {
  if (IsRenderDataInit()) return true;
  cl_OrvelObject::InitRenderData();
  drawcore::i_World3D* world3D = cl_OrvelWorld::GetWorld3D(this);
  drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(this);
  if (!world3D || !scene) return false;
  m_spScene = scene;
  m_spTerrain = scene->GetTerrain();
  m_Butterflies.reserve(kAnimalCount);
  for (unsigned i = 0; i < kAnimalCount; ++i) {
    st_Butterfly butterfly;
    butterfly.m_Pos.x = static_cast<float>(Rand() % 1000 - 500);
    butterfly.m_Pos.y = static_cast<float>(Rand() % 500);
    butterfly.m_Pos.z = static_cast<float>(Rand() % 1000 - 500);
    butterfly.m_Rot.y = static_cast<float>(Rand() % 360);
    butterfly.m_spModel =
        ambient::LoadAnimalModel(*world3D, ms_Models[Rand() % 4], kModelScale, butterfly.m_Pos, butterfly.m_Rot);
    butterfly.m_fPhase = static_cast<float>(Rand() & 127) / 128.0f;
    m_Butterflies.push_back(std::move(butterfly));
  }
  if (playcore::cl_SimWorld::IsEditor()) {
    m_spMarker = ambient::MakeMarker(*world3D, *scene, m_SwarmPos, GetID());
    m_spModel = m_spMarker;
  }
  FakeInitRenderData();
  m_bInitialised = true;
  return true;
}

bool cl_ButterflySwarm::CleanUpRenderData() {
  playcore::cl_SimObject::CleanUpRenderData();
  for (st_Butterfly& butterfly : m_Butterflies) ambient::DetachModel(butterfly.m_spModel);
  m_Butterflies.clear();
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_spModel = nullptr;
  return true;
}

bool cl_ButterflySwarm::IsFlyingTime() const {
  if (playcore::cl_SimWorld::IsEditor() || !m_pWorld) return true;
  int const hour = m_pWorld->Hour();
  return hour >= kFirstHour && hour <= kLastHour && m_pWorld->Season() != EN_SEASON_WINTER;
}

bool cl_ButterflySwarm::SetupRenderData(float time, float elapsed) {
  cl_OrvelObject::SetupRenderData(time, elapsed);
  m_SwarmPos = GetPosition();
  if (!cl_GroundAnimalFlock::ms_ShowAnimals) {
    ambient::HideAll(m_Butterflies);
    return true;
  }
  if (!m_spCamera) m_spCamera = ambient::FindMainCamera();
  if (m_spCamera) {
    services::cl_Vector3 camera;
    m_spCamera->GetWorldPosition(camera);
    ambient::ShowAndStep(m_Butterflies, m_spScene, camera, m_SwarmPos, kShowDistance, kHideDistance, IsFlyingTime(),
                         [this, elapsed](st_Butterfly& butterfly) { ProcessButterfly(butterfly, elapsed); });
  } else if (!IsFlyingTime()) {
    ambient::HideAll(m_Butterflies);
  }
  m_fTargetTime -= elapsed;
  if (m_fTargetTime < 0.0f) {
    m_Target.x = static_cast<float>(Rand() % 1000 - 500);
    m_Target.y = static_cast<float>(Rand() % 500);
    m_Target.z = static_cast<float>(Rand() % 1000 - 500);
    m_fTargetTime = ambient::NextTargetTime(Rand());
  }
  return true;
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
    float const weight = 1.0f / static_cast<float>(++count);
    BlendAngle(direction, ambient::Angles(offset), weight);
    closeness += std::max(0.0f, 1.0f - distance * kClosenessFactor);
    sum += other.m_Pos;
    BlendAngle(alignment, other.m_Rot, weight);
  }
  services::cl_Vector3 const cohesion = ambient::Angles(sum - butterfly.m_Pos);
  services::cl_Vector3 const home = ambient::Angles(m_Target - butterfly.m_Pos);
  services::cl_Vector3 const separation(-direction.x, direction.y + 180.0f, direction.z);

  float const before = butterfly.m_Rot.y;
  BlendAngle(butterfly.m_Rot, alignment, kAlignWeight * dt);
  BlendAngle(butterfly.m_Rot, cohesion, kCohesionWeight * dt);
  BlendAngle(butterfly.m_Rot, separation, closeness * dt * kSeparationWeight);
  BlendAngle(butterfly.m_Rot, home, (m_Target - butterfly.m_Pos).Scalar() * kHomeWeight * dt);

  // No floor for butterflies: near the ground they only pull up.
  if (m_spTerrain) {
    float const ground =
        m_spTerrain->GetHeightAt(m_SwarmPos.x + butterfly.m_Pos.x, m_SwarmPos.z + butterfly.m_Pos.z) - m_SwarmPos.y;
    float const height = butterfly.m_Pos.y - ground;
    if (height < kClimbHeight)
      BlendAngle(butterfly.m_Rot.x, kClimbPitch, dt * std::max(0.0f, 1.0f - height * kClimbFactor));
  }

  BlendAngle(butterfly.m_Rot.z, ambient::Bank(before, butterfly.m_Rot.y, dt), dt * kBankWeight);

  butterfly.m_Pos += ambient::Forward(butterfly.m_Rot.x, butterfly.m_Rot.y) * (kSpeed * dt);
  butterfly.m_fPhase += dt;
  if (butterfly.m_spModel) {
    float const phase = butterfly.m_fPhase;
    float const lift = kFlutterLift + kFlutterAmplitude * services::dm::Sin(3.5f * phase + services::dm::Cos(2.9f * phase));
    butterfly.m_spModel->SetRenderPosition(butterfly.m_Pos + m_SwarmPos + services::cl_Vector3(0.0f, lift, 0.0f), dt);
    butterfly.m_spModel->SetRenderRotation(butterfly.m_Rot, dt);
  }
}

}  // namespace yarvo::orvelgameobjects
