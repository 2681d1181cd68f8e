// A vehicle: a moving object that a character drives. It owns its 3D model (made from a model
// name), carries one operator (the first link of its child node "Sims") whose model sits at the
// vehicle's attach point, colours a part of its model in the owning dynasty's colour and shows
// damage effects. Carts and, through them, ships derive from it.
#pragma once

#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "orvelgameobjects/MovingSimObject.h"
#include "services/Maths.h"

namespace yarvo::drawcore {
class i_AnimatedObject3D;
class i_Object3D;
}  // namespace yarvo::drawcore

namespace yarvo::orvelgameobjects {

class cl_Dynasty;
class cl_Sim;

class cl_Vehicle : public cl_MovingSimObject {
  YARVO_DECLARE_CLASS()

 public:
  // Damage effects float this high above the vehicle.
  static constexpr float kEffectHeight = 300.0f;
  static constexpr float kEffectScale = 1.5f;
  // The longest model or colour-part name a record may hold.
  static constexpr int kMaxNameBytes = 1024;

  cl_Vehicle();
  ~cl_Vehicle() override;
  char const* NameOfClass() const override { return "cl_Vehicle"; }
  char const* NameOfBaseClass() const override { return "cl_MovingSimObject"; }

  // ---- inherited operations ----
  bool Save(kernel::cl_SerializeStream& stream) override;
  // False for a damaged record, which then changes nothing of this class's members.
  bool Load(kernel::cl_SerializeStream& stream) override;
  // The operator is assigned to the vehicle again; the damage effects get their sizes.
  bool PostLoadObjects(kernel::cl_SerializeStream& stream) override;
  // False when already initialised; makes the damage-effect manager.
  bool Init(playcore::cl_SimWorld* world, kernel::cl_PropertyHolder const* properties) override;
  // The operator dies and goes with the vehicle; false when not initialised.
  bool CleanUp() override;
  bool SetupRenderData(float time, float length) override;
  // Takes one operator: null when there is one already or for a null object.
  playcore::cl_SimObject* EnterAssignedArea(playcore::cl_SimObject* object) override;
  // The rider stands beside the vehicle again: its offset turned by the heading.
  bool LeaveAssignedArea(playcore::cl_SimObject* object) override;
  void InternalRemove() override;
  bool CanBeControlled(cl_Dynasty const* dynasty) override;
  // Made on first request from the model name; null without a 3D world.
  drawcore::i_Object3D* GetModel() override;
  // A new, separate object for the HUD's view, which nobody holds yet: the caller takes it.
  drawcore::i_Object3D* GetHUDModel(bool flag) override;
  // The driver dies and goes too.
  bool InternalDie() override;
  cl_OrvelObject* WhoMustPayForMe() override;
  float GetArmorValue() override { return 5.0f; }
  drawcore::i_AnimatedObject3D* GetAnimatedObject3D() override;
  // Only with an operator.
  bool IsAllowedToMove() override;
  float GetAvoidanceRadius() override { return 100.0f; }

  // ---- own operations ----
  // The model the operator's model is attached to.
  virtual drawcore::i_Object3D* GetAttachModel();
  // The first link of the child node "Sims"; null without one.
  virtual cl_Sim* GetOperator();
  virtual float GetAvoidanceWeight(cl_MovingSimObject* /*other*/) { return 2.0f; }

  static float GetVehiclePrice() { return 1.0f; }
  // A new model name: the operator leaves, the model is made again and the operator enters.
  // False for an empty name, and (with the name kept) while no model was made yet.
  bool ChangeModel(kernel::cl_String const& name);
  // The colour part of the model (and of a separate attach model) takes the dynasty's colour.
  void UpdateDynastyColor();

  bool IsVehicleInitialized() const { return m_bVehicleInit; }
  kernel::cl_String const& GetModelName() const { return m_ModelName; }
  void SetModelName(kernel::cl_String const& name) { m_ModelName = name; }
  kernel::cl_String const& GetColorPart() const { return m_ColorPart; }
  void SetColorPart(kernel::cl_String const& part) { m_ColorPart = part; }
  bool IsAnimated() const { return m_bAnimated; }
  void SetAnimated(bool animated) { m_bAnimated = animated; }
  services::cl_Vector3 const& GetAttachedPosition() const { return m_AttachPosition; }
  services::cl_Vector3 const& GetAttachedRotation() const { return m_AttachRotation; }
  void SetAttachedPosition(services::cl_Vector3 const& position) { m_AttachPosition = position; }
  void SetAttachedRotation(services::cl_Vector3 const& rotation) { m_AttachRotation = rotation; }

 protected:
  // A new 3D object of the model file, which nobody holds yet; the HUD's animation cache for
  // `hud`. Null when the world or the renderer cannot make it.
  drawcore::i_Object3D* MakeModelObject(kernel::cl_String const& fileName, bool hud);
  // The operator dies and leaves the world.
  void RemoveOperator();

  bool m_bVehicleInit = false;
  kernel::cl_String m_ModelName;
  kernel::cl_String m_ColorPart;
  bool m_bAnimated = false;
  int32_t m_iReserved = -1;
  services::cl_Vector3 m_AttachPosition;
  services::cl_Vector3 m_AttachRotation;
  cl_SmartPointer<drawcore::i_AnimatedObject3D> m_spAnimated;
};

}  // namespace yarvo::orvelgameobjects
