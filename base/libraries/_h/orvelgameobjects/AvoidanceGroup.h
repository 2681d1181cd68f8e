// A group of moving objects that move together: its links are the members in the order they
// joined (the first leads), and it keeps their centre and range. Each member holds the group by a
// counted reference; the group links its members.
#pragma once

#include <vector>

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::orvelgameobjects {

class cl_MovingSimObject;

class cl_AvoidanceGroup : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr unsigned kRecordVersion = 0;

  cl_AvoidanceGroup();
  // Copies the core node, the centre and the range.
  cl_AvoidanceGroup(cl_AvoidanceGroup const& other);
  cl_AvoidanceGroup& operator=(cl_AvoidanceGroup const& other);
  ~cl_AvoidanceGroup() override;
  char const* NameOfClass() const override { return "cl_AvoidanceGroup"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Links the object unless it is linked already; the object's group becomes this one.
  void AddObject(cl_MovingSimObject* object);
  // The same without looking for an existing link.
  void AddObject_NoDuplicityCheck(cl_MovingSimObject* object);
  // Every member lets go of its group reference; the links stay.
  void ReleaseChilds();
  // The centre is the mean position of the members, the range the largest distance of one from
  // the centre plus the largest avoidance radius among them.
  void CalcRegion();
  services::cl_Vector3 GetPos() const { return m_Centre; }
  float GetRange() const { return m_fRange; }
  // The first linked member, null for none.
  cl_MovingSimObject* GetLeader() const;

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  services::cl_Vector3 m_Centre;
  float m_fRange = 0.0f;
};

}  // namespace yarvo::orvelgameobjects
