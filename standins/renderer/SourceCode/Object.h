// Objects of a scene: transforms, the node tree of their model, materials and animations.
// Cameras share this state (tc_StandInObject), so both are i_Object3D as the callers expect.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Material.h"
#include "Model.h"
#include "renderer/RenderPlacement.h"
#include "drawcore/Camera3D.h"
#include "drawcore/Object3D.h"
#include "drawcore/Scene3D.h"
#include "services/Maths.h"

namespace yarvo::platform::renderer {

// The state and behaviour of every i_Object3D, shared by plain objects and cameras.
template <class Base>
class tc_StandInObject : public Base {
  template <class>
  friend class tc_StandInObject;

 public:
  tc_StandInObject() = default;
  ~tc_StandInObject() override;

  // The transform from the object's own coordinates to its parent's: v S R + T.
  services::cl_Matrix3x4 GetLocalMatrix() const;
  // Through every parent object; computed on demand.
  services::cl_Matrix3x4 ComputeWorldMatrix() const;
  // Fills the cached world matrices of this object and its children, top down.
  void UpdateWorldMatrices(services::cl_Matrix3x4 const& parentWorld);
  services::cl_Matrix3x4 const& GetCachedWorldMatrix() const { return m_World; }
  void SetModel(std::shared_ptr<st_ModelData const> model) { m_spModel = std::move(model); }
  std::shared_ptr<st_ModelData const> const& GetModel() const { return m_spModel; }
  bool IsPickable() const;
  bool HasBounds() const { return m_spModel && m_spModel->hasBounds; }
  // The node tree of a model, built from its descriptor.
  void BuildFromModel(std::shared_ptr<st_ModelData const> const& model);
  drawcore::i_Object3D* FindChildDepth(char const* name, char const* kind);

  void SetName(char const* name) override { kernel::cl_CoreNode::SetName(name); }
  void SetScene(drawcore::i_Scene3D* scene) override { m_pScene = scene; }
  drawcore::i_Scene3D* GetScene() override;
  cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                           void* parameter) override;
  void GetPosition(services::cl_Vector3& position) override { position = m_Position; }
  void SetPosition(services::cl_Vector3 const& position) override;
  void GetWorldPosition(services::cl_Vector3& position) override;
  void GetWorldRotationMatrix(services::cl_Matrix3x4& rotation) override;
  void GetVelocity(services::cl_Vector3& velocity) override { velocity = m_Velocity; }
  void SetVelocity(services::cl_Vector3 const& velocity) override { m_Velocity = velocity; }
  void MoveTo(services::cl_Vector3 const& position, float time) override;
  void TurnTo(services::cl_Vector3 const& angles, float time) override;
  void GetRotation(services::cl_Vector3& angles) override { angles = m_Angles; }
  void GetRotationMatrix(services::cl_Matrix3x4& rotation) override;
  void Update(float time, float elapsed) override;
  void SetRotation(services::cl_Vector3 const& angles) override;
  void SetRotationMatrix(services::cl_Matrix3x4 const& rotation) override;
  void SetScale(float scale) override;
  float GetScale() override { return m_Scale; }
  drawcore::i_Object3D* GetParentObject() override;
  int GetChildObjectCount() override;
  drawcore::i_Object3D* GetChildObject(int index) override;
  bool Detach() override;
  drawcore::i_Object3D* Clone() override;
  bool AttachTo(drawcore::i_Object3D* parent, int reserved, char const* boneName) override;
  drawcore::i_Object3D* FindBone(char const* name) override;
  void Reserved26() override {}
  void SetActive(int mode) override { m_ActiveMode = mode; }
  bool IsActive() override { return m_ActiveMode != 0; }
  void Prepare() override {}
  char const* GetModelName() override { return m_spModel ? m_spModel->fileName.c_str() : ""; }
  void GetBoundMin(services::cl_Vector3& min, bool flag) override;
  void GetBoundMax(services::cl_Vector3& max, bool flag) override;
  void GetBoundingBox(services::cl_Vector3& min, services::cl_Vector3& max) override;
  void SetRenderPosition(services::cl_Vector3 const& position, float time) override;
  void Reserved35() override {}
  void SetRenderRotation(services::cl_Vector3 const& angles, float time) override;
  void Reserved37() override {}
  drawcore::i_Object3D* FindChild(char const* name) override {
    return FindChildDepth(name, nullptr);
  }
  drawcore::i_Material3D* GetMaterial(char const* name) override;
  testing::st_RenderPlacement const& GetRenderPlacement() const { return m_RenderPlacement; }
  void Reserved40() override {}
  void Reserved41() override {}

 protected:
  // Copies the object's own state (not its children) into a fresh object.
  template <class Other>
  void CopyStateTo(tc_StandInObject<Other>& copy) const;

  drawcore::i_Scene3D* m_pScene = nullptr;  // the scene holds the object, not the other way round
  services::cl_Vector3 m_Position, m_Angles, m_Velocity;
  services::cl_Matrix3x4 m_Rotation;
  float m_Scale = 1.0f;
  int m_ActiveMode = 1;
  std::string m_Kind = "node";
  std::shared_ptr<st_ModelData const> m_spModel;
  std::vector<cl_SmartPointer<cl_StandInMaterial>> m_Materials;
  cl_SmartPointer<cl_StandInAnimation> m_spAnimation;
  services::cl_Matrix3x4 m_World;
  // Timed moves and turns of Update.
  services::cl_Vector3 m_MoveFrom, m_MoveTo, m_TurnFrom, m_TurnTo;
  float m_MoveLeft = 0.0f, m_MoveTime = 0.0f, m_TurnLeft = 0.0f, m_TurnTime = 0.0f;
  // Only the latest render position and rotation: objects are placed every frame for as long as
  // the game runs, so a record of each call would grow without end.
  testing::st_RenderPlacement m_RenderPlacement;
};

class cl_StandInObject : public tc_StandInObject<drawcore::i_Object3D> {
  YARVO_DECLARE_CLASS()
};

}  // namespace yarvo::platform::renderer
