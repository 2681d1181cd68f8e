// A named locator: a marked place in a building or on the terrain with its rotation, the areas
// it belongs to, an alignment flag and a blocking value kept for the game.
#pragma once

#include "kernel/CoreNode.h"
#include "services/Maths.h"

namespace yarvo::playcore {

class cl_Position : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_Position() = default;
  explicit cl_Position(char const* name) : cl_CoreNode(name) {}
  cl_Position(cl_Position const& other) : cl_CoreNode() { Set(other); }
  cl_Position& operator=(cl_Position const& other) {
    Set(other);
    return *this;
  }
  char const* NameOfClass() const override { return "cl_Position"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Copies the six values, not the node.
  void Set(cl_Position const& other);
  void Set(cl_Position const* other) {
    if (other) Set(*other);
  }
  // Areas, align flag and both vectors; the blocked-from value is not compared.
  bool operator==(cl_Position const& other) const;
  using cl_Root::operator==;

  int GetMoveAreaID() const { return m_MoveAreaID; }
  void SetMoveAreaID(int id) { m_MoveAreaID = id; }
  int GetAssignedAreaID() const { return m_AssignedAreaID; }
  void SetAssignedAreaID(int id) { m_AssignedAreaID = id; }
  bool AlignTo() const { return m_bAlign; }
  void AlignTo(bool align) { m_bAlign = align; }
  int BlockedFrom() const { return m_BlockedFrom; }
  void BlockedFrom(int value) { m_BlockedFrom = value; }
  services::cl_Vector3 const& GetPosition() const { return m_Position; }
  void SetPosition(services::cl_Vector3 const& position) { m_Position = position; }
  services::cl_Vector3 const& GetRotation() const { return m_Rotation; }
  void SetRotation(services::cl_Vector3 const& rotation) { m_Rotation = rotation; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

 private:
  int32_t m_MoveAreaID = -1;
  int32_t m_AssignedAreaID = -1;
  bool m_bAlign = false;
  int32_t m_BlockedFrom = -1;
  services::cl_Vector3 m_Position;
  services::cl_Vector3 m_Rotation;
};

}  // namespace yarvo::playcore
