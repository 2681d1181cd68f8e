// The world's timer of dated events: a sim's way to work, a town's event, a script call at an
// hour. The world holds one; each entry names its target, which is handed a direct command
// when the entry's time comes. Holds what the town calendar files so far; it grows in place.
#pragma once

#include "kernel/RootRef.h"
#include "orvelgameobjects/OrvelTime.h"

namespace yarvo::playcore {
class cl_SimObject;
}

namespace yarvo::orvelgameobjects {

class i_ScheduleEvent;

class cl_SimSchedule : public cl_RootRef {
  YARVO_DECLARE_CLASS()

 public:
  cl_SimSchedule();
  ~cl_SimSchedule() override;
  char const* NameOfClass() const override { return "cl_SimSchedule"; }
  char const* NameOfBaseClass() const override { return "cl_RootRef"; }

  // Files an entry for `target` at `time`. A timer that does not fire entries yet files
  // nothing: false.
  virtual bool AddEvent(char const* name, playcore::cl_SimObject* target, cl_OrvelTime const& time, int scheduleType,
                        int data, i_ScheduleEvent* event, cl_RootRef* extra);
};

}  // namespace yarvo::orvelgameobjects
