// A fence: a row of fence elements laid on the terrain between a start and an end point, the
// elements decoration objects ("FenceElement") beneath the fence node, which the world holds.
// In a running game a fence is static decoration. So far what a map's fence keeps and its
// record; the editor's handles, snapping and rebuilding come with the editor's part of the game.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/String.h"
#include "kernel/WeakPointer.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_Fence : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  // The longest element model name a record may carry.
  static constexpr int kMaxNameBytes = 1024;
  // What a fence made with its points uses until told otherwise.
  static constexpr float kDefaultElementLength = 275.0f;
  static constexpr float kDefaultSnapThreshold = 150.0f;
  // Added about the vertical axis to the fence's direction to give the elements' yaw (degrees).
  static constexpr float kRotationOffset = 90.0f;

  cl_Fence();
  ~cl_Fence() override;
  char const* NameOfClass() const override { return "cl_Fence"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // After the node's own data: two handle links, the element count and links, start, end, the
  // element model name, the element length and the snap threshold. An element gone from the
  // world is written as a null link.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  void SetPoints(services::cl_Vector3 const& start, services::cl_Vector3 const& end);
  void SetElementModelName(char const* name) { m_ElementModelName = name; }
  void SetElementLength(float length) { m_fElementLength = length; }
  // An element the fence lays: a child of the fence, in building order.
  void AddElement(kernel::cl_CoreNode& element);

  services::cl_Vector3 const& GetStart() const { return m_Start; }
  services::cl_Vector3 const& GetEnd() const { return m_End; }
  kernel::cl_String const& GetElementModelName() const { return m_ElementModelName; }
  float GetElementLength() const { return m_fElementLength; }
  float GetSnapThreshold() const { return m_fSnapThreshold; }
  int GetElementCount() const { return static_cast<int>(m_Elements.size()); }
  // Null for an element gone from the world.
  kernel::cl_CoreNode* GetElement(int index) const;

 private:
  services::cl_Vector3 m_Start;
  services::cl_Vector3 m_End;
  kernel::cl_String m_ElementModelName;
  float m_fElementLength = kDefaultElementLength;
  float m_fSnapThreshold = kDefaultSnapThreshold;
  bool m_bHandlesExist = false;
  bool m_bElementsExist = false;
  std::vector<cl_WeakPointer<kernel::cl_CoreNode>> m_Elements;
  int32_t m_iLinksRead = -1;  // element links Load read, bound by LinkObjects; -1 none
};

}  // namespace yarvo::orvelgameobjects
