// A recording target of the world's schedule, standing in for the sims until they react to their
// entries: it notes every schedule command it is handed (name, param, the world's minute, its
// own running count in a saved property) and answers as a test tells it. On the lockstep road it
// also files entries when a command asks it to ("Schedule": name, round, hour, minute, type,
// param; "Trigger": trigger name; "Unschedule": name), so that two worlds fed the same commands
// build the same schedule.
#pragma once

#include <string>
#include <vector>

#include "orvelgameobjects/OrvelObject.h"
#include "orvelgameobjects/SimSchedule.h"

namespace scheduletest {

class cl_ScheduleRecorder : public yarvo::orvelgameobjects::cl_OrvelObject {
  YARVO_DECLARE_CLASS()

 public:
  struct st_Heard {
    std::string m_Name;
    int m_Param;
    int m_At;  // the world's total minutes when it came
  };

  char const* NameOfClass() const override { return "cl_ScheduleRecorder"; }
  char const* NameOfBaseClass() const override { return "cl_OrvelObject"; }

  bool ProcessDirectCommand(yarvo::playcore::cl_Command& command) override;
  bool ProcessCommand(yarvo::playcore::cl_SimCommand& command) override;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (st_Heard const& heard : m_Heard) names.push_back(heard.m_Name);
    return names;
  }

  std::vector<st_Heard> m_Heard;
  bool m_bAnswer = true;  // what the target answers the schedule
};

}  // namespace scheduletest
