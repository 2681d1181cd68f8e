// A placed model or node of a scene. Game objects hold their models as i_Object3D and mark
// them with the property "GameObj" (the game object's ID), read back when picking; "Hidden",
// "Alpha", "ZTest", "NoPick", "Diffuse", "Ambient" and "Emissive" steer the drawing.
// Rotation angles are degrees in the system's one convention (services/Maths.h).
#pragma once

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "drawcore/RenderForward.h"
#include "services/Maths.h"

namespace yarvo::drawcore {

class i_Object3D : public kernel::cl_CoreNode {
  YARVO_DECLARE_INTERFACE()

 public:
  using cl_Vector3 = services::cl_Vector3;
  using cl_Matrix3x4 = services::cl_Matrix3x4;

  i_Object3D() = default;
  i_Object3D(i_Object3D const&) = default;
  i_Object3D& operator=(i_Object3D const&) = default;
  ~i_Object3D() override = default;

  // Every object names its node itself.
  void SetName(char const* name) override = 0;

  // 1. The scene the object (in practice a camera) belongs to or shows.
  virtual void SetScene(i_Scene3D* scene) = 0;
  // 2.
  virtual i_Scene3D* GetScene() = 0;
  // 3. The object's implementation of another interface: i_AnimatedObject3D (parameter null),
  // i_MaterialTranslator (parameter: the i_MaterialTranslatorCB, applied during the call).
  virtual cl_SmartPointer<cl_RootRef> GetInterface(st_ObjectCreateStruct const* cls,
                                                   void* parameter) = 0;
  // 4., 5. Position relative to the parent.
  virtual void GetPosition(cl_Vector3& position) = 0;
  virtual void SetPosition(cl_Vector3 const& position) = 0;
  // 6., 7. Position and rotation in the world, through all parents.
  virtual void GetWorldPosition(cl_Vector3& position) = 0;
  virtual void GetWorldRotationMatrix(cl_Matrix3x4& rotation) = 0;
  // 8., 9.
  virtual void GetVelocity(cl_Vector3& velocity) = 0;
  virtual void SetVelocity(cl_Vector3 const& velocity) = 0;
  // 10., 11. Moves or turns to the target within `time` seconds of Update.
  virtual void MoveTo(cl_Vector3 const& position, float time) = 0;
  virtual void TurnTo(cl_Vector3 const& angles, float time) = 0;
  // 12. The three angles, as SetRotation takes them.
  virtual void GetRotation(cl_Vector3& angles) = 0;
  // 13.
  virtual void GetRotationMatrix(cl_Matrix3x4& rotation) = 0;
  // 14. Advances timed moves and turns of the object and its children.
  virtual void Update(float time, float elapsed) = 0;
  // 15. Roll by angles.z, pitch by angles.x, heading by angles.y.
  virtual void SetRotation(cl_Vector3 const& angles) = 0;
  // 16.
  virtual void SetRotationMatrix(cl_Matrix3x4 const& rotation) = 0;
  // 17., 18. Uniform scale.
  virtual void SetScale(float scale) = 0;
  virtual float GetScale() = 0;
  // 19. to 21. The object tree.
  virtual i_Object3D* GetParentObject() = 0;
  virtual int GetChildObjectCount() = 0;
  virtual i_Object3D* GetChildObject(int index) = 0;
  // 22. Leaves its parent object; false when it has none.
  virtual bool Detach() = 0;
  // 23. A copy of the object and its children.
  virtual i_Object3D* Clone() = 0;
  using kernel::cl_CoreNode::Clone;
  // 24. Attaches the object to a parent model, at the named bone when one is given.
  virtual bool AttachTo(i_Object3D* parent, int reserved, char const* boneName) = 0;
  // 25. A bone or other node of the model by name.
  virtual i_Object3D* FindBone(char const* name) = 0;
  // 26.
  virtual void Reserved26() = 0;
  // 27. Called right after creation: 1 switches the object on, 2 draws it as the sky box, 0
  // switches it off.
  virtual void SetActive(int mode) = 0;
  // 28.
  virtual bool IsActive() = 0;
  // 29. Called right after creation, before the object is positioned.
  virtual void Prepare() = 0;
  // 30. The model file the object was made from, "" for other objects.
  virtual char const* GetModelName() = 0;
  // 31., 32. Corners of the bounding box in the object's own coordinates, scaled.
  virtual void GetBoundMin(cl_Vector3& min, bool flag) = 0;
  virtual void GetBoundMax(cl_Vector3& max, bool flag) = 0;
  // 33. Both corners at once.
  virtual void GetBoundingBox(cl_Vector3& min, cl_Vector3& max) = 0;
  // 34. The position to show for the current render frame.
  virtual void SetRenderPosition(cl_Vector3 const& position, float time) = 0;
  // 35.
  virtual void Reserved35() = 0;
  // 36. The rotation to show for the current render frame.
  virtual void SetRenderRotation(cl_Vector3 const& angles, float time) = 0;
  // 37.
  virtual void Reserved37() = 0;
  // 38. A named part of the model, searched through all its children.
  virtual i_Object3D* FindChild(char const* name) = 0;
  // 39. A material of the model by name, the first for null.
  virtual i_Material3D* GetMaterial(char const* name) = 0;
  // 40., 41.
  virtual void Reserved40() = 0;
  virtual void Reserved41() = 0;
};

}  // namespace yarvo::drawcore
