// A flock of animals: its settings and record, its animals' models and their steps in the render
// set-up. Everything here is for the eye: the random numbers come from the presentation generator
// and nothing the simulation reads changes.
#include "orvelgameobjects/GroundAnimalFlock.h"

#include <algorithm>
#include <climits>
#include <string>

#include "../World/RecordBounds.h"
#include "SwarmShared.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Property.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/BlendAngle.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "playcore/PathFinder.h"
#include "playcore/PathTerrainTypePreferencePattern.h"
#include "services/Log.h"
#include "services/Random.h"

namespace yarvo::orvelgameobjects {

// The 2 is the record's class version, which Save and Load ask the stream for. Version 0 holds no
// fields of the flock's own, 1 adds count, range and prototype, and 2 adds place, target, target
// time and override. A new field needs a higher number and its own branch in both methods.
YARVO_IMPLEMENT_CLASS(cl_GroundAnimalFlock, cl_OrvelObject, 2)
YARVO_IMPLEMENT_PROPERTY_CALLBACKS(cl_GroundAnimalFlock)

bool cl_GroundAnimalFlock::ms_ShowAnimals = true;

namespace {

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

constexpr float kFirstTargetTime = 6.0f;
constexpr float kBlendTime = 0.25f;
constexpr int kLoopMode = 2;
constexpr float kIdleFallback = 2.0f;
// Neighbours within this distance steer each other.
constexpr float kNeighbourDistance = 4000.0f;
// How far ahead an animal looks for ground it may not walk on.
constexpr float kLookAhead = 200.0f;
// Standing animals collect walk time until it passes this, then start walking.
constexpr float kStartWalking = 60.0f;
constexpr float kFastPlayback = 1.6f;
constexpr float kSlowPlayback = 0.9f;
// These names serve all prototypes, the stag and the chicken included. If a model lacks one,
// StartAnimation plays nothing, and the idle step picks another or waits kIdleFallback seconds.
constexpr char kIdle1[] = "sheep_idle_01";
constexpr char kIdle2[] = "sheep_idle_02";
constexpr char kWalk[] = "sheep_walk";

// Sized to match the clamped index that GetPrototype uses. A number left out of a row would become
// zero, and m_fSeparation and m_fHome are divisors in ProcessAnimal, so each row must be complete.
constexpr cl_GroundAnimalFlock::st_Prototype kPrototypes[cl_GroundAnimalFlock::kLastProto + 1] = {
    {"sheep01", 40.0f, 4.0f, 200.0f, 4000.0f}, {"sheep01", 40.0f, 4.0f, 200.0f, 4000.0f},
    {"stag", 80.0f, 5.0f, 200.0f, 8000.0f},    {"chicken", 60.0f, 6.0f, 300.0f, 2000.0f},
    {"sheep01", 40.0f, 4.0f, 200.0f, 200.0f},  {"pig", 40.0f, 4.0f, 200.0f, 200.0f},
    {"cow", 80.0f, 5.0f, 200.0f, 200.0f},
};

int GroundAnimalFlockRand() { return services::cl_LocalRand::Rand(); }

// Stops at the first component that fails and may leave the vector half filled, which is why Load
// reads into locals.
bool ReadVector(kernel::cl_SerializeStream& stream, services::cl_Vector3& out) {
  return record::ReadFloat(stream, out.x) && record::ReadFloat(stream, out.y) &&
         record::ReadFloat(stream, out.z);
}

// The way an animal faces: it never pitches.
services::cl_Vector3 GroundAnimalFlockForward(float heading) {
  return ambient::Forward(0.0f, heading);
}

}  // namespace

cl_GroundAnimalFlock::cl_GroundAnimalFlock() {
  InitCallbacks();
  SetName("Ground Animal Flock");
}

cl_GroundAnimalFlock::~cl_GroundAnimalFlock() {
  for (st_Animal& animal : m_Animals) DestroyAnimal(animal);
  m_Animals.clear();
  ambient::DetachModel(m_spMarker);
}

void cl_GroundAnimalFlock::CreateCallbacks(t_CallbackMap& map) {
  cl_OrvelObject::CreateCallbacks(map);
  RegisterChangePropertyCallback(map, ms_pPos, &cl_GroundAnimalFlock::ChangePos);
}

cl_GroundAnimalFlock::st_Prototype const& cl_GroundAnimalFlock::GetPrototype(int proto) {
  return kPrototypes[ClampProto(proto)];
}

// ---- life cycle

bool cl_GroundAnimalFlock::Init(playcore::cl_SimWorld* world,
                                kernel::cl_PropertyHolder const* properties) {
  // Load sets the same flag, so a flock restored from a current record refuses Init until CleanUp
  // has run.
  if (m_bInitialised) return false;
  // The base gets no properties; this method reads the ones it needs itself and stores the
  // position and prototype back below.
  if (!cl_OrvelObject::Init(world, nullptr)) return false;
  m_fRange = kDefaultRange;
  m_uCount = kDefaultCount;
  services::cl_Vector3 position;
  if (properties) {
    drawcore::cl_VectorProperty::GetValueVector(*properties, "Pos", position);
    properties->GetValueFloat("Range", m_fRange);
    // Read as signed so that a negative count becomes 0. Cast directly, -1 would turn into
    // 4294967295 and end up as kMaxCount animals.
    int count = static_cast<int>(m_uCount);
    if (properties->GetValueInt("Count", count))
      m_uCount = count < 0 ? 0u : static_cast<unsigned>(count);
    properties->GetValueInt("Proto", m_iProto);
  }
  if (m_uCount > kMaxCount) {
    Log().LogWarning("#W cl_GroundAnimalFlock::Init : %u animals are too many, the flock keeps %u",
                     m_uCount, kMaxCount);
    m_uCount = kMaxCount;
  }
  m_fRange = ClampRange(m_fRange);
  drawcore::cl_VectorProperty::SetValueVector(*this, "Pos", position);
  m_iProto = ClampProto(m_iProto);
  // InitRenderData reads the prototype from this property again, so the clamped number has to be
  // stored here as well as in the member.
  SetValueInt("Proto", m_iProto);
  SetPosition(position);
  // The flock's own centre is the target for the first 6 seconds; after that DrawTarget picks
  // random ones.
  m_Target = services::cl_Vector3(0.0f, 0.0f, 0.0f);
  m_fTargetTime = kFirstTargetTime;
  m_bInitialised = true;
  return true;
}

bool cl_GroundAnimalFlock::CleanUp() {
  if (!m_bInitialised) return false;
  cl_OrvelObject::CleanUp();
  CleanUpRenderData();
  m_bInitialised = false;
  return true;
}

bool cl_GroundAnimalFlock::SetPosition(services::cl_Vector3 const& position) {
  if (m_spMarker) m_spMarker->SetPosition(position);
  m_FlockPos = position;
  return cl_OrvelObject::SetPosition(position);
}

bool cl_GroundAnimalFlock::ChangePos(kernel::cl_Property const& property) {
  services::cl_Vector3 position;
  if (!drawcore::cl_VectorProperty::GetValueVector(property, position)) return false;
  m_FlockPos = position;
  if (m_spMarker) m_spMarker->SetPosition(position);
  return false;
}

// ---- record

bool cl_GroundAnimalFlock::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Save(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 1) return true;
  // Load reads the fields back in this same order, so the two methods must change together. The
  // version tests let Save stop early when the stream uses an older layout.
  stream << m_uCount << m_fRange << m_iProto;
  if (version < 2) return true;
  stream << m_FlockPos.x << m_FlockPos.y << m_FlockPos.z << m_Target.x << m_Target.y << m_Target.z;
  stream << m_fTargetTime << m_bShowOverride;
  return true;
}

bool cl_GroundAnimalFlock::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::Load(stream)) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  m_uLoadVersion = version;
  // The first layout kept nothing of its own; PostLoadObjects takes the place from "Pos".
  if (version < 1) return true;
  // The flock's settings are read into locals first, so a record that breaks off or has a bad
  // count leaves the count, range, prototype and place as they were.
  int32_t count = 0, proto = 0;
  float range = 0.0f, targetTime = 0.0f;
  services::cl_Vector3 position, target;
  bool show = false;
  if (!record::ReadInt(stream, count) || !record::ReadFloat(stream, range) ||
      !record::ReadInt(stream, proto))
    return false;
  // The second layout added the place, the wander target and the override.
  if (version >= 2 && (!ReadVector(stream, position) || !ReadVector(stream, target) ||
                       !record::ReadFloat(stream, targetTime) || !record::ReadBool(stream, show)))
    return false;
  // The sign is tested before the cast. Unlike Init, which cuts a large count down, a record with
  // an impossible count is refused as a whole; range and prototype are merely clamped.
  if (count < 0 || static_cast<unsigned>(count) > kMaxCount) {
    Log().LogError("#E cl_GroundAnimalFlock::Load : a flock of %d animals", count);
    return false;
  }
  m_uCount = static_cast<unsigned>(count);
  m_fRange = ClampRange(range);
  m_iProto = ClampProto(proto);
  if (version >= 2) {
    m_FlockPos = position;
    m_Target = target;
    m_fTargetTime = targetTime;
    m_bShowOverride = show;
  }
  m_bInitialised = true;
  return true;
}

bool cl_GroundAnimalFlock::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_OrvelObject::PostLoadObjects(stream)) return false;
  // The first layout kept its place only as the property.
  if (m_uLoadVersion == 0) {
    services::cl_Vector3 position;
    drawcore::cl_VectorProperty::GetValueVector(*this, "Pos", position);
    // Goes through SetPosition so that the marker and the base object take the place along with
    // m_FlockPos.
    SetPosition(position);
    m_uCount = kDefaultCount;
  }
  return true;
}

// ---- render data

bool cl_GroundAnimalFlock::InitRenderData() {
  if (IsRenderDataInit()) return true;
  cl_OrvelObject::InitRenderData();
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  drawcore::i_Scene3D* scene = m_pWorld ? m_pWorld->GetScene3D() : nullptr;
  if (!world3D || !scene) return false;
  m_spScene = scene;
  m_spGround = scene->GetTerrain();
  // The member is the fallback: a number set as the property after Init or Load takes its place.
  int proto = m_iProto;
  GetValueInt("Proto", proto);
  m_iProto = ClampProto(proto);
  // The saved or configured number of animals is made anew.
  unsigned const count = m_uCount;
  // SetAnimalCount returns at once when the count does not change, so with 12 saved animals it
  // would make none unless the member is set to 0 first.
  m_uCount = 0;
  SetAnimalCount(count);
  if (playcore::cl_SimWorld::IsEditor() && !m_spMarker) {
    m_spMarker = ambient::MakeMarker(*world3D, *scene, m_FlockPos, GetID());
    m_spModel = m_spMarker;
  }
  // Without a finder of this type the pattern stays null, and ProcessAnimal then leaves out its
  // test for ground that cannot be walked on.
  if (auto* finder = yarvo::DynamicCast<playcore::cl_PathFinder>(m_pWorld->GetPathFinder()))
    m_pWalkPattern = finder->GetPrefPattern(cl_SimMoveBehavior::s_iOutdoorPatternID);
  m_bRenderDataInit = true;
  m_bInitialised = true;
  return true;
}

bool cl_GroundAnimalFlock::CleanUpRenderData() {
  for (st_Animal& animal : m_Animals) DestroyAnimal(animal);
  m_Animals.clear();
  // The count stays: the next set-up makes as many again.
  ambient::DetachModel(m_spMarker);
  m_spMarker = nullptr;
  m_spModel = nullptr;
  m_pWalkPattern = nullptr;
  // Guards the base call alone: animals and marker are released even if the set-up stopped before
  // the flag was set.
  if (IsRenderDataInit()) cl_OrvelObject::CleanUpRenderData();
  return true;
}

// Gives an offset centred on the flock: a range of 500 draws 0 to 499 and returns -250 to 249. The
// modulus is at least 1, because a range below 1 would otherwise cut to 0 and divide by zero.
float cl_GroundAnimalFlock::RandomInRange() const {
  // Ranges past what an int holds draw from the whole generator's span anyway.
  int const modulus =
      m_fRange >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(m_fRange));
  return static_cast<float>(GroundAnimalFlockRand() % modulus) - m_fRange / 2.0f;
}

void cl_GroundAnimalFlock::SetAnimalCount(unsigned count) {
  if (count == m_uCount) return;
  drawcore::i_World3D* world3D = m_pWorld ? m_pWorld->GetWorld3D() : nullptr;
  // The count stays as it was when there is no 3D world, so a later call with the same number
  // still makes the animals.
  if (!world3D) return;
  if (count > kMaxCount) {
    Log().LogWarning(
        "#W cl_GroundAnimalFlock::SetAnimalCount : %u animals are too many, the flock keeps %u",
        count, kMaxCount);
    count = kMaxCount;
  }
  // The count may have been set without render data: the list holds what was made.
  while (m_Animals.size() < count) {
    st_Animal animal;
    animal.m_Pos.x = RandomInRange();
    animal.m_Pos.z = RandomInRange();
    animal.m_Pos.y = static_cast<float>(GroundAnimalFlockRand() % 10);
    animal.m_Rotation.y = static_cast<float>(GroundAnimalFlockRand() % 360);
    // Starts at 0 to 59, below kStartWalking, so the animals begin by gathering walk time and set
    // off at different moments.
    animal.m_fWalkTimer = static_cast<float>(GroundAnimalFlockRand() % 60);
    char const* name = GetPrototype(m_iProto).m_Name;
    kernel::cl_PropertyHolder description;
    // The prototype's name gives both paths: "pig" becomes "animals/pig.nif" for the model and
    // "animals/pig" for its animations.
    description.SetValueString("FileName", (std::string("animals/") + name + ".nif").c_str());
    description.SetValueString("AnimCache", (std::string("animals/") + name).c_str());
    description.SetValueInt("Animated", 1);
    animal.m_spModel = world3D->CreateObject(description);
    if (drawcore::i_Object3D* model = animal.m_spModel) {
      model->SetScale(1.0f);
      model->SetRotation(animal.m_Rotation);
      // Placed where it stands in the world, so that a model shown before its first step is not
      // drawn at the flock's offset.
      model->SetPosition(m_FlockPos + animal.m_Pos);
      model->SetActive(1);
      cl_SmartPointer<cl_RootRef> found =
          model->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr);
      animal.m_pAnimation = yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(found.Get());
      if (animal.m_pAnimation) {
        StartAnimation(animal, kIdle1);
        animal.m_fIdleTimer = kIdleFallback;
      }
    }
    // Added even when no model could be made; otherwise the list would not grow and this loop
    // would not end. The other methods therefore test the model and the animation before use.
    m_Animals.push_back(std::move(animal));
  }
  while (m_Animals.size() > count) {
    DestroyAnimal(m_Animals.back());
    m_Animals.pop_back();
  }
  m_uCount = count;
}

void cl_GroundAnimalFlock::DestroyAnimal(st_Animal& animal) {
  // The animation interface was obtained from the model, so it is dropped before the model is
  // released.
  animal.m_pAnimation = nullptr;
  ambient::DetachModel(animal.m_spModel);
  animal.m_spModel = nullptr;
  animal.m_bVisible = false;
}

// Returns the animation's number, or a negative one when there is no animation interface or the
// name is unknown; in those cases nothing is played.
int cl_GroundAnimalFlock::StartAnimation(st_Animal& animal, char const* name) {
  if (!animal.m_pAnimation) return -1;
  int const id = animal.m_pAnimation->GetAnimationID(name);
  if (id >= 0) animal.m_pAnimation->PlayAnimation(id, 0, kLoopMode, kBlendTime);
  return id;
}

// ---- the frame

void cl_GroundAnimalFlock::BlendAngle(float& current, float target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_GroundAnimalFlock::BlendAngle(services::cl_Vector3& current,
                                      services::cl_Vector3 const& target, float weight) {
  ambient::BlendAngle(current, target, weight);
}

void cl_GroundAnimalFlock::DrawTarget() {
  m_Target.x = RandomInRange();
  m_Target.z = RandomInRange();
  m_Target.y = static_cast<float>(GroundAnimalFlockRand() % 10);
  m_fTargetTime = ambient::NextTargetTime(GroundAnimalFlockRand());
}

bool cl_GroundAnimalFlock::SetupRenderData(float time, float length) {
  cl_OrvelObject::SetupRenderData(time, length);
  // The override lets a single flock show while animals are switched off for all. A hidden flock
  // returns here, so its animals do not step and its target time stands still.
  if (!ms_ShowAnimals && !m_bShowOverride) {
    ambient::HideAll(m_Animals);
    return true;
  }
  // Animal positions are offsets from this place, so moving the object carries the whole flock
  // along from the next frame.
  m_FlockPos = m_Position;
  // Looked up again each frame until a camera is found.
  if (!m_spCamera) m_spCamera = ambient::FindMainCamera();
  services::cl_Vector3 eye;
  if (m_spCamera) m_spCamera->GetWorldPosition(eye);
  // Without a camera nothing is near enough to be seen.
  ambient::ShowAndStep(m_Animals, m_spScene, eye, m_FlockPos, kShowDistance, kHideDistance,
                       m_spCamera != nullptr,
                       [&](st_Animal& animal) { ProcessAnimal(animal, length); });
  // Counted after the steps, so all animals stepped in a frame steer towards the same target.
  m_fTargetTime -= length;
  if (m_fTargetTime < 0.0f) DrawTarget();
  return true;
}

// Two states, chosen by speed and not by the walking flag: above half the prototype's speed the
// animal walks, otherwise it stands. The walk timer drains while walking and fills while standing,
// and its limits set the speed aimed for. Since the speed eases towards that goal, an animal needs
// about 0.7 seconds from rest to reach the half that switches it to walking.
void cl_GroundAnimalFlock::ProcessAnimal(st_Animal& animal, float elapsed) {
  st_Prototype const& proto = GetPrototype(m_iProto);
  float& heading = animal.m_Rotation.y;
  // Stays 0 in the standing branch, so an animal that is still gathering speed does not slide over
  // the ground before its walk animation starts.
  float moving = 0.0f;
  if (animal.m_fSpeed > proto.m_fSpeed / 2.0f) {
    // Walking: keep apart from the near ones, hold together, drift towards the target.
    services::cl_Vector3 sum;
    for (st_Animal const& other : m_Animals) {
      if (&other == &animal) continue;
      services::cl_Vector3 const toOther = other.m_Pos - animal.m_Pos;
      float const distance = toOther.Scalar();
      if (distance > kNeighbourDistance) continue;
      // Turns away from the neighbour, more strongly the nearer it is: with a separation of 200,
      // one at 50 weighs 0.75 per second. From 200 on the weight is 0 and the neighbour counts
      // only towards the sum.
      BlendAngle(heading, toOther.GetEulerAngleY() + 180.0f,
                 elapsed * std::max(0.0f, 1.0f - distance / proto.m_fSeparation));
      sum += other.m_Pos;
    }
    // The sum is not divided: with no neighbours it points at the flock's centre.
    BlendAngle(heading, (sum - animal.m_Pos).GetEulerAngleY(), 0.1f * elapsed);
    services::cl_Vector3 const home = m_Target - animal.m_Pos;
    // The pull grows with distance, and a smaller m_fHome makes it harder: 100 away, it is 0.025
    // per second for 4000 but 0.5 for 200.
    BlendAngle(heading, home.GetEulerAngleY(), home.Scalar() / proto.m_fHome * elapsed);
    // A timer of 60 lasts 15 seconds at a rate of 4. Below zero the goal speed becomes 0 and the
    // animal slows until it falls into the standing branch.
    animal.m_fWalkTimer -= elapsed * proto.m_fTimerRate;
    float const goal = animal.m_fWalkTimer >= 0.0f ? proto.m_fSpeed : 0.0f;
    // Moves the speed by the share elapsed towards the goal: from 0 to a goal of 40, a step of
    // 0.02 seconds gives 0.8.
    animal.m_fSpeed = goal * elapsed + (1.0f - elapsed) * animal.m_fSpeed;
    // Runs once for each change to walking; starting the animation in every frame would keep it
    // from playing on. The pace is drawn here too and holds for the whole walk.
    if (!animal.m_bWalking) {
      StartAnimation(animal, kWalk);
      animal.m_bWalking = true;
      animal.m_bFast = GroundAnimalFlockRand() % 2 > 0;
      if (animal.m_pAnimation)
        animal.m_pAnimation->SetLayerSpeed(0, animal.m_bFast ? kFastPlayback : kSlowPlayback);
    }
    // Doubling the way goes with the faster playback chosen above, so the legs roughly keep up
    // with the ground covered.
    moving = animal.m_bFast ? 2.0f * animal.m_fSpeed : animal.m_fSpeed;
    // Ground that people cannot walk on turns the animal aside and slows it.
    if (m_spGround && m_pWalkPattern) {
      services::cl_Vector3 const ahead =
          m_FlockPos + animal.m_Pos + GroundAnimalFlockForward(heading) * kLookAhead;
      unsigned char const type = m_spGround->GetTerrainType(
          m_spGround->WorldToMaterialMapX(ahead.x), m_spGround->WorldToMaterialMapY(ahead.z));
      if (!m_pWalkPattern->IsPassable(type, true)) {
        // The goal is 90 degrees from whatever the heading is now, so the animal keeps turning the
        // same way until the ground ahead is passable.
        BlendAngle(heading, heading - 90.0f, elapsed);
        // Only this step's movement is cut; m_fSpeed stays, so the animal is back at its pace as
        // soon as the way is clear.
        moving = proto.m_fSpeed * 0.25f;
      }
    }
  } else {
    // Standing: walk time gathers at a random rate until the animal sets off.
    animal.m_fWalkTimer += static_cast<float>(GroundAnimalFlockRand() % 4 + 1) * elapsed;
    float const goal = animal.m_fWalkTimer > kStartWalking ? proto.m_fSpeed : 0.0f;
    animal.m_fSpeed = goal * elapsed + (1.0f - elapsed) * animal.m_fSpeed;
    if (animal.m_bWalking) {
      StartAnimation(animal, kIdle1);
      animal.m_bWalking = false;
      if (animal.m_pAnimation) animal.m_pAnimation->SetLayerSpeed(0, 1.0f);
    }
    animal.m_fIdleTimer -= elapsed;
    if (animal.m_fIdleTimer < 0.0f) {
      int first = -1, second = -1;
      if (animal.m_pAnimation) {
        second = animal.m_pAnimation->GetAnimationID(kIdle2);
        first = animal.m_pAnimation->GetAnimationID(kIdle1);
        // Only the first idle has a substitute. If the second is missing, a pick of it falls to
        // the fallback wait below and the current animation runs on.
        if (first < 0) first = second;
      }
      int const pick = GroundAnimalFlockRand() % 2 > 0 ? first : second;
      // A number of 0 or more can come only from the animation interface, so it is not null here.
      if (pick >= 0) {
        animal.m_pAnimation->PlayAnimation(pick, 0, kLoopMode, kBlendTime);
        // The next pick comes when this animation has played through once.
        animal.m_fIdleTimer = animal.m_pAnimation->GetAnimationLength(pick);
      } else {
        animal.m_fIdleTimer = kIdleFallback;
      }
    }
  }
  animal.m_Rotation.x = 0.0f;
  // Must come before the height lookup, which needs the new place; otherwise the animal would
  // stand at the height of the ground it has just left.
  animal.m_Pos += GroundAnimalFlockForward(heading) * (moving * elapsed);
  if (m_spGround)
    animal.m_Pos.y =
        m_spGround->GetHeightAt(m_FlockPos.x + animal.m_Pos.x, m_FlockPos.z + animal.m_Pos.z) -
        m_FlockPos.y;
  if (drawcore::i_Object3D* model = animal.m_spModel) {
    // Adding the flock's place undoes the subtraction above: ground at 130 under a flock at 100 is
    // stored as 30 and drawn at 130.
    model->SetRenderPosition(m_FlockPos + animal.m_Pos, elapsed);
    model->SetRenderRotation(animal.m_Rotation, elapsed);
  }
}

}  // namespace yarvo::orvelgameobjects
