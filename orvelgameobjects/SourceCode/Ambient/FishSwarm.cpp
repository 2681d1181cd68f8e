#include "orvelgameobjects/FishSwarm.h"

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

YARVO_IMPLEMENT_CLASS(cl_FishSwarm, cl_OrvelObject, 1)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_FishSwarm)

char const* const cl_FishSwarm::ms_Models[1] = {"animals/carp.nif"};

namespace {
constexpr float kFirstTargetTime = 6.0f;
constexpr float kAlignWeight = 0.1f;
constexpr float kCohesionWeight = 0.1f;
constexpr float kSeparationWeight = 0.05f;
constexpr float kHomeWeight = 0.00066666666f;
constexpr float kRisePitch = -45.0f;
constexpr float kJumpTurnWeight = 2.0f;
}  // namespace

cl_FishSwarm::cl_FishSwarm() {
  SetName("Fish Swarm");
  InitCallbacks();
  m_spCamera = ambient::FindMainCamera();
}

cl_FishSwarm::~cl_FishSwarm() {
  if (m_bInitialised) {
    cl_OrvelObject::CleanUp();
    CleanUpRenderData();
    m_bInitialised = false;
  }
  m_spCamera = nullptr;
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_Fish.clear();
}

void cl_FishSwarm::CreateCallbacks(t_CallbackMap& map) {
  cl_OrvelObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pPos, &cl_FishSwarm::ChangePos);
}

void cl_FishSwarm::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_FishSwarm::BlendAngle(services::cl_Vector3& current, services::cl_Vector3 const& target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_FishSwarm::SetRand(t_Rand rand) { m_Rand = std::move(rand); }
int cl_FishSwarm::Rand() const { return m_Rand ? m_Rand() : services::cl_LocalRand::Rand(); }

// ---- life cycle

bool cl_FishSwarm::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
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

bool cl_FishSwarm::CleanUp() {
  if (!m_bInitialised) return false;
  cl_OrvelObject::CleanUp();
  CleanUpRenderData();
  m_bInitialised = false;
  return true;
}

bool cl_FishSwarm::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The first layout kept the swarm's place only as the property.
  if (stream.GetClassVersion(m_cs) == 0) {
    drawcore::cl_VectorProperty::GetValueVector(*this, ms_pPos, m_SwarmPos);
    SetPosition(m_SwarmPos);
  }
  return true;
}

bool cl_FishSwarm::SetPosition(services::cl_Vector3 const& position) {
  if (m_spMarker) m_spMarker->SetPosition(position);
  return cl_OrvelObject::SetPosition(position);
}

bool cl_FishSwarm::ChangePos(kernel::cl_Property const& property) {
  drawcore::cl_VectorProperty::GetValueVector(property, m_SwarmPos);
  if (m_spMarker) m_spMarker->SetPosition(m_SwarmPos);
  return false;
}

// ---- render data

bool cl_FishSwarm::InitRenderData() {
  if (IsRenderDataInit()) return true;
  cl_OrvelObject::InitRenderData();
  drawcore::i_World3D* world3D = cl_OrvelWorld::GetWorld3D(this);
  drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(this);
  if (!world3D || !scene) return false;
  m_spScene = scene;
  m_spTerrain = scene->GetTerrain();
  // The world's animal setting of 0 leaves the water empty.
  unsigned const count = m_pWorld && m_pWorld->GetShowAnimalLevel() != 0 ? kAnimalCount : 0;
  m_Fish.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    st_Fish fish;
    fish.m_Pos.x = static_cast<float>(Rand() % 1000 - 500);
    fish.m_Pos.y = static_cast<float>(Rand() % 500);
    fish.m_Pos.z = static_cast<float>(Rand() % 1000 - 500);
    fish.m_Rot.y = static_cast<float>(Rand() % 360);
    fish.m_spModel = ambient::LoadAnimalModel(*world3D, ms_Models[0], kModelScale, fish.m_Pos, fish.m_Rot);
    m_Fish.push_back(std::move(fish));
  }
  if (playcore::cl_SimWorld::IsEditor()) {
    m_spMarker = ambient::MakeMarker(*world3D, *scene, m_SwarmPos, GetID());
    m_spModel = m_spMarker;
  }
  FakeInitRenderData();
  m_bInitialised = true;
  return true;
}

bool cl_FishSwarm::CleanUpRenderData() {
  playcore::cl_SimObject::CleanUpRenderData();
  for (st_Fish& fish : m_Fish) ambient::DetachModel(fish.m_spModel);
  m_Fish.clear();
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_spModel = nullptr;
  return true;
}

bool cl_FishSwarm::SetupRenderData(float time, float elapsed) {
  cl_OrvelObject::SetupRenderData(time, elapsed);
  m_SwarmPos = GetPosition();
  if (!cl_GroundAnimalFlock::ms_ShowAnimals) {
    ambient::HideAll(m_Fish);
    return true;
  }
  if (!m_spCamera) m_spCamera = ambient::FindMainCamera();
  if (m_spCamera) {
    services::cl_Vector3 camera;
    m_spCamera->GetWorldPosition(camera);
    ambient::ShowAndStep(m_Fish, m_spScene, camera, m_SwarmPos, kShowDistance, kHideDistance, true,
                         [this, elapsed](st_Fish& fish) { ProcessFish(fish, elapsed); });
  }
  m_fTargetTime -= elapsed;
  if (m_fTargetTime < 0.0f) {
    m_Target.x = static_cast<float>(Rand() % 1000 - 500);
    m_Target.y = static_cast<float>(-(Rand() % 100));
    m_Target.z = static_cast<float>(Rand() % 1000 - 500);
    m_fTargetTime = ambient::NextTargetTime(Rand());
  }
  return true;
}

// ---- one fish

void cl_FishSwarm::ProcessFish(st_Fish& fish, float dt) {
  // The target's height is the water's surface for the whole shoal.
  float const surface = m_Target.y;
  services::cl_Vector3 forward;
  if (fish.m_bJumping) {
    // The arc's own pitch; the jump goes on level, so only the heading turns the way.
    BlendAngle(fish.m_Rot.x, ambient::Angles(services::cl_Vector3(kSpeed, fish.m_fJumpSpeed, 0.0f)).x,
               kJumpTurnWeight * dt);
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
      if (other.m_bJumping) rotation.x = kJumpingPitch;
      BlendAngle(alignment, rotation, weight);
    }
    services::cl_Vector3 const cohesion = ambient::Angles(sum - fish.m_Pos);
    services::cl_Vector3 const home = ambient::Angles(m_Target - fish.m_Pos);
    // Fish keep their pitch when they turn away from each other.
    services::cl_Vector3 const separation(direction.x, direction.y + 180.0f, direction.z);
    BlendAngle(fish.m_Rot, alignment, kAlignWeight * dt);
    BlendAngle(fish.m_Rot, cohesion, kCohesionWeight * dt);
    BlendAngle(fish.m_Rot, separation, static_cast<float>(count) * dt * kSeparationWeight);
    BlendAngle(fish.m_Rot, home, (m_Target - fish.m_Pos).Scalar() * kHomeWeight * dt);

    if (fish.m_fSurfaceTimer > 0.0f) {
      BlendAngle(fish.m_Rot.x, kRisePitch, dt);
      fish.m_fSurfaceTimer -= dt;
      if (fish.m_fSurfaceTimer < 0.0f) fish.m_fSurfaceTimer = static_cast<float>(-(Rand() % 30));
    }
    forward = ambient::Forward(fish.m_Rot.x, fish.m_Rot.y);

    if (fish.m_Pos.y > surface) {
      // Broken through: a jump now and then, else back just below the surface, nose down.
      fish.m_fSurfaceTimer = static_cast<float>(-(Rand() % 30));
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
        m_spTerrain->GetHeightAt(m_SwarmPos.x + fish.m_Pos.x, m_SwarmPos.z + fish.m_Pos.z) - m_SwarmPos.y;
    if (fish.m_Pos.y - ground < kFloorHeight) fish.m_Pos.y = ground + kFloorHeight;
  }

  fish.m_Pos += forward * (kSpeed * dt);
  if (fish.m_spModel) {
    fish.m_spModel->SetRenderPosition(fish.m_Pos + m_SwarmPos, dt);
    fish.m_spModel->SetRenderRotation(fish.m_Rot, dt);
  }
}

}  // namespace yarvo::orvelgameobjects
