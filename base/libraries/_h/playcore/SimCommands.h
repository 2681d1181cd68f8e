// The framework's own simulation commands besides the measure commands: moving an object,
// cancelling a measure, and the two transform commands the game library executes. Each travels
// in its network form after the class index and the target (playcore/SimCommand.h).
#pragma once

#include "playcore/SimCommand.h"
#include "kernel/String.h"
#include "playcore/SimEvent.h"

namespace yarvo::playcore {

// Cancels the target's measure with the given unique ID.
class cl_SimCancelMeasureCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimCancelMeasureCommand() = default;
  explicit cl_SimCancelMeasureCommand(unsigned uniqueID) : m_MeasureUniqueID(uniqueID) {}
  char const* NameOfClass() const override { return "cl_SimCancelMeasureCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  unsigned GetMeasureUniqueID() const { return m_MeasureUniqueID; }
  void SetMeasureUniqueID(unsigned id) { m_MeasureUniqueID = id; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  uint32_t m_MeasureUniqueID = 0;
};

// Cancels the target's measure that is still initialising.
class cl_SimCancelInitMeasureCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimCancelInitMeasureCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

// Moves the target to a position or to another object. Bit 0 of the flags: run; bit 1: a group.
class cl_SimMoveCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimMoveCommand() = default;
  char const* NameOfClass() const override { return "cl_SimMoveCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  void SetDestination(float x, float y, float z) {
    m_X = x;
    m_Y = y;
    m_Z = z;
  }
  float GetX() const { return m_X; }
  float GetY() const { return m_Y; }
  float GetZ() const { return m_Z; }
  int GetMoveAreaID() const { return m_MoveAreaID; }
  void SetMoveAreaID(int id) { m_MoveAreaID = id; }
  // 0: go to the position.
  int GetDestObjectID() const { return m_DestObjectID; }
  void SetDestObjectID(int id) { m_DestObjectID = id; }
  unsigned char GetFlags() const { return m_Flags; }
  void SetFlags(unsigned char flags) { m_Flags = flags; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 private:
  float m_X = 0.0f;
  float m_Y = 0.0f;
  float m_Z = 0.0f;
  int32_t m_MoveAreaID = 0;
  int32_t m_DestObjectID = 0;
  unsigned char m_Flags = 0;
};

// Values travel as properties, which are not part of these commands' network form.
class cl_SetPositionCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SetPositionCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

class cl_SetTransformCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SetTransformCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }
};

// An exception raised into a measure: its type and the alias it concerns.
class cl_MeasureException : public cl_SimException {
  YARVO_DECLARE_CLASS()

 public:
  cl_MeasureException() = default;
  explicit cl_MeasureException(char const* type) : m_Type(type) {}
  char const* NameOfClass() const override { return "cl_MeasureException"; }
  char const* NameOfBaseClass() const override { return "cl_SimException"; }

  char const* GetType() const { return m_Type.GetBuffer() ? m_Type.GetBuffer() : ""; }
  char const* GetAlias() const { return m_Alias.GetBuffer() ? m_Alias.GetBuffer() : ""; }
  void SetAlias(char const* alias) { m_Alias = alias; }

 protected:
  // A copy starts empty.
  cl_MeasureException(cl_MeasureException const& other) : cl_SimException(other) {}

 private:
  kernel::cl_String m_Type;
  kernel::cl_String m_Alias;
};

}  // namespace yarvo::playcore
