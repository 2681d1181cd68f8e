// The editor's selection ("\Tool\Selection"): the selected objects are the node's links, in
// the order of selection. Every change is announced to the game as a cl_SelectionChangedEvent.
#pragma once

#include "kernel/CoreNode.h"
#include "playcore/GameEvent.h"

namespace yarvo::editkit {

class cl_Selection : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  cl_Selection();

  virtual bool Init() { return true; }
  virtual bool CleanUp() { return true; }
  virtual bool AddObject(kernel::cl_CoreNode& node);
  // False, and nothing announced, when the node is not selected.
  virtual bool RemoveObject(kernel::cl_CoreNode& node);
  // True; an empty selection announces nothing.
  virtual bool RemoveAllObjects();

 private:
  void Announce();
};

// Sent through the game's event dispatcher whenever the selection changed; carries nothing.
class cl_SelectionChangedEvent : public playcore::i_GameEvent {
  YARVO_DECLARE_CLASS()

 public:
  char const* NameOfClass() const override { return "cl_SelectionChangedEvent"; }
  char const* NameOfBaseClass() const override { return "i_GameEvent"; }
};

}  // namespace yarvo::editkit
