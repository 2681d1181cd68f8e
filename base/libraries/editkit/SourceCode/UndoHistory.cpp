/*
 * Runs commands and keeps them as child nodes in a ring of kSlots places, so a new command
 * overwrites an old slot instead of shifting a list. Three counters stored as node values hold the
 * slot done last and how many steps can go back or forward. Process, Undo and Redo read them first
 * and write them back together at the end. A command is stamped with the number of its undo set,
 * and one Undo or Redo walks through the neighbouring commands that share it.
 */
#include "editkit/UndoHistory.h"

#include "editkit/AbstractCommand.h"
#include "kernel/PropertyID.h"

namespace yarvo::editkit {

YARVO_IMPLEMENT_CLASS(cl_UndoHistory, kernel::cl_CoreNode, 0)

namespace {

// The counters' names, interned once: every command passes through them.
struct st_Keys {
  kernel::cl_PropertyID const* m_Active;
  kernel::cl_PropertyID const* m_Undo;
  kernel::cl_PropertyID const* m_Redo;
  kernel::cl_PropertyID const* m_SetID;
};

st_Keys const& Keys() {
  static st_Keys const keys = [] {
    kernel::cl_PropertyIDFactory* ids = kernel::cl_PropertyIDFactory::GetInstance();
    return st_Keys{ids->GetPropertyID("ActiveCommand"), ids->GetPropertyID("UndoCommands"),
                   ids->GetPropertyID("RedoCommands"), ids->GetPropertyID("UndoSetID")};
  }();
  return keys;
}

}  // namespace

cl_UndoHistory::cl_UndoHistory() {
  SetValueInt("Commands", 0);
  // Process steps on before it stores, so the first command lands in slot 1, not 0.
  StoreCounters(0, 0, 0);
}

i_AbstractCommand* cl_UndoHistory::CommandAt(int slot) const {
  return yarvo::DynamicCast<i_AbstractCommand>(GetChildAt(slot));
}

void cl_UndoHistory::StoreCounters(int active, int undo, int redo) {
  SetValueInt(Keys().m_Active, active);
  SetValueInt(Keys().m_Undo, undo);
  SetValueInt(Keys().m_Redo, redo);
}

bool cl_UndoHistory::Process(i_AbstractCommand& command) {
  // The ring holds the command from here on, whatever it held before.
  cl_SmartPointer<i_AbstractCommand> held = &command;
  command.Do();
  int slot = GetValueInt(Keys().m_Active) + 1;
  if (slot >= kSlots) slot = 0;
  SetChildAt(&command, slot);
  // Outside a set a command draws its own number and is undone alone; inside one it shares the
  // number BeginUndoSet drew.
  if (!m_InUndoSet) ++m_UndoSetID;
  command.SetValueInt(Keys().m_SetID, m_UndoSetID);
  int undo = GetValueInt(Keys().m_Undo) + 1;
  if (undo > kMaxUndo) undo = kMaxUndo;
  // A new command ends whatever could have been redone.
  StoreCounters(slot, undo, 0);
  return true;
}

bool cl_UndoHistory::Undo() {
  int active = GetValueInt(Keys().m_Active);
  int undo = GetValueInt(Keys().m_Undo);
  int redo = GetValueInt(Keys().m_Redo);
  i_AbstractCommand* command = CommandAt(active);
  if (!command) return true;
  int const set = command->GetValueInt(Keys().m_SetID);
  // Undone or overwritten-limit commands may still sit in the ring, so the count bounds the walk
  // too. With one set in slots 4 to 6, active goes from 6 to 3 and redo rises by 3.
  while (command && undo >= 1 && command->GetValueInt(Keys().m_SetID) == set) {
    command->Undo();
    active = active == 0 ? kSlots - 1 : active - 1;
    --undo;
    ++redo;
    command = CommandAt(active);
  }
  StoreCounters(active, undo, redo);
  return true;
}

bool cl_UndoHistory::Redo() {
  int active = GetValueInt(Keys().m_Active);
  int undo = GetValueInt(Keys().m_Undo);
  int redo = GetValueInt(Keys().m_Redo);
  int next = (active + 1) % kSlots;
  i_AbstractCommand* command = CommandAt(next);
  if (!command) return true;
  int const set = command->GetValueInt(Keys().m_SetID);
  // After Process redo is 0, so a stale command in the next slot is not run again.
  while (command && redo >= 1 && command->GetValueInt(Keys().m_SetID) == set) {
    command->Do();
    active = next;
    next = (active + 1) % kSlots;
    --redo;
    ++undo;
    command = CommandAt(next);
  }
  StoreCounters(active, undo, redo);
  return true;
}

void cl_UndoHistory::BeginUndoSet() {
  // A nested begin keeps the outer set's number, so both are undone as one.
  if (!m_InUndoSet) ++m_UndoSetID;
  ++m_UndoSetDepth;
  m_InUndoSet = true;
}

void cl_UndoHistory::EndUndoSet() {
  // An end without its begin leaves the depth below zero; the next begin still opens a set.
  --m_UndoSetDepth;
  if (m_UndoSetDepth < 1) m_InUndoSet = false;
}

void cl_UndoHistory::ClearHistory() { RemoveAllChilds(); }

}  // namespace yarvo::editkit
