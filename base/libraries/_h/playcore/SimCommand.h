// The commands the simulated world executes: a simulation command names the object that runs
// it (0: the world itself); a result command also names the game module that hears of it after
// the target has run it.
#pragma once

#include "playcore/Command.h"

namespace yarvo::playcore {

class cl_SimCommand : public cl_Command {
  YARVO_DECLARE_CLASS()
  YARVO_DECLARE_AUTOSERIALIZE()

 public:
  cl_SimCommand() = default;
  char const* NameOfClass() const override { return "cl_SimCommand"; }
  char const* NameOfBaseClass() const override { return "cl_Command"; }

  int GetTarget() const { return m_TargetID; }
  void SetTarget(int id) { m_TargetID = id; }

 protected:
  int32_t m_TargetID = 0;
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

 protected:
  int32_t m_SourceCoreID = -1;
};

}  // namespace yarvo::playcore
