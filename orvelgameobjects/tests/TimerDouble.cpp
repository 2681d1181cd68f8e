/*
 * Implements the kernel class entry for the cutscene double, naming `cl_Cutscene` as base.
 */
#include "TimerDouble.h"

namespace timerdouble {

YARVO_IMPLEMENT_CLASS(cl_CutsceneDouble, yarvo::orvelgameobjects::cl_Cutscene, 7)

}  // namespace timerdouble
