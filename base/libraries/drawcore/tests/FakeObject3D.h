// A renderer object reduced to what a 3D sound asks of it (a position and a velocity), for the
// sound tests and benchmarks.
#pragma once

#include "drawcore/Object3D.h"

namespace drawtest {

using yarvo::drawcore::i_Object3D;
using yarvo::services::cl_Vector3;

// Both setters store into the public fields and the getters copy them out, so a test may move the
// object through the interface or by assigning the fields directly. Nothing links the two: Update
// is empty, so a velocity of (10, 0, 0) leaves m_Position unchanged however often it is called.
class cl_FakeObject : public i_Object3D {
 public:
  cl_Vector3 m_Position;
  cl_Vector3 m_Velocity;

  // The qualified name calls the base version directly; an unqualified SetName here would call
  // this override again without end.
  void SetName(char const* name) override { yarvo::kernel::cl_CoreNode::SetName(name); }
  void SetScene(yarvo::drawcore::i_Scene3D*) override {}
  yarvo::drawcore::i_Scene3D* GetScene() override { return nullptr; }
  yarvo::cl_SmartPointer<yarvo::cl_RootRef> GetInterface(yarvo::st_ObjectCreateStruct const*,
                                                         void*) override {
    return {};
  }
  void GetPosition(cl_Vector3& p) override { p = m_Position; }
  void SetPosition(cl_Vector3 const& p) override { m_Position = p; }
  // GetParentObject returns null, so world and local position are the same value.
  void GetWorldPosition(cl_Vector3& p) override { p = m_Position; }
  // Leaves the matrix untouched, as do the other empty getters for rotation and bounds; a caller
  // must fill its variable beforehand or it reads whatever was there.
  void GetWorldRotationMatrix(cl_Matrix3x4&) override {}
  void GetVelocity(cl_Vector3& v) override { v = m_Velocity; }
  void SetVelocity(cl_Vector3 const& v) override { m_Velocity = v; }
  void MoveTo(cl_Vector3 const&, float) override {}
  void TurnTo(cl_Vector3 const&, float) override {}
  void GetRotation(cl_Vector3&) override {}
  void GetRotationMatrix(cl_Matrix3x4&) override {}
  void Update(float, float) override {}
  void SetRotation(cl_Vector3 const&) override {}
  void SetRotationMatrix(cl_Matrix3x4 const&) override {}
  void SetScale(float) override {}
  float GetScale() override { return 1.0f; }
  i_Object3D* GetParentObject() override { return nullptr; }
  int GetChildObjectCount() override { return 0; }
  i_Object3D* GetChildObject(int) override { return nullptr; }
  bool Detach() override { return false; }
  // No copy is made, so a caller must check for null before using the result.
  i_Object3D* Clone() override { return nullptr; }
  bool AttachTo(i_Object3D*, int, char const*) override { return false; }
  i_Object3D* FindBone(char const*) override { return nullptr; }
  void Reserved26() override {}
  void SetActive(int) override {}
  // Stays true even after SetActive(0), which stores nothing.
  bool IsActive() override { return true; }
  void Prepare() override {}
  char const* GetModelName() override { return ""; }
  void GetBoundMin(cl_Vector3&, bool) override {}
  void GetBoundMax(cl_Vector3&, bool) override {}
  void GetBoundingBox(cl_Vector3&, cl_Vector3&) override {}
  void SetRenderPosition(cl_Vector3 const&, float) override {}
  void Reserved35() override {}
  void SetRenderRotation(cl_Vector3 const&, float) override {}
  void Reserved37() override {}
  i_Object3D* FindChild(char const*) override { return nullptr; }
  yarvo::drawcore::i_Material3D* GetMaterial(char const*) override { return nullptr; }
  void Reserved40() override {}
  void Reserved41() override {}
};

}  // namespace drawtest
