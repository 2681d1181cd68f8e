/*
 * Registers the sim schedule class. AddEvent ignores its arguments and gives false, so a caller
 * must not count on the event being kept.
 */
#include "orvelgameobjects/SimSchedule.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_SimSchedule, cl_RootRef, 0)

cl_SimSchedule::cl_SimSchedule() = default;
cl_SimSchedule::~cl_SimSchedule() = default;

bool cl_SimSchedule::AddEvent(char const* /*name*/, playcore::cl_SimObject* /*target*/, cl_OrvelTime const& /*time*/,
                              int /*scheduleType*/, int /*data*/, i_ScheduleEvent* /*event*/, cl_RootRef* /*extra*/) {
  return false;
}

}  // namespace yarvo::orvelgameobjects
