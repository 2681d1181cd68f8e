/*
 * Moves and shows animals that accompany a sim or guard a building. InitCompanion sets the model
 * name, the owner and the animation flag, which must happen before the first GetModel, because the
 * model is made there once and then kept. Each physics step gives the animal a move area and a
 * follow target if it lacks them, picks standing or moving, and hands over to the base class.
 * Rendering asks for the model on demand, while the HUD gets a separate object on each call.
 * Savegames carry the names and flags from which the model can be made again.
 */
#include "orvelgameobjects/Animal.h"

#include <array>

#include "../World/RecordBounds.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/AnimalBehavior.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Animal, cl_MovingSimObject, 0)

namespace {

// InitCompanion puts this folder in front of the kind, and GetAnimalName cuts it off again at the
// slash.
constexpr char kModelFolder[] = "Animals/";
constexpr char kColorShading[] = "CART_COLORIZE";
// The HUD shows every animated animal with the carts' own animation set.
constexpr char kHudAnimCache[] = "CartAnimation";
constexpr float kAnimalRadius = 100.0f;
constexpr float kHudHeading = 100.0f;

services::cl_LogSystem& Log() { return *services::cl_LogSystem::GetInstance(); }

}  // namespace

cl_Animal::cl_Animal() = default;

cl_Animal::~cl_Animal() {
  // The flag keeps the base clean-up from running twice when CleanUp was called before. The
  // qualified name states that this class's version runs, as virtual calls in a destructor do not
  // reach further derived classes.
  if (m_bInitialized) cl_Animal::CleanUp();
  m_spAnimated = nullptr;
}

// ---- life in the world ----

bool cl_Animal::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  // A second Init is refused until CleanUp has cleared the flag.
  if (m_bInitialized) return false;
  cl_MovingSimObject::Init(world, properties);
  m_bInitialized = true;
  // The animal walks without a body of its own: its model is made on request.
  if (m_spMoveCtrl)
    m_spMoveCtrl->Init(cl_SmartPointer<i_MovementBehavior>(new cl_AnimalBehavior()), this, nullptr);
  return true;
}

bool cl_Animal::CleanUp() {
  if (!m_bInitialized) return false;
  cl_MovingSimObject::CleanUp();
  m_bInitialized = false;
  return true;
}

// ---- companion ----

void cl_Animal::InitCompanion(kernel::cl_String const& kind, cl_Sim* owner) {
  // An empty kind keeps the model name already set; "Dog" gives "Animals/Dog".
  if (!kind.IsEmpty()) m_ModelName = kernel::cl_String(kModelFolder) + kind;
  m_pOwnerSim = owner;
  m_bAnimated = true;
}

void cl_Animal::InitCompanion(kernel::cl_String const& kind, cl_Building* owner) {
  if (!kind.IsEmpty()) m_ModelName = kernel::cl_String(kModelFolder) + kind;
  m_pOwnerBuilding = owner;
  m_bAnimated = true;
  // A guard starts outside its building, on the terrain.
  cl_OrvelWorld* world = GetOrvelWorld();
  playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
  // Without a world or a terrain the id handed over is -1.
  SpawnOutside(terrain ? terrain->GetID() : -1);
}

kernel::cl_String cl_Animal::GetAnimalName() const {
  int const slash = m_ModelName.Find(0, "/");
  if (slash < 0) return m_ModelName;
  // For "Animals/Dog" the length is 11 and the slash is at 7, so the last 11 - 7 - 1 = 3
  // characters, "Dog", remain. A name without a slash is returned whole.
  return m_ModelName.Right(m_ModelName.GetLength() - slash - 1);
}

void cl_Animal::ProcessCompanion(float /*dt*/) {
  cl_MovingSimObject* owner = SimMover(m_pOwnerSim);
  if (!owner || !m_spMoveCtrl) return;
  services::cl_Vector3 const offset = owner->GetPosition() - GetPosition();
  // Squares are compared to save the root. If the limit were 200, an offset of (120, 0, 150) gives
  // 36900, below 40000, and the animal stands. An owner on the move keeps it moving at any
  // distance.
  bool const nearStandingOwner =
      !owner->IsMoving() && offset.ScalarSquared() < kStandNearOwner * kStandNearOwner;
  m_spMoveCtrl->SetSimMovement(nearStandingOwner ? EN_SIMMOVE_STANDING : EN_SIMMOVE_MOVING);
}

bool cl_Animal::ProcessPhysicsEvent(float time, float step) {
  // Where the animal walks and whom it follows is simulation: it is decided here, alike on
  // every peer, whether or not the peer shows the animal.
  if (m_bInitialized && m_spMoveCtrl) {
    // The terrain is just a default: an animal that already has a move area keeps it.
    cl_OrvelWorld* world = GetOrvelWorld();
    if (playcore::cl_SimObject* terrain = world ? world->GetTerrain() : nullptr;
        terrain && !GetMoveArea())
      SetMoveArea(terrain, true);
    cl_MovingSimObject* owner = SimMover(m_pOwnerSim);
    // The target is set just when the animal does not follow this owner yet, so a running pursuit
    // is not started afresh on every step.
    if (owner && m_spMoveCtrl->GetFollowTarget() != owner) {
      m_spMoveCtrl->SetTarget(owner->GetMoveAreaID(), owner->GetPosition(), kFollowRange,
                              kFollowSecondDistance, owner, nullptr, false);
    }
    ProcessCompanion(step);
    // A pet follows without a task of its own: its steps are taken here unless its tasks take
    // them.
    if (!m_spTaskManager) cl_MovingSimObject::ProcessTasks(step);
  }
  return cl_MovingSimObject::ProcessPhysicsEvent(time, step);
}

// ---- render data ----

bool cl_Animal::SetupRenderData(float time, float length) {
  return cl_MovingSimObject::SetupRenderData(time, length);
}

bool cl_Animal::InitRenderData() {
  drawcore::i_Object3D* model = GetModel();
  if (!model) return false;
  drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(this);
  // A model already in this scene is not added a second time.
  if (scene && model->GetScene() != scene) scene->AddObject(model);
  RegisterAnimationEvents();
  if (m_spMoveCtrl) m_spMoveCtrl->InitRenderData();
  // Calls cl_OrvelObject directly and so passes over cl_MovingSimObject. The model and the
  // movement controller have been dealt with above.
  return cl_OrvelObject::InitRenderData();
}

drawcore::i_AnimatedObject3D* cl_Animal::GetAnimatedObject3D() { return m_spAnimated; }

drawcore::i_Object3D* cl_Animal::MakeModelObject(bool hud) {
  // Three cases: no animation set for a plain model, the shared one for the HUD, and otherwise the
  // model's own name. "Animals/Dog" thus loads "Animals/Dog.nif" with the set "Animals/Dog".
  char const* const cache = !m_bAnimated ? nullptr : hud ? kHudAnimCache : m_ModelName.GetBuffer();
  return MakeTaggedModel((m_ModelName + ".nif").GetBuffer(), cache);
}

drawcore::i_Object3D* cl_Animal::GetModel() {
  if (m_spModel) return m_spModel;
  drawcore::i_Object3D* object = MakeModelObject(false);
  // A failure is not remembered, so the next call tries again.
  if (!object) return nullptr;
  // Must be stored before UpdateDynastyColor, which looks for the coloured part in m_spModel and
  // returns early while it is null.
  m_spModel = object;
  UpdateDynastyColor();
  object->SetPosition(GetPosition());
  object->SetRotation(GetRotation());
  m_fRadius = kAnimalRadius;
  if (m_bAnimated) {
    // The animated interface is asked for just when the animal is animated; otherwise
    // GetAnimatedObject3D keeps returning null.
    cl_SmartPointer<cl_RootRef> found =
        object->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr);
    m_spAnimated = yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(found.Get());
  }
  return object;
}

drawcore::i_Object3D* cl_Animal::GetHUDModel(bool /*flag*/) {
  // Nobody holds the new object yet: the caller takes it.
  drawcore::i_Object3D* object = MakeModelObject(true);
  if (!object) return nullptr;
  // Placed at the origin with a fixed heading, independent of where the animal stands in the
  // world.
  object->SetPosition(services::cl_Vector3());
  object->SetRotation(services::cl_Vector3(0.0f, kHudHeading, 0.0f));
  return object;
}

void cl_Animal::UpdateDynastyColor() {
  cl_Dynasty* dynasty = GetDynasty();
  // No dynasty, no model yet or no named part: the model keeps its own colours.
  if (!dynasty || !m_spModel || m_ColorPart.IsEmpty()) return;
  drawcore::i_Object3D* part = m_spModel->FindChild(m_ColorPart.GetBuffer());
  drawcore::i_Material3D* material = part ? part->GetMaterial(nullptr) : nullptr;
  if (!material) return;
  std::array<float, 4> const& colour = DynastyColor(*dynasty);
  material->SetTechnique(kColorShading);
  material->SetDiffuseColor(services::cl_RGBA(colour[0], colour[1], colour[2], colour[3]));
}

// ---- savegame ----

bool cl_Animal::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::Save(stream)) return false;
  // The order is the record's format, and Load must read the same four values in the same order
  // after the base class's part.
  stream << m_bInitialized << m_ModelName << m_ColorPart << m_bAnimated;
  return true;
}

bool cl_Animal::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::Load(stream)) return false;
  // The values are read into locals first. If one read fails, the rest are skipped and these four
  // members keep their old values, though the base class has already loaded its part.
  bool initialised = false;
  kernel::cl_String modelName;
  kernel::cl_String colorPart;
  bool animated = false;
  if (!record::ReadBool(stream, initialised) ||
      !record::ReadText(stream, modelName, kMaxNameBytes) ||
      !record::ReadText(stream, colorPart, kMaxNameBytes) || !record::ReadBool(stream, animated)) {
    Log().LogError("#E cl_Animal::Load : damaged record");
    return false;
  }
  m_bInitialized = initialised;
  m_ModelName = modelName;
  m_ColorPart = colorPart;
  m_bAnimated = animated;
  return true;
}

bool cl_Animal::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  return cl_MovingSimObject::PostLoadObjects(stream);
}

}  // namespace yarvo::orvelgameobjects
