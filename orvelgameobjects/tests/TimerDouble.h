// A recording double of the world's timer, for the town calendar's tests: it keeps every entry
// it is given (holding its target, as the world's timer does) and fires the due ones when a test
// says the time has come.
#pragma once

#include <string>
#include <vector>

#include "kernel/SmartPointer.h"
#include "orvelgameobjects/SimSchedule.h"
#include "playcore/Command.h"
#include "playcore/SimObject.h"

namespace timerdouble {

using yarvo::cl_SmartPointer;
using yarvo::orvelgameobjects::cl_OrvelTime;

class cl_SimScheduleDouble : public yarvo::orvelgameobjects::cl_SimSchedule {
 public:
  struct st_Entry {
    std::string m_Name;
    cl_SmartPointer<yarvo::playcore::cl_SimObject> m_spTarget;
    cl_OrvelTime m_Time;
    int m_Type;
    int m_Data;
    bool m_bEvent;    // an event object came along
    bool m_bWhenOut;  // the caller asked for the entry's time
    bool m_bFired = false;
  };

  bool AddEvent(char const* name, yarvo::playcore::cl_SimObject* target, cl_OrvelTime const& time,
                yarvo::orvelgameobjects::en_ScheduleType type, int data,
                yarvo::orvelgameobjects::i_ScheduleEvent* event, cl_OrvelTime* whenOut) override {
    m_Entries.push_back(
        {name ? name : "", target, time, type, data, event != nullptr, whenOut != nullptr});
    return true;
  }

  // Hands every entry due at `now` and not fired yet a direct command, as the world's timer
  // does; the number fired.
  int Fire(cl_OrvelTime const& now) {
    int fired = 0;
    for (st_Entry& entry : m_Entries) {
      if (entry.m_bFired || now < entry.m_Time || !entry.m_spTarget) continue;
      yarvo::playcore::cl_Command command;
      entry.m_spTarget->ProcessDirectCommand(command);
      entry.m_bFired = true;
      ++fired;
    }
    return fired;
  }

  std::vector<st_Entry> m_Entries;
};

}  // namespace timerdouble
