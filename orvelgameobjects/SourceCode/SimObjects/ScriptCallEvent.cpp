#include "orvelgameobjects/ScriptCallEvent.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_INTERFACE(i_ScheduleEvent, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_ScriptCallEvent, i_ScheduleEvent, 0)

// The call through the script manager comes with the world's commands and scheduled calls.
bool cl_ScriptCallEvent::Execute(cl_OrvelWorld* /*world*/) { return false; }

}  // namespace yarvo::orvelgameobjects
