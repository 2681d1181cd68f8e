// The tool's command ring ("\Tool\UndoHistory"): executes commands, keeps the last 257 as its
// children by slot, and undoes and redoes them set by set. Its counters are the integer
// properties "ActiveCommand", "UndoCommands", "RedoCommands" (and "Commands", always 0).
#pragma once

#include "kernel/CoreNode.h"

namespace yarvo::editkit {

class i_AbstractCommand;

class cl_UndoHistory : public kernel::cl_CoreNode {
  YARVO_DECLARE_CLASS()

 public:
  static constexpr int kSlots = 257;
  // The most commands that can be undone, fewer than the slots so that the oldest kept
  // command is never one that a redo chain still needs.
  static constexpr int kMaxUndo = 254;

  cl_UndoHistory();

  // Does the command and records it in the next slot, in the open undo set or a set of its own.
  bool Process(i_AbstractCommand& command);
  // Undoes, respectively redoes, one undo set; nothing to do changes nothing. True.
  bool Undo();
  bool Redo();
  // Brackets nest: every command between the outermost pair gets one set identifier.
  void BeginUndoSet();
  void EndUndoSet();
  // Drops every command; the counters stay, so later undos and redos find nothing.
  void ClearHistory();
  bool ArrangeHistory() { return true; }

  int GetUndoSetID() const { return m_UndoSetID; }
  int GetUndoSetDepth() const { return m_UndoSetDepth; }
  bool IsInUndoSet() const { return m_InUndoSet; }

 private:
  i_AbstractCommand* CommandAt(int slot) const;
  void StoreCounters(int active, int undo, int redo);

  int m_UndoSetID = 0;
  int m_UndoSetDepth = 0;
  bool m_InUndoSet = false;
};

}  // namespace yarvo::editkit
