/*
 * Loads models into a 3D scene under aliases, places and measures them, moves them over time, runs
 * particle effects and carries models and motions through savegames. The alias holder links names
 * to live objects, so the lists kept here hold aliases and file names, looked up again at each
 * use. Starting a motion writes destination and speed onto the object as properties and lists its
 * alias; each physics event then advances the listed objects. Loading reads records into temporary
 * arrays, and the first physics event after it rebuilds the models before any motion continues.
 * The scene and the alias holder must be available for models to be created.
 */
#include "playcore/Animation.h"

#include <algorithm>
#include <cmath>

#include "drawcore/Object3D.h"
#include "drawcore/Particle3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/Terrain3D.h"
#include "drawcore/VectorProperty.h"
#include "drawcore/World3D.h"
#include "kernel/Core.h"
#include "kernel/PropertyID.h"
#include "kernel/SerializeStream.h"
#include "playcore/AliasDataHolder.h"
#include "playcore/DualMap.h"
#include "playcore/MeasureSimObject.h"
#include "playcore/Position.h"
#include "services/Database.h"
#include "services/Log.h"
#include "services/MathsDeterministic.h"

namespace yarvo::playcore {

// Version 1 added the transforms of the attached models and the motions, version 2 the scales.
YARVO_IMPLEMENT_CLASS(cl_Animation, cl_SimObject, 2)

kernel::cl_PropertyID const* cl_Animation::ms_pDestination =
    kernel::cl_PropertyIDFactory::Intern("Destination");
// Distance per unit of the step length given to ProcessPhysicsEvent. A motion needs this property
// as well as the destination; AdvanceMotions skips an object that lacks either.
kernel::cl_PropertyID const* cl_Animation::ms_pSpeed =
    kernel::cl_PropertyIDFactory::Intern("Speed");

namespace {

using services::cl_Vector3;

services::cl_LogSystem& AnimationLog() { return *services::cl_LogSystem::GetInstance(); }

// Passed as the first %s argument of each log call, so the messages share one prefix without it
// being part of the format string.
constexpr char const* kErr = "@ScriptAnimation #E ";
// Distance at which Move puts its destination, since a move by direction has no end point of its
// own.
constexpr float kMoveReach = 1000.0f;
// The particle start's further arguments, passed as they stand.
constexpr float kParticleDuration = 1.0e15f;
constexpr int kParticleCount = 999999;

char const* NameOf(kernel::cl_CoreNode* object) {
  return object && object->GetName() ? object->GetName() : "(unnamed)";
}
// Passing a null pointer to %s is undefined, so optional strings go through here before they are
// logged.
char const* Text(char const* text) { return text ? text : "(null)"; }

// The result matters as much as the vector: false is read as "no such property", which is how
// IsMoving and AdvanceMotions tell that an object has no destination.
bool GetVector(kernel::cl_CoreNode& object, kernel::cl_PropertyID const* id, cl_Vector3& out) {
  return drawcore::cl_VectorProperty::GetValueVector(object, id, out);
}

}  // namespace

cl_Animation::cl_Animation() = default;

// After Deinit the holder is already null, so this second pass finds no particles left and returns
// before it touches the models.
cl_Animation::~cl_Animation() { DetachAllObjects(); }

// ---- setting up ----

void cl_Animation::SetDataHolder(cl_AliasDataHolder* holder) { m_wpDataHolder = holder; }

// Null and the current scene are ignored. Models attached before the switch are not moved to the
// new scene.
void cl_Animation::SetNextAnimationScene(drawcore::i_Scene3D* scene) {
  if (!scene || scene == m_wpScene.Get()) return;
  m_wpScene = scene;
  m_bSceneLookedUp = true;
}

// Falls back to the terrain node when no scene was set. The flag is raised only on success, so a
// failed search is repeated at the next call; once a scene has been set or found, the search is
// not repeated even if the pointer later becomes null. Callers must therefore handle a null
// result.
drawcore::i_Scene3D* cl_Animation::GetAnimationScene() {
  if (!m_wpScene && !m_bSceneLookedUp) {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    m_wpScene = core ? yarvo::DynamicCast<drawcore::i_Scene3D>(core->FindNode("\\World3D\\Terrain"))
                     : nullptr;
    m_bSceneLookedUp = m_wpScene.Get() != nullptr;
  }
  return m_wpScene.Get();
}

bool cl_Animation::Deinit() {
  // Must come before the holder is cleared: the models are found through their aliases, and
  // without a holder DetachAllObjects cannot reach them.
  DetachAllObjects();
  m_wpDataHolder = nullptr;
  return true;
}

// ---- aliases ----

kernel::cl_CoreNode* cl_Animation::AliasedNode(kernel::cl_String const& alias) const {
  // The alias is resolved at each call rather than cached, so an object registered anew under the
  // same alias, as Restore does, is picked up at once. Without a holder the result is null.
  cl_AliasDataHolder* holder = m_wpDataHolder.Get();
  return holder ? yarvo::DynamicCast<kernel::cl_CoreNode>(holder->GetAlias(alias.GetBuffer()))
                : nullptr;
}

// Reverse of AliasedNode. Null means no holder, no object or no alias found for it; AddMoving
// takes that as a reason to refuse.
char const* cl_Animation::AliasOf(kernel::cl_CoreNode* object) const {
  cl_AliasDataHolder* holder = m_wpDataHolder.Get();
  return holder && object ? holder->FindAliasByObject(*object) : nullptr;
}

// ---- models ----

bool cl_Animation::AttachObject(char const* alias, char const* fileName) {
  if (CreateObject(alias, fileName)) return true;
  AnimationLog().LogError("%sError while trying to attach %s", kErr, Text(fileName));
  return false;
}

bool cl_Animation::AttachObjectByID(char const* alias, int record) {
  services::cl_Database* database = services::cl_Database::GetInstance();
  char const* table = cl_DualMap::GetInstance()->GetModelTable();
  char const* path = database ? database->GetRecordString(table, record, "path") : nullptr;
  char const* name = database ? database->GetRecordString(table, record, "name") : nullptr;
  if (!path || !name) {
    AnimationLog().LogError("%sCould not get db-table while trying to attach %s", kErr,
                            Text(alias));
    return false;
  }
  // The parts are joined without a separator, so the path column has to end with its own: "props/"
  // and "chair" give "props/chair.nif".
  kernel::cl_String fileName(path);
  fileName += name;
  fileName += ".nif";
  if (CreateObject(alias, fileName.GetBuffer())) return true;
  AnimationLog().LogError("%sError while trying to create %s", kErr, fileName.GetBuffer());
  return false;
}

// Counterpart of CreateObject for loading a savegame. It leaves alias, position, rotation and
// scale to Restore, which has the saved values, and returns null after logging when a step fails.
cl_SmartPointer<drawcore::i_Object3D> cl_Animation::RecreateObject(char const* fileName) {
  drawcore::i_Scene3D* scene = GetAnimationScene();
  drawcore::i_World3D* world = scene && scene->GetTerrain() ? scene->GetWorld() : nullptr;
  if (!world) {
    AnimationLog().LogError("%sCan not autoref terrain for inserting the object %s", kErr,
                            Text(fileName));
    return nullptr;
  }
  cl_SmartPointer<drawcore::i_Object3D> object = world->LoadModel(fileName);
  if (!object) {
    AnimationLog().LogError("%sFailed to recreate the object %s. Probably wrong filename ?", kErr,
                            Text(fileName));
    return nullptr;
  }
  if (!scene->AddObject(object)) {
    AnimationLog().LogError("%sFailed to add the object %s to the scene", kErr, Text(fileName));
    return nullptr;
  }
  return object;
}

bool cl_Animation::CreateObject(char const* alias, char const* fileName) {
  if (!alias || !*alias) {
    AnimationLog().LogError("%sTrying to create %s but no alias was given", kErr, Text(fileName));
    return false;
  }
  if (!fileName || !*fileName) {
    AnimationLog().LogError("%sTrying to create %s but no filename was given", kErr,
                            Text(fileName));
    return false;
  }
  // Scene, world and holder are all checked before the model is loaded, so a missing one ends the
  // call with nothing to undo.
  drawcore::i_Scene3D* scene = GetAnimationScene();
  drawcore::i_World3D* world = scene && scene->GetTerrain() ? scene->GetWorld() : nullptr;
  if (!world) {
    AnimationLog().LogError("%sCan not autoref terrain for inserting the object %s", kErr,
                            fileName);
    return false;
  }
  cl_AliasDataHolder* holder = m_wpDataHolder.Get();
  if (!holder) {
    AnimationLog().LogError("%sCould not find measure where the gfxlib belongs to", kErr);
    return false;
  }
  cl_SmartPointer<drawcore::i_Object3D> object = world->LoadModel(fileName);
  if (!object) {
    AnimationLog().LogError("%sFailed to create the object %s. Probably wrong filename ?", kErr,
                            fileName);
    return false;
  }
  // A new model starts where the measure's owner stands and faces the same way. If the alias
  // "Owner" does not lead to a measure sim object, the model keeps the transform it was loaded
  // with.
  if (auto* owner = yarvo::DynamicCast<cl_MeasureSimObject>(holder->GetAlias("Owner"))) {
    object->SetPosition(owner->GetPosition());
    object->SetRotation(owner->GetRotation());
  }
  object->SetScale(1.0f);
  object->SetActive(1);
  if (!scene->AddObject(object)) {
    AnimationLog().LogError("%sFailed to add the object %s to the scene", kErr, fileName);
    return false;
  }
  // Alias and file name are recorded after the scene has accepted the model, so a failed creation
  // leaves no entry behind that a savegame would try to rebuild.
  m_AttachedModels[alias] = fileName;
  holder->AddAlias(alias, object, false);
  return true;
}

bool cl_Animation::DetachObject(kernel::cl_CoreNode* object) {
  if (!object) {
    AnimationLog().LogError("%sDetachObject: No object was provided for the function", kErr);
    return false;
  }
  auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object);
  if (!model) return false;
  // Keeps the model alive through both removals: dropping the alias may release a reference, and
  // the scene still needs a valid pointer afterwards.
  cl_SmartPointer<drawcore::i_Object3D> const hold(model);
  if (cl_AliasDataHolder* holder = m_wpDataHolder.Get()) holder->RemoveAlias(object);
  if (drawcore::i_Scene3D* scene = GetAnimationScene()) scene->RemoveObject(model);
  return true;
}

bool cl_Animation::DetachAllObjects() {
  // Uses the stored pointer instead of GetAnimationScene, so that tearing down does not start a
  // search for the terrain node.
  drawcore::i_Scene3D* scene = m_wpScene.Get();
  // Particles are stopped before the holder is checked because they do not depend on aliases; they
  // end even when the function returns false for want of a holder.
  for (auto& [name, particle] : m_Particles) {
    if (scene && particle) scene->StopParticle(particle);
  }
  m_Particles.clear();
  cl_AliasDataHolder* holder = m_wpDataHolder.Get();
  if (!holder) return false;
  for (auto const& [alias, fileName] : m_AttachedModels) {
    auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(AliasedNode(alias));
    // The alias may have been removed or given to something that is not a model; such an entry is
    // passed over and goes with the clear below.
    if (!model) continue;
    // As in DetachObject, this reference keeps the model valid until both the scene and the holder
    // have let go of it.
    cl_SmartPointer<drawcore::i_Object3D> const hold(model);
    if (scene) scene->RemoveObject(model);
    holder->RemoveAlias(alias.GetBuffer());
  }
  m_AttachedModels.clear();
  return true;
}

// ---- positions, rotations and scales by the kind of object ----

bool cl_Animation::GetPosOfNode(kernel::cl_CoreNode* object, cl_Vector3& position) {
  if (!object) {
    AnimationLog().LogError("%sGetPosOfNode: No object was provided for the function", kErr);
    return false;
  }
  if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object)) {
    model->GetPosition(position);
  } else if (auto* locator = yarvo::DynamicCast<cl_Position>(object)) {
    position = locator->GetPosition();
  } else if (auto* sim = yarvo::DynamicCast<cl_SimObject>(object)) {
    position = sim->GetPosition();
  } else {
    AnimationLog().LogError("%sCould not get the position of %s", kErr, NameOf(object));
    return false;
  }
  return true;
}

// A null object fails without a message here; the public functions that call this have already
// logged it under their own name.
bool cl_Animation::SetPosOfNode(kernel::cl_CoreNode* object, cl_Vector3 const& position) {
  if (!object) return false;
  if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object)) {
    model->SetPosition(position);
  } else if (auto* locator = yarvo::DynamicCast<cl_Position>(object)) {
    locator->SetPosition(position);
  } else if (auto* sim = yarvo::DynamicCast<cl_SimObject>(object)) {
    sim->SetPosition(position);
  } else {
    AnimationLog().LogError("%sCould not set the position of %s", kErr, NameOf(object));
    return false;
  }
  return true;
}

bool cl_Animation::GetRotOfNode(kernel::cl_CoreNode* object, cl_Vector3& rotation) {
  if (!object) return false;
  if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object)) {
    model->GetRotation(rotation);
  } else if (auto* locator = yarvo::DynamicCast<cl_Position>(object)) {
    rotation = locator->GetRotation();
  } else if (auto* sim = yarvo::DynamicCast<cl_SimObject>(object)) {
    rotation = sim->GetRotation();
  } else {
    AnimationLog().LogError("%sCould not get the rotation of %s", kErr, NameOf(object));
    return false;
  }
  return true;
}

bool cl_Animation::SetRotOfNode(kernel::cl_CoreNode* object, cl_Vector3 const& rotation) {
  if (!object) return false;
  if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object)) {
    model->SetRotation(rotation);
  } else if (auto* locator = yarvo::DynamicCast<cl_Position>(object)) {
    locator->SetRotation(rotation);
  } else if (auto* sim = yarvo::DynamicCast<cl_SimObject>(object)) {
    sim->SetRotation(rotation);
  } else {
    AnimationLog().LogError("%sCould not set the rotation of %s", kErr, NameOf(object));
    return false;
  }
  return true;
}

// Scale exists for models alone; other kinds and null report 1, the neutral value that Save also
// writes for an alias that has gone.
float cl_Animation::GetScaleOfNode(kernel::cl_CoreNode* object) {
  if (!object) {
    AnimationLog().LogError("%sGetScaleOfNode: No object was provided for the function", kErr);
    return 1.0f;
  }
  auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object);
  return model ? model->GetScale() : 1.0f;
}

void cl_Animation::SetScaleOfNode(kernel::cl_CoreNode* object, float scale) {
  if (auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object)) model->SetScale(scale);
}

// ---- placing and measuring ----

bool cl_Animation::SetPosition(kernel::cl_CoreNode* object, float x, float y, float z,
                               bool absolute, bool worldAxes) {
  if (!object) {
    AnimationLog().LogError("%sSetPosition: No object was provided for the function", kErr);
    return false;
  }
  // With absolute set, the values are the new position and worldAxes has no effect. Otherwise they
  // are an offset, turned by the object's rotation unless worldAxes is set: at (10, 0, 0), an
  // offset of (0, 0, 5) along world axes leads to (10, 0, 5).
  cl_Vector3 target(x, y, z);
  if (!absolute) {
    cl_Vector3 position, rotation;
    if (!GetPosOfNode(object, position)) return false;
    if (!worldAxes) {
      if (!GetRotOfNode(object, rotation)) return false;
      target.Rotate(rotation);
    }
    target += position;
  }
  return SetPosOfNode(object, target);
}

bool cl_Animation::SetPositionTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target) {
  if (!object || !target) {
    AnimationLog().LogError("%sSetPositionTo: Target or destination was not provided", kErr);
    return false;
  }
  cl_Vector3 position;
  // Both ends go through the helpers by kind, so a model can be put on a position marker or a sim
  // object. If the target's position cannot be read, the object stays where it is.
  return GetPosOfNode(target, position) && SetPosOfNode(object, position);
}

bool cl_Animation::SetRotation(kernel::cl_CoreNode* object, float x, float y, float z,
                               bool absolute) {
  if (!object) {
    AnimationLog().LogError("%sSetRotation: No object was provided for the function", kErr);
    return false;
  }
  cl_Vector3 angles(x, y, z);
  if (!absolute) {
    cl_Vector3 current;
    if (!GetRotOfNode(object, current)) return false;
    // Relative angles are added component by component and not wrapped: 350 plus 20 is stored as
    // 370.
    angles += current;
  }
  return SetRotOfNode(object, angles);
}

bool cl_Animation::SetRotationTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target) {
  if (!object || !target) {
    AnimationLog().LogError("%sSetRotationTo: Target or destination was not provided", kErr);
    return false;
  }
  cl_Vector3 rotation;
  return GetRotOfNode(target, rotation) && SetRotOfNode(object, rotation);
}

bool cl_Animation::DropToFloor(kernel::cl_CoreNode* object) {
  if (!object) {
    AnimationLog().LogError("%sDropToFloor: No object was provided for the function", kErr);
    return false;
  }
  drawcore::i_Scene3D* scene = GetAnimationScene();
  drawcore::i_Terrain3D* terrain = scene ? scene->GetTerrain() : nullptr;
  cl_Vector3 position;
  if (!terrain || !GetPosOfNode(object, position)) return false;
  // Replaces the height alone; x and z stay. The object's origin lands on the terrain, whatever
  // its bounding box looks like.
  position.y = terrain->GetHeightAt(position.x, position.z);
  return SetPosOfNode(object, position);
}

// The factor replaces the current scale and is not multiplied with it: calling this twice with 2
// leaves the scale at 2. For an object that is not a model nothing changes, yet the result is
// true.
bool cl_Animation::Scale(kernel::cl_CoreNode* object, float factor) {
  if (!object) {
    AnimationLog().LogError("%sScale: No object was provided for the function", kErr);
    return false;
  }
  SetScaleOfNode(object, factor);
  return true;
}

int cl_Animation::GetHeight(kernel::cl_CoreNode* object) {
  if (!object) {
    AnimationLog().LogError("%sGetHeight: No object was provided for the function", kErr);
    return 0;
  }
  auto* model = yarvo::DynamicCast<drawcore::i_Object3D>(object);
  // A sim object has no bounding box of its own here, so its 3D model is looked up through the
  // node ID stored in its property. Without that property or node the height is 0.
  if (!model && yarvo::DynamicCast<cl_SimObject>(object)) {
    kernel::cl_Core* core = kernel::cl_Core::PeekInstance();
    int id = 0;
    if (core && object->GetValueInt(cl_SimObject::Object3DPropertyID(), id))
      model = yarvo::DynamicCast<drawcore::i_Object3D>(core->GetNodeByID(id));
  }
  if (!model) return 0;
  cl_Vector3 lower, upper;
  model->GetBoundingBox(lower, upper);
  float const height = upper.y - lower.y;
  // Converting a float outside the range of int is undefined, so infinite, NaN or huge heights
  // become 0; the limit lies just below the largest 32-bit int. The fraction is cut off, so 1.9
  // gives 1.
  return std::isfinite(height) && std::fabs(height) < 2.0e9f ? static_cast<int>(height) : 0;
}

// ---- motions ----

bool cl_Animation::AddMoving(kernel::cl_CoreNode* object) {
  // The list stores aliases because they can be written to a savegame and still be resolved after
  // loading. An object without an alias cannot be listed.
  char const* alias = AliasOf(object);
  if (!alias) return false;
  auto const same = [alias](kernel::cl_String const& name) {
    return cl_AliasDataHolder::AliasStringCompare(name.GetBuffer(), alias) == 0;
  };
  // An alias is listed once, since a second entry would advance the object twice in one physics
  // step. The holder's own comparison decides what counts as the same alias.
  if (std::none_of(m_MovingObjects.begin(), m_MovingObjects.end(), same))
    m_MovingObjects.emplace_back(alias);
  return true;
}

// The object must not be null; the callers check that. Starting again while a motion runs
// overwrites destination and speed, so the new motion replaces the old one.
bool cl_Animation::StartMotion(kernel::cl_CoreNode* object, cl_Vector3 const& destination,
                               float speed) {
  drawcore::cl_VectorProperty::SetValueVector(*object, ms_pDestination, destination);
  object->SetValueFloat(ms_pSpeed, speed);
  return AddMoving(object);
}

bool cl_Animation::Move(kernel::cl_CoreNode* object, float dx, float dy, float dz, float speed,
                        bool worldAxes) {
  if (!object) {
    AnimationLog().LogError("%sMove: No object was provided for the function", kErr);
    return false;
  }
  cl_Vector3 position, rotation, direction(dx, dy, dz);
  if (!GetPosOfNode(object, position) || !GetRotOfNode(object, rotation)) return false;
  if (!worldAxes) direction.Rotate(rotation);
  // The length of (dx, dy, dz) does not matter: (0, 0, 5) and (0, 0, 1) both head for a point 1000
  // units along z. The pace comes from the speed argument, and the motion ends on arrival there.
  direction.Normalize();
  return StartMotion(object, position + direction * kMoveReach, speed);
}

bool cl_Animation::MoveToPosition(kernel::cl_CoreNode* object, int x, int y, int z, float duration,
                                  bool absolute) {
  if (!object) {
    AnimationLog().LogError("%sMoveToPosition: No object was provided for the function", kErr);
    return false;
  }
  // Written as a negation so that NaN is refused along with zero and negative values; the duration
  // is a divisor below.
  if (!(duration > 0.0f)) return false;
  cl_Vector3 position;
  if (!GetPosOfNode(object, position)) return false;
  cl_Vector3 destination(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  if (!absolute) destination += position;
  // The speed is the distance over the duration: from the origin to (30, 40, 0) is 50 units, which
  // in 5 time units gives a speed of 10. The duration uses the same unit as the physics step
  // length.
  return StartMotion(object, destination, (destination - position).Scalar() / duration);
}

bool cl_Animation::MoveTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target,
                          float duration) {
  if (!object || !target) {
    AnimationLog().LogError("%sMoveTo: Target or destination was not provided", kErr);
    return false;
  }
  if (!(duration > 0.0f)) return false;
  // The target's position is read once, at the start. If the target moves later, the object still
  // goes to the old place.
  cl_Vector3 position, destination;
  if (!GetPosOfNode(object, position) || !GetPosOfNode(target, destination)) return false;
  return StartMotion(object, destination, (destination - position).Scalar() / duration);
}

bool cl_Animation::IsMoving(kernel::cl_CoreNode* object) {
  if (!object) {
    AnimationLog().LogError("%sIsMoving: No object was provided for the function", kErr);
    return false;
  }
  cl_Vector3 destination;
  // AdvanceMotions removes the destination on arrival, so the presence of the property is the
  // whole test; turning alone does not count as moving.
  return GetVector(*object, ms_pDestination, destination);
}

bool cl_Animation::Rotate(kernel::cl_CoreNode* object, float ax, float ay, float az, float speed,
                          bool worldAxes) {
  if (!object) {
    AnimationLog().LogError("%sRotate: No object was provided for the function", kErr);
    return false;
  }
  cl_Vector3 rotation, axis(ax, ay, az);
  if (!GetRotOfNode(object, rotation)) return false;
  axis.Normalize();
  // The axis is given in the object's own frame unless worldAxes is set, so it is turned by the
  // current rotation before it is stored.
  if (!worldAxes) axis.Rotate(rotation);
  drawcore::cl_VectorProperty::SetValueVector(*object, "RotationAxis", axis);
  object->SetValueFloat("RotationSpeed", speed);
  return AddMoving(object);
}

bool cl_Animation::RotateToAngle(kernel::cl_CoreNode* object, int x, int y, int z, float duration,
                                 bool absolute) {
  if (!object) {
    AnimationLog().LogError("%sRotateToAngle: No object was provided for the function", kErr);
    return false;
  }
  if (!(duration > 0.0f)) return false;
  cl_Vector3 target(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  if (!absolute) {
    cl_Vector3 current;
    if (!GetRotOfNode(object, current)) return false;
    target += current;
  }
  // The remainder keeps the angle's sign: -30 stays -30, 370 becomes 10.
  target.Set(services::dm::Fmod(target.x, 360.0f), services::dm::Fmod(target.y, 360.0f),
             services::dm::Fmod(target.z, 360.0f));
  float const largest = std::max({std::fabs(target.x), std::fabs(target.y), std::fabs(target.z)});
  drawcore::cl_VectorProperty::SetValueVector(*object, "RotDestination", target);
  object->SetValueFloat("RotationSpeed", largest / duration);
  return AddMoving(object);
}

bool cl_Animation::RotateTo(kernel::cl_CoreNode* object, kernel::cl_CoreNode* target,
                            float duration) {
  if (!object || !target) {
    AnimationLog().LogError("%sRotateTo: Target or destination was not provided", kErr);
    return false;
  }
  return duration > 0.0f;
}

// ---- particles ----

bool cl_Animation::StartParticle(char const* effect, char const* fileName, cl_Position* position,
                                 float value) {
  drawcore::i_Scene3D* scene = GetAnimationScene();
  if (!effect || !fileName || !position || !scene) return false;
  // The particle is filed under the effect name, which StopParticle needs to find it again.
  // Nothing is recorded if the scene does not start it.
  cl_SmartPointer<drawcore::i_Particle3D> particle = scene->StartParticle(
      fileName, position->GetPosition(), value, kParticleDuration, kParticleCount, false);
  if (!particle) return false;
  m_Particles[effect] = particle.Get();
  return true;
}

bool cl_Animation::StopParticle(char const* effect) {
  if (!effect) return false;
  auto it = m_Particles.find(effect);
  if (it == m_Particles.end()) return false;
  // Taken out before the erase, because the iterator and its entry are gone afterwards. The
  // pointer may be null if the particle has ended by itself; the call still succeeds, as the name
  // was known.
  cl_SmartPointer<drawcore::i_Particle3D> const particle = it->second.Get();
  m_Particles.erase(it);
  if (drawcore::i_Scene3D* scene = m_wpScene.Get(); scene && particle)
    scene->StopParticle(particle);
  return true;
}

// ---- physics ----

void cl_Animation::Restore() {
  cl_AliasDataHolder* holder = m_wpDataHolder.Get();
  size_t i = 0;
  for (auto const& [alias, fileName] : m_AttachedModels) {
    // Counted before a failed model can skip the rest of the loop. The saved arrays follow the
    // map's order, so without this each later model would take its predecessor's transform.
    size_t const index = i++;
    cl_SmartPointer<drawcore::i_Object3D> object = RecreateObject(fileName.GetBuffer());
    if (!object) continue;
    // The old entry is removed first so that the alias leads to the rebuilt model from here on.
    holder->RemoveAlias(alias.GetBuffer());
    holder->AddAlias(alias.GetBuffer(), object, true);
    // The arrays may be empty, for older records or when an alias was named twice; the model then
    // keeps the values it was loaded with.
    if (index < m_SavedPositions.size()) object->SetPosition(m_SavedPositions[index]);
    if (index < m_SavedRotations.size()) object->SetRotation(m_SavedRotations[index]);
    if (index < m_SavedScales.size()) object->SetScale(m_SavedScales[index]);
  }
  m_SavedPositions.clear();
  m_SavedRotations.clear();
  m_SavedScales.clear();
  // Motions follow the models because the aliases must already lead to the rebuilt objects; set
  // earlier, the properties would land on the replaced ones.
  for (size_t j = 0; j < m_MovingObjects.size() && j < m_SavedDestinations.size(); ++j) {
    kernel::cl_CoreNode* object = AliasedNode(m_MovingObjects[j]);
    if (!object) continue;
    drawcore::cl_VectorProperty::SetValueVector(*object, ms_pDestination, m_SavedDestinations[j]);
    object->SetValueFloat(ms_pSpeed, j < m_SavedSpeeds.size() ? m_SavedSpeeds[j] : 0.0f);
  }
  m_SavedDestinations.clear();
  m_SavedSpeeds.clear();
  m_bRestorePending = false;
}

void cl_Animation::AdvanceMotions(float length) {
  for (kernel::cl_String const& alias : m_MovingObjects) {
    kernel::cl_CoreNode* object = AliasedNode(alias);
    cl_Vector3 destination, position;
    float speed = 0.0f;
    if (!object || !GetVector(*object, ms_pDestination, destination) ||
        !GetPosOfNode(object, position) || !object->GetValueFloat(ms_pSpeed, speed))
      continue;
    cl_Vector3 const difference = destination - position;
    cl_Vector3 step = difference;
    step.Normalize();
    step *= speed * length;
    // Arrival is tested by squared lengths, which needs no root. With 10 units to go and a step of
    // 4, the object moves 4, then 4, and with 2 left it is set exactly on the destination, so it
    // cannot overshoot.
    if (difference.ScalarSquared() <= step.ScalarSquared()) {
      SetPosOfNode(object, destination);
      // Removing both properties marks the motion as finished: IsMoving turns false and the pass
      // below drops the alias.
      object->RemoveProperty(ms_pDestination);
      object->RemoveProperty(ms_pSpeed);
    } else {
      SetPosOfNode(object, position + step);
    }
  }
  // A separate pass, since erasing inside the loop above would invalidate its iteration. It drops
  // aliases that no longer resolve as well as objects without a destination.
  std::erase_if(m_MovingObjects, [this](kernel::cl_String const& alias) {
    kernel::cl_CoreNode* object = AliasedNode(alias);
    cl_Vector3 destination;
    return !object || !GetVector(*object, ms_pDestination, destination);
  });
}

bool cl_Animation::ProcessPhysicsEvent(float, float length) {
  if (!m_wpDataHolder) return false;
  // The rebuild waits for the first event after loading and comes before the motions, so that
  // these already act on the rebuilt models.
  if (m_bRestorePending) Restore();
  AdvanceMotions(length);
  return true;
}

// ---- savegame ----

bool cl_Animation::CollectObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::CollectObjects(stream)) return false;
  // The holder is collected along with this object because Save writes a link to it, which loading
  // has to resolve.
  if (cl_AliasDataHolder* holder = m_wpDataHolder.Get()) holder->CollectObjects(stream);
  return true;
}

bool cl_Animation::Save(kernel::cl_SerializeStream& stream) {
  // The animation is rebuilt from its models and motions; the sim object's own fields are not
  // part of its record.
  if (!cl_CoreNode::Save(stream)) return false;
  kernel::i_DataStream* data = stream.GetStream();
  if (!data) return false;
  stream.WriteLinkID(m_wpDataHolder.Get());
  // From here the order is fixed, and Load reads it the same way: moving aliases, alias and file
  // pairs, transforms in the map's order, then motions in list order.
  stream._LocalMapSaveSize(static_cast<unsigned>(m_MovingObjects.size()));
  for (kernel::cl_String const& alias : m_MovingObjects) stream << alias;
  stream._LocalMapSaveSize(static_cast<unsigned>(m_AttachedModels.size()));
  for (auto const& [alias, fileName] : m_AttachedModels) stream << alias << fileName;
  // The record follows the version the stream gives the class, as loading reads it.
  unsigned const version = stream.GetClassVersion(m_cs);
  if (version < 1) return true;
  for (auto const& [alias, fileName] : m_AttachedModels) {
    kernel::cl_CoreNode* object = AliasedNode(alias);
    cl_Vector3 position, rotation;
    float scale = 1.0f;
    // An alias that has gone still takes its place, so that loading stays in step.
    if (object && GetPosOfNode(object, position) && GetRotOfNode(object, rotation))
      scale = GetScaleOfNode(object);
    position.Save(*data);
    rotation.Save(*data);
    if (version >= 2) stream << scale;
  }
  for (kernel::cl_String const& alias : m_MovingObjects) {
    kernel::cl_CoreNode* object = AliasedNode(alias);
    cl_Vector3 destination;
    float speed = 0.0f;
    if (object) {
      GetVector(*object, ms_pDestination, destination);
      object->GetValueFloat(ms_pSpeed, speed);
    }
    destination.Save(*data);
    stream << speed;
  }
  return true;
}

bool cl_Animation::Load(kernel::cl_SerializeStream& stream) {
  // Everything from an earlier state is dropped before the first read that can fail, so old
  // entries cannot mix with the new record.
  m_MovingObjects.clear();
  m_AttachedModels.clear();
  m_SavedPositions.clear();
  m_SavedRotations.clear();
  m_SavedScales.clear();
  m_SavedDestinations.clear();
  m_SavedSpeeds.clear();
  if (!cl_CoreNode::Load(stream)) return false;
  kernel::i_DataStream* data = stream.GetStream();
  if (!data) return false;
  unsigned const version = stream.GetClassVersion(m_cs);
  // Takes the holder's link from the place where Save wrote it. The pointer itself is set in
  // LinkObjects.
  stream.ReadLinkID();
  // Counts are checked against the bytes left: every entry takes some.
  unsigned const moving = stream._LocalMapLoadSize();
  // A damaged count is refused before the loop starts: 5000 entries with 300 bytes left cannot be
  // right.
  if (moving > static_cast<unsigned>(stream.BytesLeft())) return false;
  for (unsigned i = 0; i < moving; ++i) {
    kernel::cl_String alias;
    stream >> alias;
    m_MovingObjects.push_back(alias);
  }
  unsigned const attached = stream._LocalMapLoadSize();
  if (attached > static_cast<unsigned>(stream.BytesLeft())) return false;
  // Keeps the aliases as read, duplicates included, so that its size can be compared with the
  // map's further down.
  std::vector<kernel::cl_String> order;
  for (unsigned i = 0; i < attached; ++i) {
    kernel::cl_String alias, fileName;
    stream >> alias >> fileName;
    m_AttachedModels[alias] = fileName;
    order.push_back(alias);
  }
  // Version 0 kept neither transforms nor motions; version 1 no scales.
  if (version >= 1) {
    // Runs over the count in the record and not over the map's size, because repeated aliases
    // shrink the map while their transforms still stand in the stream.
    for (unsigned i = 0; i < attached; ++i) {
      cl_Vector3 position, rotation;
      float scale = 1.0f;
      if (!position.Load(*data) || !rotation.Load(*data)) return false;
      if (version >= 2) stream >> scale;
      m_SavedPositions.push_back(position);
      m_SavedRotations.push_back(rotation);
      // For version 1 the array stays empty instead of being filled with 1, so Restore leaves the
      // scale of the loaded model alone.
      if (version >= 2) m_SavedScales.push_back(scale);
    }
    for (unsigned i = 0; i < moving; ++i) {
      cl_Vector3 destination;
      float speed = 0.0f;
      if (!destination.Load(*data)) return false;
      stream >> speed;
      m_SavedDestinations.push_back(destination);
      m_SavedSpeeds.push_back(speed);
    }
  }
  // A record that names an alias twice keeps one model: its transforms follow the map's order.
  if (m_AttachedModels.size() != order.size()) {
    // The aliases a, b, a give three transforms but two models, so an index no longer matches its
    // model. Motions are kept, as they are indexed by the list of moving aliases, which keeps
    // duplicates.
    m_SavedPositions.clear();
    m_SavedRotations.clear();
    m_SavedScales.clear();
  }
  return true;
}

bool cl_Animation::LinkObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::LinkObjects(stream)) return false;
  // Resolves the single link read in Load; the calls must match in number and order. If the link
  // does not lead to an alias holder the pointer is null, and ProcessPhysicsEvent then does
  // nothing.
  m_wpDataHolder = yarvo::DynamicCast<cl_AliasDataHolder>(stream.LinkSerializeable());
  return true;
}

bool cl_Animation::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  if (!cl_CoreNode::PostLoadObjects(stream)) return false;
  for (auto const& [alias, fileName] : m_AttachedModels) {
    cl_AliasDataHolder* holder = m_wpDataHolder.Get();
    // A missing alias is logged but does not stop loading: Restore rebuilds the model from its
    // file name and registers the alias again.
    if (!holder || !holder->GetAlias(alias.GetBuffer()))
      AnimationLog().LogError(
          "%sAttached object %s does not exist in the measure anymore after loading", kErr,
          alias.GetBuffer());
  }
  // The models are not rebuilt here; the flag hands that over to the next physics event that finds
  // a holder.
  m_bRestorePending = true;
  return true;
}

}  // namespace yarvo::playcore
