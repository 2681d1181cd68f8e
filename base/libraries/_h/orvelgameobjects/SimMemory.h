// What a dynasty (or the world) remembers of others: evidence and crimes, by the sims they are
// against. The events come with the sims' memory; so far the memory knows its owner and holds no
// evidence. A node, saved by link by its holder.
#pragma once

#include <cstdint>

#include "kernel/CoreNode.h"

namespace yarvo::orvelgameobjects {

class cl_SimMemory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SimMemory"; }
  char const* NameOfBaseClass() const override { return "cl_CoreNode"; }

  // Stores the owner's object ID; nothing for null.
  void SetOwner(kernel::cl_CoreNode const* owner, int ownerID);
  int GetOwnerID() const { return m_iOwnerID; }
  // Pieces of evidence about the sim that are valid and not yet used.
  virtual int CountUnusedEvidencesAgainst(int simID);
  // Drops all entries.
  virtual void ClearMemory() {}

  // The core node's record, then the owner ID.
  bool Save(kernel::cl_SerializeStream& stream) override;
  bool Load(kernel::cl_SerializeStream& stream) override;

 private:
  int32_t m_iOwnerID = -1;
};

}  // namespace yarvo::orvelgameobjects
