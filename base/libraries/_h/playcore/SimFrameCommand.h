// The simulation commands of one frame with the frame's number, start time and length: the unit
// the command dispatchers queue, send to clients and hand to the simulation controller.
// Network form: ID, length, time (length before time), a count byte, then one record per
// command: its byte length, the sender stamp, its own network form. The length lets a reader
// step over a command whose class it does not know without losing the rest of the frame.
#pragma once

#include "kernel/Array.h"
#include "kernel/Serializeable.h"
#include "kernel/SmartPointer.h"
#include "playcore/SimCommand.h"

namespace yarvo::playcore {

class cl_SimFrameCommand : public kernel::cl_Serializeable {
  YARVO_DECLARE_CLASS()

 public:
  // The count byte's limit; the dispatchers carry further commands to the next frame.
  static constexpr int kMaxCommands = 255;

  cl_SimFrameCommand() = default;
  cl_SimFrameCommand(int id, float time, float length)
      : m_FrameID(id), m_FrameLength(length), m_FrameTime(time) {}
  char const* NameOfClass() const override { return "cl_SimFrameCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Serializeable"; }

  int GetFrameID() const { return m_FrameID; }
  void SetFrameID(int id) { m_FrameID = id; }
  float GetFrameLength() const { return m_FrameLength; }
  void SetFrameLength(float length) { m_FrameLength = length; }
  float GetFrameTime() const { return m_FrameTime; }
  void SetFrameTime(float time) { m_FrameTime = time; }
  kernel::cl_Array<cl_SmartPointer<cl_SimCommand>>& GetCommands() { return m_Commands; }
  kernel::cl_Array<cl_SmartPointer<cl_SimCommand>> const& GetCommands() const { return m_Commands; }
  bool IsFull() const { return m_Commands.GetSize() >= kMaxCommands; }

  bool CollectObjects(kernel::cl_SerializeStream& stream) override;
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool LinkObjects(kernel::cl_SerializeStream& stream) override;

  // Commands that cannot travel are left out with a log line; false only when more than
  // kMaxCommands would remain.
  virtual bool NetSave(kernel::i_DataStream& stream);
  // Into a fresh frame. A command of an unknown class is skipped alone; a damaged record fails
  // the whole frame (false), and the frame is then left as it was.
  virtual bool NetLoad(kernel::i_DataStream& stream);

 private:
  int32_t m_FrameID = 0;
  float m_FrameLength = 0.0f;
  float m_FrameTime = 0.0f;
  kernel::cl_Array<cl_SmartPointer<cl_SimCommand>> m_Commands;
  int32_t m_LinkCount = 0;  // commands whose links Load read, for LinkObjects
};

}  // namespace yarvo::playcore
