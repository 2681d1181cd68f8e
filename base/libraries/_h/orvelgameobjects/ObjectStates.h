// The states a game object can be in (idle, working, dead, ...): bits of one 64-bit mask. The
// states are data: the table "State" names up to 64 of them, each with an ID from 0 to 63 and
// an optional script that runs as a task of the object while it is in the state. InitState
// (cl_OrvelObject) reads the table and sets the named masks below.
#pragma once

#include <cstdint>

#include "kernel/String.h"

namespace yarvo::orvelgameobjects {

// One row of the table "State".
struct t_StateInfo {
  kernel::cl_String name;
  kernel::cl_String script;  // the state's script file, empty for none
  int32_t id = 0;            // 0 to 63
  uint64_t mask = 0;         // 1 << id
};

// The named states: every bit set until InitState has run, and for a name the table lacks.
extern uint64_t STATE_IDLE;
extern uint64_t STATE_BUILDING;
extern uint64_t STATE_REPAIRING;
extern uint64_t STATE_LEVELINGUP;
extern uint64_t STATE_DEAD;
extern uint64_t STATE_DYING;
extern uint64_t STATE_UNCONSCIOUS;
extern uint64_t STATE_FIGHTING;
extern uint64_t STATE_CUTSCENE;
extern uint64_t STATE_MONITORDAMAGE;
extern uint64_t STATE_PREGNANT;
extern uint64_t STATE_WORKING;
extern uint64_t STATE_HIJACKED;
extern uint64_t STATE_CAPTURED;
extern uint64_t STATE_IMPRISONED;
extern uint64_t STATE_CHILD;
extern uint64_t STATE_ROBBERGUARD;
extern uint64_t STATE_DRIVERATTACKED;
extern uint64_t STATE_HIDDEN;
extern uint64_t STATE_NPCFIGHTER;
extern uint64_t STATE_EXPEL;
extern uint64_t STATE_BURNING;
extern uint64_t STATE_ACTIVE_ESCORT;
extern uint64_t STATE_SCANNING;
extern uint64_t STATE_TOWNNPC;
extern uint64_t STATE_SICK;
extern uint64_t STATE_LOCKEDALT;

}  // namespace yarvo::orvelgameobjects
