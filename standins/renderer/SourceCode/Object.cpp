// Objects of a scene: local transform (position, rotation, uniform scale), the object tree, the
// world transform through every parent, bounds from the model data, materials, animation and
// timed moves.
#include "Object.h"

#include <cmath>
#include <cstring>

#include "Camera.h"
#include "Data.h"
#include "Effects.h"
#include "Scene.h"
#include "drawcore/RenderLog.h"
#include "kernel/Ascii.h"

namespace yarvo::platform::renderer {

using namespace drawcore;
using services::cl_Matrix3x4;
using services::cl_RGBA;
using services::cl_Vector3;

// Each object keeps a local rotation, scale and position, and its world placement is worked out by
// walking up or down the core node tree. The code is a template over the interface, so plain
// objects and cameras run the same bodies. BuildFromModel turns a shared descriptor into child
// nodes, materials and an animation, which lookups, bounds and picking then read. Timed moves,
// turns and animations progress only through Update, which works on the object first and then
// passes the call down to its children.
YARVO_IMPLEMENT_CLASS(cl_StandInObject, i_Object3D, 0)

namespace {

// Calls `f` for each child that is a stand-in object or camera.
template <class F>
void ForEachChild(kernel::cl_CoreNode& node, F&& f) {
  for (int i = 0; i < node.GetChildCnt(); ++i) {
    kernel::cl_CoreNode* child = node.GetChildAt(i);
    if (!child) continue;
    // Objects and cameras come from different instances of the template, so each needs its own
    // cast, and `f` must accept both, as a generic lambda does. Children of other classes are
    // skipped.
    if (auto* object = ::yarvo::DynamicCast<cl_StandInObject>(child)) {
      f(*object);
    } else if (auto* camera = ::yarvo::DynamicCast<cl_StandInCamera>(child)) {
      f(*camera);
    }
  }
}

// Euler angles (x pitch, y heading, z roll) of a rotation made by RotateZXY.
cl_Vector3 AnglesOf(cl_Matrix3x4 const& m) {
  // The matrix must carry no scale, since this one element is read as a sine: -0.5 gives a sine of
  // 0.5 and a pitch of 30. Rounding can push the value just past 1, where an arcsine is undefined,
  // hence the two limits.
  float sinePitch = -m.m[2][1];
  if (sinePitch > 1.0f) sinePitch = 1.0f;
  if (sinePitch < -1.0f) sinePitch = -1.0f;
  float pitch = services::dm::ASin(sinePitch) * services::kRadToDeg;
  float heading = services::dm::ATan2(m.m[2][0], m.m[2][2]) * services::kRadToDeg;
  float roll = services::dm::ATan2(m.m[0][1], m.m[1][1]) * services::kRadToDeg;
  // The arctangent gives -180 to 180; only the heading is brought to 0 to 360, so -90 becomes 270,
  // while pitch and roll keep their sign.
  if (heading < 0.0f) heading += 360.0f;
  return {pitch, heading, roll};
}

}  // namespace

template <class Base>
cl_Matrix3x4 tc_StandInObject<Base>::GetLocalMatrix() const {
  cl_Matrix3x4 local = m_Rotation;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) local.m[r][c] *= m_Scale;
  // Set after the scaling, so the position stays in the parent's units: an unrotated object of
  // scale 2 at x = 5 stays at 5, and its child at x = 1 lands at 1 * 2 + 5 = 7.
  local.SetTranslation(m_Position);
  return local;
}

template <class Base>
cl_Matrix3x4 tc_StandInObject<Base>::ComputeWorldMatrix() const {
  // Works from the local matrices and not from m_World, so the result is right even when something
  // moved after the last UpdateWorldMatrices.
  cl_Matrix3x4 world = GetLocalMatrix();
  for (kernel::cl_CoreNode* node = this->GetParent(); node; node = node->GetParent()) {
    if (auto* object = ::yarvo::DynamicCast<cl_StandInObject>(node)) {
      // Vectors are rows, so each parent multiplies on the right, the nearest first.
      world *= object->GetLocalMatrix();
    } else if (auto* camera = ::yarvo::DynamicCast<cl_StandInCamera>(node)) {
      world *= camera->GetLocalMatrix();
    } else {
      break;  // the object tree ends at the first node that is no object
    }
  }
  return world;
}

template <class Base>
void tc_StandInObject<Base>::UpdateWorldMatrices(cl_Matrix3x4 const& parentWorld) {
  // Must be filled before the children are visited, as they take it as their parent matrix. It
  // stays as it is until the next pass, whatever moves in between.
  m_World = GetLocalMatrix() * parentWorld;
  ForEachChild(*this, [&](auto& child) { child.UpdateWorldMatrices(m_World); });
}

template <class Base>
bool tc_StandInObject<Base>::IsPickable() const {
  // The order matters: HasBounds also proves that there is a model before its pickable flag is
  // read.
  if (m_ActiveMode == 0 || !HasBounds() || !m_spModel->pickable) return false;
  return this->GetValueInt("NoPick") == 0 && this->GetValueInt("Hidden") == 0;
}

template <class Base>
void tc_StandInObject<Base>::BuildFromModel(std::shared_ptr<st_ModelData const> const& model) {
  m_spModel = model;
  std::vector<cl_StandInObject*> nodes;
  for (st_NodeData const& data : model->nodes) {
    // Nodes get no model of their own. They therefore have no bounds, cannot be picked, and turn
    // to their parent in GetMaterial unless they have own materials.
    auto* node = new cl_StandInObject();
    node->SetName(data.name.c_str());
    node->m_Kind = data.kind;
    node->m_Position = data.translation;
    node->SetRotation(data.rotation);
    node->m_Scale = data.scale;
    // These parts give only material names, so technique and textures stay empty in the data
    // passed to InitFrom.
    for (std::string const& name : data.materials) {
      cl_SmartPointer<cl_StandInMaterial> material = new cl_StandInMaterial();
      st_MaterialData named;
      named.name = name;
      material->InitFrom(named);
      node->m_Materials.push_back(material);
    }
    // Only nodes already built can be parents. With two built so far, parent 1 is found, while -1
    // and 2 both put the node directly below this object.
    kernel::cl_CoreNode* parent = data.parent >= 0 && data.parent < static_cast<int>(nodes.size())
                                      ? static_cast<kernel::cl_CoreNode*>(nodes[data.parent])
                                      : static_cast<kernel::cl_CoreNode*>(this);
    parent->AddChild(*node);
    nodes.push_back(node);
  }
  for (st_MaterialData const& data : model->materials) {
    cl_SmartPointer<cl_StandInMaterial> material = new cl_StandInMaterial();
    material->InitFrom(data);
    m_Materials.push_back(material);
  }
  m_spAnimation = new cl_StandInAnimation();
  m_spAnimation->SetModel(model);
  m_spAnimation->SetOwner(this);
}

template <class Base>
tc_StandInObject<Base>::~tc_StandInObject() {
  // GetInterface hands out counted references to the animation, so it can outlive the object and
  // would keep a dangling owner.
  if (m_spAnimation) m_spAnimation->SetOwner(nullptr);
}

template <class Base>
i_Object3D* tc_StandInObject<Base>::FindChildDepth(char const* name, char const* kind) {
  if (!name) return nullptr;
  for (int i = 0; i < this->GetChildCnt(); ++i) {
    auto* child = ::yarvo::DynamicCast<i_Object3D>(this->GetChildAt(i));
    if (!child) continue;
    char const* childName = child->GetName();
    bool kindMatches = true;
    if (kind) {
      // Only plain objects have a kind to compare, so a camera never matches when a kind is asked
      // for.
      auto* object = ::yarvo::DynamicCast<cl_StandInObject>(child);
      kindMatches = object && object->m_Kind == kind;
    }
    if (childName && kindMatches && kernel::EqualsNoCase(childName, name)) return child;
  }
  // Direct children were all tried first, so they win over deeper nodes of the same name. From
  // here each branch is searched to its end before the next; what hangs below a camera is not
  // searched.
  for (int i = 0; i < this->GetChildCnt(); ++i) {
    if (auto* object = ::yarvo::DynamicCast<cl_StandInObject>(this->GetChildAt(i))) {
      if (i_Object3D* found = object->FindChildDepth(name, kind)) return found;
    }
  }
  return nullptr;
}

template <class Base>
i_Scene3D* tc_StandInObject<Base>::GetScene() {
  // Parts of a model belong to the scene of the model.
  if (m_pScene) return m_pScene;
  if (auto* parent = ::yarvo::DynamicCast<i_Object3D>(this->GetParent())) return parent->GetScene();
  return nullptr;
}

template <class Base>
cl_SmartPointer<cl_RootRef> tc_StandInObject<Base>::GetInterface(st_ObjectCreateStruct const* cls,
                                                                 void* parameter) {
  if (cls == &i_AnimatedObject3D::m_cs) {
    // An object without a model gets an animation on the first request and keeps it, so later
    // requests return the same one.
    if (!m_spAnimation) {
      m_spAnimation = new cl_StandInAnimation();
      m_spAnimation->SetOwner(this);
    }
    return cl_SmartPointer<cl_RootRef>(m_spAnimation.Get());
  }
  if (cls == &i_MaterialTranslator::m_cs) {
    // The cast checks nothing: the caller must pass a pointer that was an i_MaterialTranslatorCB
    // pointer before it became void.
    auto* callback = static_cast<i_MaterialTranslatorCB*>(parameter);
    if (!callback) {
      RenderLog(EN_RENDER_WARNING, "GetInterface: a material translator needs its callback");
      return nullptr;
    }
    // The callback has seen every material before this call returns.
    for (auto& material : m_Materials) {
      cl_SmartPointer<cl_StandInTranslatedMaterial> translated = new cl_StandInTranslatedMaterial();
      translated->SetMaterial(material);
      callback->Translate(translated);
    }
    return cl_SmartPointer<cl_RootRef>(new cl_StandInTranslator());
  }
  return nullptr;
}

template <class Base>
void tc_StandInObject<Base>::SetPosition(cl_Vector3 const& position) {
  m_Position = position;
  // Otherwise the next Update would put the object back on the path of an unfinished move.
  m_MoveLeft = 0.0f;
}

template <class Base>
void tc_StandInObject<Base>::GetWorldPosition(cl_Vector3& position) {
  position = ComputeWorldMatrix().GetTranslation();
}

template <class Base>
void tc_StandInObject<Base>::GetWorldRotationMatrix(cl_Matrix3x4& rotation) {
  rotation = ComputeWorldMatrix();
  rotation.SetTranslation({0, 0, 0});
}

template <class Base>
void tc_StandInObject<Base>::MoveTo(cl_Vector3 const& position, float time) {
  // Update divides by the full time, so a move without duration is made at once and never gets
  // there.
  if (time <= 0.0f) {
    SetPosition(position);
    return;
  }
  // Starts from where the object is now, so a move given halfway through another goes on without a
  // jump.
  m_MoveFrom = m_Position;
  m_MoveTo = position;
  m_MoveTime = m_MoveLeft = time;
}

template <class Base>
void tc_StandInObject<Base>::TurnTo(cl_Vector3 const& angles, float time) {
  if (time <= 0.0f) {
    SetRotation(angles);
    return;
  }
  // Angles are blended as plain numbers, so a heading going from 350 to 10 passes down through
  // 180.
  m_TurnFrom = m_Angles;
  m_TurnTo = angles;
  m_TurnTime = m_TurnLeft = time;
}

template <class Base>
void tc_StandInObject<Base>::GetRotationMatrix(cl_Matrix3x4& rotation) {
  rotation = m_Rotation;
}

template <class Base>
void tc_StandInObject<Base>::Update(float time, float elapsed) {
  if (m_MoveLeft > 0.0f) {
    // The rest of the time is held at 0, so a late frame ends on the target and not beyond it.
    // With a move of 2 seconds and a step of 0.5, 1.5 seconds are left and f is 1 - 1.5 / 2 =
    // 0.25.
    m_MoveLeft = elapsed >= m_MoveLeft ? 0.0f : m_MoveLeft - elapsed;
    float f = 1.0f - m_MoveLeft / m_MoveTime;
    m_Position = m_MoveFrom + (m_MoveTo - m_MoveFrom) * f;
  }
  if (m_TurnLeft > 0.0f) {
    m_TurnLeft = elapsed >= m_TurnLeft ? 0.0f : m_TurnLeft - elapsed;
    float f = 1.0f - m_TurnLeft / m_TurnTime;
    cl_Vector3 angles = m_TurnFrom + (m_TurnTo - m_TurnFrom) * f;
    // Angles and matrix are written here directly, because SetRotation would clear m_TurnLeft and
    // end the turn after one step.
    m_Angles = angles;
    m_Rotation.RotateZXY(angles.x, angles.y, angles.z);
  }
  if (m_spAnimation) m_spAnimation->Advance(elapsed);
  ForEachChild(*this, [&](auto& child) { child.Update(time, elapsed); });
}

template <class Base>
void tc_StandInObject<Base>::SetRotation(cl_Vector3 const& angles) {
  m_Angles = angles;
  m_Rotation.RotateZXY(angles.x, angles.y, angles.z);
  m_TurnLeft = 0.0f;
}

template <class Base>
void tc_StandInObject<Base>::SetRotationMatrix(cl_Matrix3x4 const& rotation) {
  m_Rotation = rotation;
  m_Rotation.SetTranslation({0, 0, 0});
  // Recovered from the matrix so that GetRotation, and a TurnTo that starts from these angles,
  // agree with the new rotation.
  m_Angles = AnglesOf(m_Rotation);
  m_TurnLeft = 0.0f;
}

template <class Base>
void tc_StandInObject<Base>::SetScale(float scale) {
  // The negated comparison also refuses NaN, for which every comparison is false; infinity passes
  // it and is caught by the second test.
  if (!(scale > 0.0f) || !std::isfinite(scale)) {
    RenderLog(EN_RENDER_WARNING, "SetScale: %g refused, the scale stays %g", scale, m_Scale);
    return;
  }
  m_Scale = scale;
}

template <class Base>
i_Object3D* tc_StandInObject<Base>::GetParentObject() {
  return ::yarvo::DynamicCast<i_Object3D>(this->GetParent());
}

template <class Base>
int tc_StandInObject<Base>::GetChildObjectCount() {
  int count = 0;
  for (int i = 0; i < this->GetChildCnt(); ++i)
    if (::yarvo::DynamicCast<i_Object3D>(this->GetChildAt(i))) ++count;
  return count;
}

template <class Base>
i_Object3D* tc_StandInObject<Base>::GetChildObject(int index) {
  for (int i = 0; i < this->GetChildCnt(); ++i) {
    auto* child = ::yarvo::DynamicCast<i_Object3D>(this->GetChildAt(i));
    // The index goes down only at children that are objects, which is how GetChildObjectCount
    // counts. With a plain node, A and B as children, index 1 gives B; a negative index or one too
    // large gives null.
    if (child && index-- == 0) return child;
  }
  return nullptr;
}

template <class Base>
bool tc_StandInObject<Base>::Detach() {
  if (!GetParentObject()) {
    RenderLog(EN_RENDER_WARNING, "Detach: \"%s\" is attached to no object", this->GetName(true));
    return false;
  }
  cl_SmartPointer<cl_RootRef> hold(this);  // the parent may hold the last reference
  this->Remove();
  return true;
}

template <class Base>
template <class Other>
void tc_StandInObject<Base>::CopyStateTo(tc_StandInObject<Other>& copy) const {
  // Velocity, timed moves, scene, cached world matrix and render placement are not carried over by
  // this method.
  copy.CopyAllProperties(*this);
  copy.SetName(this->GetName());
  copy.m_Position = m_Position;
  copy.m_Angles = m_Angles;
  copy.m_Rotation = m_Rotation;
  copy.m_Scale = m_Scale;
  copy.m_ActiveMode = m_ActiveMode;
  copy.m_Kind = m_Kind;
  copy.m_spModel = m_spModel;
  for (auto const& material : m_Materials) {
    // A copy for each object, so a colour or texture set on one does not show on the other; the
    // textures themselves stay shared.
    cl_SmartPointer<cl_StandInMaterial> own = new cl_StandInMaterial(*material);
    copy.m_Materials.push_back(own);
  }
  if (m_spModel) {
    copy.m_spAnimation = new cl_StandInAnimation();
    // The animation may have been given a model other than the object's, and that one is kept.
    // What was playing is not copied.
    copy.m_spAnimation->SetModel(m_spAnimation ? m_spAnimation->GetModel() : m_spModel);
    copy.m_spAnimation->SetOwner(&copy);
  }
}

template <class Base>
i_Object3D* tc_StandInObject<Base>::Clone() {
  auto* copy = new cl_StandInObject();
  CopyStateTo(*copy);
  // Children include the nodes that BuildFromModel made, so the copy gets its tree from here and
  // not from the descriptor again.
  ForEachChild(*this, [&](auto& child) {
    if (i_Object3D* childCopy = child.Clone()) copy->AddChild(*childCopy);
  });
  return copy;
}

template <class Base>
bool tc_StandInObject<Base>::AttachTo(i_Object3D* parent, int, char const* boneName) {
  if (!parent) {
    RenderLog(EN_RENDER_WARNING, "AttachTo: no parent for \"%s\"", this->GetName(true));
    return false;
  }
  i_Object3D* target = parent;
  if (boneName && *boneName) {
    target = parent->FindBone(boneName);
    if (!target) {
      RenderLog(EN_RENDER_WARNING, "AttachTo: the parent has no bone \"%s\"", boneName);
      return false;
    }
  }
  // Starts at the target itself, so attaching an object to itself is refused as well. A loop in
  // the tree would leave walks to the root, such as ComputeWorldMatrix, without an end.
  for (kernel::cl_CoreNode* node = target; node; node = node->GetParent()) {
    if (node == this) {
      RenderLog(EN_RENDER_WARNING, "AttachTo: \"%s\" cannot go below itself", this->GetName(true));
      return false;
    }
  }
  target->AddChild(*this);
  return true;
}

template <class Base>
i_Object3D* tc_StandInObject<Base>::FindBone(char const* name) {
  // A node of kind "bone" at any depth found by the search wins over a nearer node that only
  // shares the name.
  if (i_Object3D* bone = FindChildDepth(name, "bone")) return bone;
  return FindChildDepth(name, nullptr);
}

template <class Base>
void tc_StandInObject<Base>::GetBoundMin(cl_Vector3& min, bool) {
  // Only the object's own scale is applied, not its rotation or its parents' scales: a model
  // minimum of -1 at scale 2 reads as -2.
  min = HasBounds() ? m_spModel->boundMin * m_Scale : cl_Vector3();
}

template <class Base>
void tc_StandInObject<Base>::GetBoundMax(cl_Vector3& max, bool) {
  max = HasBounds() ? m_spModel->boundMax * m_Scale : cl_Vector3();
}

template <class Base>
void tc_StandInObject<Base>::GetBoundingBox(cl_Vector3& min, cl_Vector3& max) {
  GetBoundMin(min, false);
  GetBoundMax(max, false);
}

template <class Base>
void tc_StandInObject<Base>::SetRenderPosition(cl_Vector3 const& position, float time) {
  // Kept apart from m_Position, so GetPosition and the world matrices do not see it. The counter
  // goes up with each call, though only the last values remain.
  m_RenderPlacement.m_Position = position;
  m_RenderPlacement.m_PositionTime = time;
  ++m_RenderPlacement.m_PositionSets;
}

template <class Base>
void tc_StandInObject<Base>::SetRenderRotation(cl_Vector3 const& angles, float time) {
  m_RenderPlacement.m_Rotation = angles;
  m_RenderPlacement.m_RotationTime = time;
  ++m_RenderPlacement.m_RotationSets;
}

template <class Base>
i_Material3D* tc_StandInObject<Base>::GetMaterial(char const* name) {
  // An object with a model of its own does not ask its parent, so one hung on another object does
  // not pick up that object's materials.
  if (m_Materials.empty()) {
    // A node of a model draws with the model's materials, which the descriptor lists once.
    auto* parent = m_spModel ? nullptr : ::yarvo::DynamicCast<i_Object3D>(this->GetParent());
    return parent ? parent->GetMaterial(name) : nullptr;
  }
  if (!name) return m_Materials.front();
  for (auto& material : m_Materials)
    if (kernel::EqualsNoCase(material->GetMaterialName(), name)) return material;
  return nullptr;
}

// The members are defined only in this file, so users of another Base would fail to link without a
// line here. These lines must follow the definitions, as only members defined by this point are
// instantiated.
template class tc_StandInObject<i_Object3D>;
template class tc_StandInObject<i_Camera3D>;

testing::st_RenderPlacement testing::RenderPlacement(i_Object3D* object) {
  if (auto* plain = ::yarvo::DynamicCast<cl_StandInObject>(object))
    return plain->GetRenderPlacement();
  if (auto* camera = ::yarvo::DynamicCast<cl_StandInCamera>(object))
    return camera->GetRenderPlacement();
  return {};
}

}  // namespace yarvo::platform::renderer
