#include "orvelgameobjects/BirdSwarm.h"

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
#include "orvelgameobjects/OrvelWorld.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_BirdSwarm, cl_OrvelObject, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_BirdSwarm)

char const* const cl_BirdSwarm::ms_Models[4] = {"animals/sparrow.nif", "animals/sparrow02.nif",
                                                "animals/sparrowwhite01.nif", "animals/sparrowwhite02.nif"};

namespace {
constexpr float kFirstTargetTime = 6.0f;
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

cl_BirdSwarm::~cl_BirdSwarm() {
  if (m_bInitialised) {
    cl_OrvelObject::CleanUp();
    CleanUpRenderData();
    m_bInitialised = false;
  }
  m_spCamera = nullptr;
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_Birds.clear();
}

void cl_BirdSwarm::CreateCallbacks(t_CallbackMap& map) {
  cl_OrvelObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pPos, &cl_BirdSwarm::ChangePos);
}

void cl_BirdSwarm::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_BirdSwarm::BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_BirdSwarm::SetRand(t_Rand rand) { m_Rand = std::move(rand); }
int cl_BirdSwarm::Rand() const { return m_Rand ? m_Rand() : services::cl_LocalRand::Rand(); }

// ---- life cycle

bool cl_BirdSwarm::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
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

bool cl_BirdSwarm::CleanUp() {
  if (!m_bInitialised) return false;
  cl_OrvelObject::CleanUp();
  CleanUpRenderData();
  m_bInitialised = false;
  return true;
}

bool cl_BirdSwarm::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The first layout kept the swarm's place only as the property.
  if (stream.GetClassVersion(m_cs) == 0) {
    drawcore::cl_VectorProperty::GetValueVector(*this, ms_pPos, m_SwarmPos);
    SetPosition(m_SwarmPos);
  }
  return true;
}

bool cl_BirdSwarm::SetPosition(services::cl_Vector3 const& position) {
  if (m_spMarker) m_spMarker->SetPosition(position);
  return cl_OrvelObject::SetPosition(position);
}

bool cl_BirdSwarm::ChangePos(kernel::cl_Property const& property) {
  drawcore::cl_VectorProperty::GetValueVector(property, m_SwarmPos);
  if (m_spMarker) m_spMarker->SetPosition(m_SwarmPos);
  return false;
}

// ---- render data

bool cl_BirdSwarm::InitRenderData() {
  if (IsRenderDataInit()) return true;
  cl_OrvelObject::InitRenderData();
  drawcore::i_World3D* world3D = cl_OrvelWorld::GetWorld3D(this);
  drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(this);
  if (!world3D || !scene) return false;
  m_spScene = scene;
  m_spTerrain = scene->GetTerrain();
  m_Birds.reserve(kAnimalCount);
  for (unsigned i = 0; i < kAnimalCount; ++i) {
    st_Bird bird;
    bird.m_Pos.x = static_cast<float>(Rand() % 5000 - 2500);
    bird.m_Pos.y = static_cast<float>(Rand() % 2000);
    bird.m_Pos.z = static_cast<float>(Rand() % 5000 - 2500);
    bird.m_Rot.y = static_cast<float>(Rand() % 360);
    bird.m_spModel = ambient::LoadAnimalModel(*world3D, ms_Models[Rand() % 4], kModelScale, bird.m_Pos, bird.m_Rot);
    m_Birds.push_back(std::move(bird));
  }
  if (playcore::cl_SimWorld::IsEditor()) {
    m_spMarker = ambient::MakeMarker(*world3D, *scene, m_SwarmPos, GetID());
    m_spModel = m_spMarker;
  }
  FakeInitRenderData();
  m_bInitialised = true;
  return true;
}

bool cl_BirdSwarm::CleanUpRenderData() {
  playcore::cl_SimObject::CleanUpRenderData();
  for (st_Bird& bird : m_Birds) ambient::DetachModel(bird.m_spModel);
  m_Birds.clear();
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_spModel = nullptr;
  return true;
}

bool cl_BirdSwarm::SetupRenderData(float time, float elapsed) {
  cl_OrvelObject::SetupRenderData(time, elapsed);
  m_SwarmPos = GetPosition();
  if (!cl_GroundAnimalFlock::ms_ShowAnimals) {
    ambient::HideAll(m_Birds);
    return true;
  }
  if (!m_spCamera) m_spCamera = ambient::FindMainCamera();
  if (m_spCamera) {
    services::cl_Vector3 camera;
    m_spCamera->GetWorldPosition(camera);
    ambient::ShowAndStep(m_Birds, m_spScene, camera, m_SwarmPos, kShowDistance, kHideDistance, true,
                         [this, elapsed](st_Bird& bird) { ProcessBird(bird, elapsed); });
  }
  m_fTargetTime -= elapsed;
  if (m_fTargetTime < 0.0f) {
    m_Target.x = static_cast<float>(Rand() % 5000 - 2500);
    m_Target.y = static_cast<float>(Rand() % 2000);
    m_Target.z = static_cast<float>(Rand() % 5000 - 2500);
    m_fTargetTime = ambient::NextTargetTime(Rand());
  }
  return true;
}

// ---- one bird

void cl_BirdSwarm::ProcessBird(st_Bird& bird, float dt) {
  // Over the neighbours a running mean: the n-th counts with 1/n.
  services::cl_Vector3 direction, alignment, sum;
  float closeness = 0.0f;
  int count = 0;
  for (st_Bird const& other : m_Birds) {
    if (&other == &bird) continue;
    services::cl_Vector3 const offset = other.m_Pos - bird.m_Pos;
    float const distance = offset.Scalar();
    if (distance >= kNeighbourRadius) continue;
    float const weight = 1.0f / static_cast<float>(++count);
    BlendAngle(direction, ambient::Angles(offset), weight);
    closeness += std::max(0.0f, 1.0f - distance * kClosenessFactor);
    sum += other.m_Pos;
    BlendAngle(alignment, other.m_Rot, weight);
  }
  // The sum is not divided: with no neighbours the bird heads for the swarm's centre.
  services::cl_Vector3 const cohesion = ambient::Angles(sum - bird.m_Pos);
  services::cl_Vector3 const home = ambient::Angles(m_Target - bird.m_Pos);
  services::cl_Vector3 const separation(-direction.x, direction.y + 180.0f, direction.z);

  float const before = bird.m_Rot.y;
  BlendAngle(bird.m_Rot, alignment, kAlignWeight * dt);
  BlendAngle(bird.m_Rot, cohesion, kCohesionWeight * dt);
  BlendAngle(bird.m_Rot, separation, closeness * dt * kSeparationWeight);
  BlendAngle(bird.m_Rot, home, (m_Target - bird.m_Pos).Scalar() * kHomeWeight * dt);

  if (m_spTerrain) {
    float const ground =
        m_spTerrain->GetHeightAt(m_SwarmPos.x + bird.m_Pos.x, m_SwarmPos.z + bird.m_Pos.z) - m_SwarmPos.y;
    float const height = bird.m_Pos.y - ground;
    if (height < kMinHeight)
      bird.m_Pos.y = ground + kMinHeight;
    else if (height < kClimbHeight)
      BlendAngle(bird.m_Rot.x, kClimbPitch, dt * std::max(0.0f, 1.0f - height * kClimbFactor));
  }

  BlendAngle(bird.m_Rot.z, ambient::Bank(before, bird.m_Rot.y, dt), dt * kBankWeight);

  bird.m_Pos += ambient::Forward(bird.m_Rot.x, bird.m_Rot.y) * (kSpeed * dt);
  if (bird.m_spModel) {
    bird.m_spModel->SetRenderPosition(bird.m_Pos + m_SwarmPos, dt);
    bird.m_spModel->SetRenderRotation(bird.m_Rot, dt);
  }
}

}  // namespace yarvo::orvelgameobjects
