// The commands the simulated world executes: a simulation command names the object that runs
// it (0: the world itself); a result command also names the game module that hears of it after
// the target has run it. Every simulation command has a network form beside its savegame form:
// the one-byte index of its class in the net class table (cl_CommandDispatcher), the target,
// then the fields of its class. The plain cl_SimCommand also carries its properties, so world
// commands ("CreateObj", "DelObj") travel whole.
#pragma once

#include "kernel/SmartPointer.h"
#include "playcore/Command.h"

namespace yarvo::kernel {
class i_DataStream;
}

namespace yarvo::playcore {

class cl_CommandDispatcher;
class cl_SimFrameCommand;

class cl_SimCommand : public cl_Command {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  // The sender stamp of a command that no dispatcher has handled.
  static constexpr int kNoSender = -1;
  // Bounds of the property list of the network form.
  static constexpr int kMaxNetProperties = 64;
  static constexpr int kMaxNetTextBytes = 4096;

  cl_SimCommand() = default;
  char const* NameOfClass() const override { return "cl_SimCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Command"; }

  int GetTarget() const { return m_TargetID; }
  void SetTarget(int id) { m_TargetID = id; }

  // The peer that issued the command, as the dispatcher that took it in saw it (the local relay
  // stamps the local peer). Not part of the command's own bytes: nothing a command says about
  // itself can claim a sender.
  int GetSenderPeer() const { return m_SenderPeer; }

  // Writes the class index, the target and the class's fields; false when the command cannot
  // travel as it stands (a class with no index, a value the wire cannot carry).
  virtual bool NetSave(kernel::i_DataStream& stream);
  // Reads the target and the fields (the index byte has been read by the caller); false when
  // the bytes do not make a whole command.
  virtual bool NetLoad(kernel::i_DataStream& stream);
  // Reads one command: its index byte, then the class's NetLoad. Null for an index without a
  // class or bytes that do not make a whole command. The caller takes the reference.
  static cl_SmartPointer<cl_SimCommand> NetLoadObject(kernel::i_DataStream& stream);
  // The object of the class at a net class index, not yet read; null without one.
  static cl_SmartPointer<cl_SimCommand> CreateByNetIndex(unsigned char index);

 protected:
  // The head every network form starts with: the class index and the target.
  bool NetSaveHead(kernel::i_DataStream& stream);
  bool NetLoadHead(kernel::i_DataStream& stream);

 private:
  friend class cl_CommandDispatcher;
  friend class cl_SimFrameCommand;
  void SetSenderPeer(int peer) { m_SenderPeer = peer; }

  bool NetSaveProperties(kernel::i_DataStream& stream);
  bool NetLoadProperties(kernel::i_DataStream& stream);

 protected:
  int32_t m_TargetID = 0;

 private:
  int32_t m_SenderPeer = kNoSender;
};

class cl_SimResultCommand : public cl_SimCommand {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimResultCommand() = default;
  char const* NameOfClass() const override { return "cl_SimResultCommand"; }
  char const* NameOfBaseClass() const override { return "cl_SimCommand"; }

  // The core-node ID of the game module told after execution; -1 for nobody.
  int GetSourceCoreID() const { return m_SourceCoreID; }
  void SetSourceCoreID(int id) { m_SourceCoreID = id; }

  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;
  bool NetSave(kernel::i_DataStream& stream) override;
  bool NetLoad(kernel::i_DataStream& stream) override;

 protected:
  int32_t m_SourceCoreID = -1;
};

}  // namespace yarvo::playcore
