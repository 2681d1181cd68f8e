// The classes a stream of town calendars may make: calendars, their events, what those link
// (the town with its node of buildings, cutscenes), and what their core nodes carry.
#pragma once

#include <vector>

#include "kernel/CoreNode.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/SimObject.h"

namespace calendarfuzz {

inline std::vector<yarvo::kernel::cl_SerializeStream::st_AllowedClass> Classes() {
  using namespace yarvo::orvelgameobjects;
  return {{&cl_SettlementSchedule::m_cs, false},
          {&cl_SettlementEvent::m_cs, false},
          {&cl_Settlement::m_cs, false},
          {&cl_Cutscene::m_cs, false},
          {&yarvo::playcore::cl_SimObject::m_cs, false},
          {&yarvo::kernel::cl_CoreNode::m_cs, false},
          {&yarvo::kernel::cl_PropertyMap::m_cs, false},
          {&yarvo::kernel::cl_PropertyID::m_cs, false},
          {&yarvo::kernel::cl_Property::m_cs, true}};
}

}  // namespace calendarfuzz
