// A fence: a row of fence elements laid on the terrain between a start and an end point, each
// element a decoration object ("FenceElement") beneath the fence node. The fence cycles through
// numbered element models (resource nodes under "\Resources\Objects\Outdoor" ending in two
// digits) so that neighbours differ. Two handles let the editor drag its ends, which snap to a
// nearby end of another fence. The world (or its "EditorObjects") holds it; in a running game a
// fence is static decoration.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/SmartPointer.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "orvelgameobjects/Decoration.h"
#include "services/Maths.h"

namespace yarvo::playcore {
class cl_SimWorld;
}  // namespace yarvo::playcore

namespace yarvo::orvelgameobjects {

class cl_Fence;

// One end of a fence in the editor: a marker decoration that knows its fence.
class cl_FenceHandle : public cl_SimDecorator {
  YARVO_DECLARE_CLASS()

 public:
  // The marker's row of "Models".
  static constexpr int kModel = 6381;

  char const* NameOfClass() const override { return "cl_FenceHandle"; }
  char const* NameOfBaseClass() const override { return "cl_SimDecorator"; }

  // With a fence: becomes its child; the role is "Start" or "End".
  void BindFence(cl_Fence* fence, char const* role);
  cl_Fence* GetFence() const { return m_wpFence.Get(); }
  kernel::cl_String const& GetRole() const { return m_Role; }
  // Moved by the fence: the handle follows. Moved from outside: the fence's end follows it and
  // the fence is laid again.
  void SetPos(services::cl_Vector3 const& point, bool movedByFence);

 private:
  cl_WeakPointer<cl_Fence> m_wpFence;  // not counted: the fence holds the handle
  kernel::cl_String m_Role;
};

class cl_Fence : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_PROPERTY_CALLBACKS()

 public:
  // The longest element model name a record may carry.
  static constexpr int kMaxNameBytes = 1024;
  // What a fence made with its points uses until told otherwise.
  static constexpr float kDefaultElementLength = 275.0f;
  static constexpr float kDefaultSnapThreshold = 150.0f;
  // Added about the vertical axis to the fence's direction to give the elements' yaw (degrees).
  static constexpr float kRotationOffset = 90.0f;

  // An empty fence, waiting for its properties or its record.
  cl_Fence();
  // A fence of the element model between the points, laid at once.
  cl_Fence(kernel::cl_CoreNode* elementModel, services::cl_Vector3 const& start,
           services::cl_Vector3 const& end, playcore::cl_SimWorld* world);
  // Removes the elements and handles while the world lives.
  ~cl_Fence() override;
  char const* NameOfClass() const override { return "cl_Fence"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // After the node's own data: two handle links, the element count and links, start, end, the
  // element model name, the element length and the snap threshold. An element gone from the
  // world is written as a null link.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // ---- handles ----
  void CreateHandles();
  void DeleteHandles();
  // Attach the handles to the world, or take them out of it.
  void ShowHandles();
  void HideHandles();
  // The handles, then the elements; the elements gone, then the handles.
  void Show();
  void Hide();
  // Moves an end (and its handle) and lays the fence again.
  void NewStart(services::cl_Vector3 const& point);
  void NewEnd(services::cl_Vector3 const& point);
  // The start itself, without laying the fence (a handle moved from outside).
  void SetStartPoint(services::cl_Vector3 const& point) { m_Start = point; }
  // Takes the node's name as the element model and lays the fence; nothing for null.
  void SetInitialResource(kernel::cl_CoreNode* elementModel);

  // ---- elements ----
  // Forgets the elements without removing them.
  void ReleaseFenceDecorators();
  // Removes the element objects still in the world and forgets every one.
  void DeleteDecorators();
  // Lays the elements anew between start and end; nothing without the terrain scene.
  void Rebuild();
  // Moves the point onto the nearest end of another fence of the editor closer than the snap
  // threshold; false when none is that close.
  bool SnapHandle(services::cl_Vector3& point);
  // The child of "\Resources\Objects\Outdoor" of exactly that name becomes the current element
  // model; false (and an error line) when there is none or the name is a path.
  bool FindResource(char const* name);
  // The model numbered one higher than the current one, else the one numbered 00; false when
  // neither exists.
  bool NextResource();
  // The tilt of the element from a to b (its negated pitch); the yaw of a direction turned by
  // the rotation offset.
  static float GetXRotation(services::cl_Vector3 const& a, services::cl_Vector3 const& b);
  float GetYRotation(services::cl_Vector3 const& direction) const;

  // ---- what it keeps ----
  void SetPoints(services::cl_Vector3 const& start, services::cl_Vector3 const& end);
  void SetElementModelName(char const* name) { m_ElementModelName = name; }
  void SetElementLength(float length) { m_fElementLength = length; }
  // An element laid by someone else (a world built offline): a child of the fence, in order.
  void AddElement(kernel::cl_CoreNode& element);
  services::cl_Vector3 const& GetStart() const { return m_Start; }
  services::cl_Vector3 const& GetEnd() const { return m_End; }
  kernel::cl_String const& GetElementModelName() const { return m_ElementModelName; }
  kernel::cl_CoreNode* GetCurrentElementModel() const { return m_spCurrentModel; }
  float GetElementLength() const { return m_fElementLength; }
  float GetSnapThreshold() const { return m_fSnapThreshold; }
  int GetElementCount() const { return static_cast<int>(m_Elements.size()); }
  // Null for an element gone from the world.
  kernel::cl_CoreNode* GetElement(int index) const;
  cl_FenceHandle* GetStartHandle() const { return m_spStartHandle; }
  cl_FenceHandle* GetEndHandle() const { return m_spEndHandle; }
  bool HandlesExist() const { return m_bHandlesExist; }
  bool ElementsExist() const { return m_bElementsExist; }

 private:
  // Property callbacks.
  bool ChangeStart(kernel::cl_Property const& property);
  bool ChangeEnd(kernel::cl_Property const& property);
  bool ChangeFenceLength(kernel::cl_Property const& property);
  bool ChangeSnapThreshold(kernel::cl_Property const& property);
  // A changed end: snapped, written back, lifted to the ground, its handle moved, the fence laid.
  bool ChangePoint(kernel::cl_Property const& property, bool start);
  // The world: the one given, else the nearest simulated world above the fence.
  playcore::cl_SimWorld* World();
  cl_SmartPointer<cl_FenceHandle> MakeHandle(playcore::cl_SimWorld& world,
                                             services::cl_Vector3 const& point, char const* name,
                                             char const* role);

  services::cl_Vector3 m_Start;
  services::cl_Vector3 m_End;
  cl_SmartPointer<kernel::cl_CoreNode> m_spCurrentModel;
  kernel::cl_String m_ElementModelName;
  cl_SmartPointer<cl_FenceHandle> m_spStartHandle;
  cl_SmartPointer<cl_FenceHandle> m_spEndHandle;
  cl_WeakPointer<playcore::cl_SimWorld> m_wpWorld;
  float m_fElementLength = kDefaultElementLength;
  float m_fSnapThreshold = kDefaultSnapThreshold;
  bool m_bEndChanging = false;
  bool m_bStartChanging = false;
  bool m_bHandlesExist = false;
  bool m_bElementsExist = false;
  float m_fRotationOffset = kRotationOffset;
  int32_t m_iLinksRead = -1;  // element links Load read, bound by LinkObjects; -1 none
  std::vector<cl_WeakPointer<kernel::cl_CoreNode>> m_Elements;
};

}  // namespace yarvo::orvelgameobjects
