/*
 * Implements a drivable world object with one seat, whose operator is the first sim linked under
 * its "Sims" node. Entering and leaving set the rider's vehicle, stop movement and place the
 * rider; the driver also decides whether the vehicle may move, and dies with it. The visible model
 * is built on first request from the model name and coloured for the owning dynasty, and the
 * impact effects follow the vehicle's position. After a load, PostLoadObjects must run to restore
 * the driver's side of the seat and the effect manager.
 */
#include "orvelgameobjects/Vehicle.h"

#include <array>

#include "../World/RecordBounds.h"
#include "drawcore/AnimatedObject3D.h"
#include "drawcore/Material3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "drawcore/World3D.h"
#include "kernel/CoreNode.h"
#include "kernel/PropertyHolder.h"
#include "orvelgameobjects/BuildingBasics.h"
#include "orvelgameobjects/CharacterModel.h"
#include "orvelgameobjects/DynastyBasics.h"
#include "orvelgameobjects/ImpactEffectMgr.h"
#include "orvelgameobjects/MovementCtrl.h"
#include "orvelgameobjects/ObjectStates.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/SimBasics.h"
#include "services/Log.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_Vehicle, cl_MovingSimObject, 0)

namespace {

constexpr char kVehicleColorShading[] = "CART_COLORIZE";
// The HUD shows every animated vehicle with the carts' own animation set.
constexpr char kVehicleHudAnimCache[] = "CartAnimation";

services::cl_LogSystem& VehicleLog() { return *services::cl_LogSystem::GetInstance(); }

// The part takes the colour shading and the colour on each of its materials' first one.
void Colorize(drawcore::i_Object3D* model, char const* part, std::array<float, 4> const& colour) {
  // A missing model, part or material ends the call quietly, so a vehicle without the named part
  // just keeps its own colours.
  drawcore::i_Object3D* found = model ? model->FindChild(part) : nullptr;
  drawcore::i_Material3D* material = found ? found->GetMaterial(nullptr) : nullptr;
  if (!material) return;
  material->SetTechnique(kVehicleColorShading);
  material->SetDiffuseColor(services::cl_RGBA(colour[0], colour[1], colour[2], colour[3]));
}

}  // namespace

cl_Vehicle::cl_Vehicle() = default;

cl_Vehicle::~cl_Vehicle() {
  // The flag keeps a vehicle that was never initialised, or was already cleaned up, from going
  // through CleanUp here.
  if (m_bVehicleInit) cl_Vehicle::CleanUp();
}

// ---- life in the world ----

bool cl_Vehicle::Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) {
  // A second Init is refused before the base class is touched, and so is one on a vehicle loaded
  // as initialised, because Load restores the flag.
  if (m_bVehicleInit || !cl_MovingSimObject::Init(world, properties)) return false;
  m_spImpactEffectMgr = new cl_ImpactEffectMgr();
  // The sizes a loaded vehicle's effects get: a world saved now loads into the same record.
  m_spImpactEffectMgr->SetModelStats(kEffectHeight, kEffectScale);
  m_bVehicleInit = true;
  return true;
}

bool cl_Vehicle::CleanUp() {
  if (!m_bVehicleInit) return false;
  cl_MovingSimObject::CleanUp();
  RemoveOperator();
  m_bVehicleInit = false;
  return true;
}

void cl_Vehicle::RemoveOperator() {
  // The smart pointer holds the driver across both calls, as dying may drop the links that lead to
  // it.
  cl_SmartPointer<cl_MovingSimObject> driver = SimMover(GetOperator());
  if (!driver) return;
  driver->InternalDie();
  driver->InternalRemove();
}

bool cl_Vehicle::InternalDie() {
  // The driver is taken down first, before the vehicle gives up its home and dynasty.
  RemoveOperator();
  if (m_spMoveCtrl) {
    m_spMoveCtrl->Stop(false);
    m_spMoveCtrl->SetSimHealth(EN_SIMHEALTH_DEAD);
  }
  SetHome(nullptr);
  SetDynasty(nullptr);
  cl_MovingSimObject::InternalDie();
  return true;
}

void cl_Vehicle::InternalRemove() {
  SetHome(nullptr);
  cl_MovingSimObject::InternalRemove();
}

bool cl_Vehicle::PostLoadObjects(kernel::cl_SerializeStream& stream) {
  bool const result = cl_MovingSimObject::PostLoadObjects(stream);
  // The operator's link under "Sims" survives the load; its side of the seat is set again.
  if (cl_MovingSimObject* driver = SimMover(GetOperator());
      driver && driver->GetAssignedArea() != this) {
    // The node can be used unchecked: GetOperator found the driver through it. The old link goes
    // before the area is set anew, so that the driver is not left linked twice.
    FindChild("Sims")->RemoveLink(*driver);
    driver->SetAssignedArea(this);
  }
  // Init makes the manager only for a new vehicle, so a loaded one may arrive here without it.
  if (!m_spImpactEffectMgr) m_spImpactEffectMgr = new cl_ImpactEffectMgr();
  m_spImpactEffectMgr->SetModelStats(kEffectHeight, kEffectScale);
  return result;
}

// ---- operator ----

cl_Sim* cl_Vehicle::GetOperator() {
  // Asking makes no node: a check must not change what the vehicle saves.
  kernel::cl_CoreNode* sims = FindChild("Sims");
  // Only the first link counts as the operator; a missing or empty node gives null.
  return sims && sims->GetLinkCnt() > 0 ? AsSim(static_cast<cl_Root*>(sims->GetLinkAt(0)))
                                        : nullptr;
}

bool cl_Vehicle::IsAllowedToMove() { return GetOperator() != nullptr; }

playcore::cl_SimObject* cl_Vehicle::EnterAssignedArea(playcore::cl_SimObject* object) {
  if (!object) return nullptr;
  // One seat: while it is taken nobody else gets in.
  if (GetOperator()) return nullptr;
  // The base class must accept the object before any rider state changes, so a refusal leaves the
  // rider as it was.
  if (!cl_MovingSimObject::EnterAssignedArea(object)) return nullptr;
  if (auto* rider = yarvo::DynamicCast<cl_MovingSimObject>(static_cast<cl_Root*>(object))) {
    // Set before InitRenderData, so that the rider's render data is rebuilt when it already knows
    // its vehicle.
    rider->SetVehicle(this);
    if (cl_MovementCtrl* controller = rider->GetMoveCtrl()) {
      rider->InitRenderData();
      controller->SetActivity(EN_SIMACTIVITY_NONE);
      controller->Stop(false);
    }
  }
  UpdateDynastyColor();
  return this;
}

bool cl_Vehicle::LeaveAssignedArea(playcore::cl_SimObject* object) {
  if (!object || !cl_MovingSimObject::LeaveAssignedArea(object)) return false;
  auto* rider = yarvo::DynamicCast<cl_MovingSimObject>(static_cast<cl_Root*>(object));
  if (rider) {
    rider->SetVehicle(nullptr);
    // Asked after the base class has let the rider go, so an empty seat shows here and a vehicle
    // without a driver is halted.
    if (!GetOperator() && m_spMoveCtrl) m_spMoveCtrl->Stop(false);
    if (cl_CharacterModel* model = rider->GetCharModel()) model->SetParentObject3D(nullptr);
    if (cl_MovementCtrl* controller = rider->GetMoveCtrl())
      controller->SetActivity(EN_SIMACTIVITY_NONE);
  }
  // A rider's position is its place relative to the vehicle: turned by the heading, on the
  // ground beside it.
  float const heading = GetRotation().y;
  services::cl_Vector3 offset = object->GetPosition();
  offset.RotateY(heading);
  offset.y = 0.0f;
  // With heading 0, a vehicle at (500, 20, 300) and a rider at (0, 80, -100) give (500, 20, 200):
  // the rider's own height is dropped and the vehicle's is taken.
  object->SetPosition(GetPosition() + offset);
  object->SetRotation(services::cl_Vector3(0.0f, heading, 0.0f));
  return true;
}

bool cl_Vehicle::CanBeControlled(cl_Dynasty const* dynasty) {
  // Total control overrides every later test, even those for ownership and a missing driver.
  if (cl_OrvelWorld::s_bPlayerHasTotalControl) return true;
  if (GetState(STATE_BUILDING)) return false;
  if (dynasty != GetDynasty()) return false;
  return GetOperator() != nullptr;
}

cl_OrvelObject* cl_Vehicle::WhoMustPayForMe() { return BuildingObject(GetHome()); }

drawcore::i_AnimatedObject3D* cl_Vehicle::GetAnimatedObject3D() { return m_spAnimated; }

drawcore::i_Object3D* cl_Vehicle::GetAttachModel() { return GetModel(); }

// ---- models ----

drawcore::i_Object3D* cl_Vehicle::MakeModelObject(kernel::cl_String const& fileName, bool hud) {
  // An unanimated vehicle passes no animation cache. An animated one in the world uses the cache
  // named after its model, so m_ModelName must be set before the model is made.
  char const* const cache = !m_bAnimated ? nullptr
                            : hud        ? kVehicleHudAnimCache
                                         : m_ModelName.GetBuffer();
  return MakeTaggedModel(fileName.GetBuffer(), cache);
}

drawcore::i_Object3D* cl_Vehicle::GetModel() {
  if (m_spModel) return m_spModel;
  if (!m_pWorld || !m_pWorld->GetWorld3D()) return nullptr;
  drawcore::i_Object3D* object = MakeModelObject(m_ModelName + ".nif", false);
  if (!object) return nullptr;
  // Stored before the colouring, because UpdateDynastyColor does nothing without m_spModel and
  // reaches GetModel again through GetAttachModel; that inner call now returns the stored model at
  // once.
  m_spModel = object;
  UpdateDynastyColor();
  object->SetPosition(GetPosition());
  object->SetRotation(GetRotation());
  if (m_bAnimated) {
    cl_SmartPointer<cl_RootRef> found =
        object->GetInterface(&drawcore::i_AnimatedObject3D::m_cs, nullptr);
    m_spAnimated = yarvo::DynamicCast<drawcore::i_AnimatedObject3D>(found.Get());
  }
  if (m_spImpactEffectMgr) {
    // The effects may have been made before there was a model, so they are shown here if they are
    // not yet, and placed with a time of zero.
    if (!m_spImpactEffectMgr->IsShown()) m_spImpactEffectMgr->Show();
    m_spImpactEffectMgr->UpdateObjects(
        cl_OrvelWorld::GetScene3D(this),
        GetPosition() + services::cl_Vector3(0.0f, kEffectHeight, 0.0f), 0.0f);
  }
  SetValueInt("Object3D", object->GetUniqueID());
  return object;
}

drawcore::i_Object3D* cl_Vehicle::GetHUDModel(bool /*flag*/) {
  // Nobody holds the new object yet: the caller takes it.
  drawcore::i_Object3D* object = MakeModelObject(m_ModelName + ".nif", true);
  if (!object) return nullptr;
  object->SetPosition(services::cl_Vector3());
  object->SetRotation(services::cl_Vector3());
  return object;
}

void cl_Vehicle::UpdateDynastyColor() {
  cl_Dynasty* dynasty = GetDynasty();
  // Without an owner, a built model or a named part there is nothing to colour. GetModel calls
  // this again when the model is built, so an earlier call loses nothing.
  if (!dynasty || !m_spModel || m_ColorPart.IsEmpty()) return;
  std::array<float, 4> const& colour = DynastyColor(*dynasty);
  Colorize(m_spModel, m_ColorPart.GetBuffer(), colour);
  drawcore::i_Object3D* attached = GetAttachModel();
  // The attach model may be the same object as the main one; the comparison avoids colouring it
  // twice.
  if (attached && attached != m_spModel.Get()) Colorize(attached, m_ColorPart.GetBuffer(), colour);
}

bool cl_Vehicle::ChangeModel(kernel::cl_String const& name) {
  if (name.IsEmpty()) return false;
  m_ModelName = name;
  // With no model built yet the new name is still kept, and the next GetModel uses it; false here
  // means only that no visible model was exchanged.
  if (!m_spModel) return false;
  cl_SmartPointer<cl_MovingSimObject> driver = SimMover(GetOperator());
  // The driver gets out while the old model still exists, since leaving detaches the character
  // model from its parent object.
  if (driver) LeaveAssignedArea(driver);
  if (drawcore::i_Scene3D* scene = cl_OrvelWorld::GetScene3D(this)) scene->RemoveObject(m_spModel);
  // Both pointers are cleared, as GetModel would otherwise hand back the old model and the
  // animation interface would belong to an object no longer in the scene.
  m_spModel = nullptr;
  m_spAnimated = nullptr;
  InitRenderData();
  // The driver still names the vehicle as its area: only the vehicle's side is taken again.
  if (driver) EnterAssignedArea(driver);
  return true;
}

bool cl_Vehicle::SetupRenderData(float time, float length) {
  if (m_spImpactEffectMgr) {
    m_spImpactEffectMgr->UpdateObjects(
        cl_OrvelWorld::GetScene3D(this),
        GetPosition() + services::cl_Vector3(0.0f, kEffectHeight, 0.0f), time);
  }
  return cl_MovingSimObject::SetupRenderData(time, length);
}

// ---- savegame ----

bool cl_Vehicle::Save(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::Save(stream)) return false;
  // The order of these fields is the record's format: Load must read them in the same order and
  // with the same types.
  stream << m_bVehicleInit << m_ModelName << m_ColorPart << m_bAnimated << m_iReserved;
  stream << m_AttachPosition.x << m_AttachPosition.y << m_AttachPosition.z;
  return true;
}

bool cl_Vehicle::Load(kernel::cl_SerializeStream& stream) {
  if (!cl_MovingSimObject::Load(stream)) return false;
  // The fields are read into locals and copied only after the last read succeeds, so a damaged
  // record leaves this class's own members unchanged. The base class has already loaded by then.
  bool initialised = false;
  kernel::cl_String modelName;
  kernel::cl_String colorPart;
  bool animated = false;
  int32_t reserved = -1;
  services::cl_Vector3 attach;
  if (!record::ReadBool(stream, initialised) ||
      !record::ReadText(stream, modelName, kMaxNameBytes) ||
      !record::ReadText(stream, colorPart, kMaxNameBytes) || !record::ReadBool(stream, animated) ||
      !record::ReadInt(stream, reserved) || !record::ReadFloat(stream, attach.x) ||
      !record::ReadFloat(stream, attach.y) || !record::ReadFloat(stream, attach.z)) {
    VehicleLog().LogError("#E cl_Vehicle::Load : damaged record");
    return false;
  }
  m_bVehicleInit = initialised;
  m_ModelName = modelName;
  m_ColorPart = colorPart;
  m_bAnimated = animated;
  m_iReserved = reserved;
  m_AttachPosition = attach;
  return true;
}

}  // namespace yarvo::orvelgameobjects
