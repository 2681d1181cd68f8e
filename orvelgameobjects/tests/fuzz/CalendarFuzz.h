// What the two town-calendar targets share: the bytes after the first one read as a stream of
// calendars and their events, the classes that stream may make, and the loaded objects of one
// class exercised and saved again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../../../base/libraries/kernel/tests/fuzz/NodeLoops.h"
#include "kernel/Core.h"
#include "kernel/Property.h"
#include "kernel/PropertyID.h"
#include "kernel/PropertyMap.h"
#include "kernel/SerializeStream.h"
#include "orvelgameobjects/Cutscene.h"
#include "orvelgameobjects/Settlement.h"
#include "orvelgameobjects/SettlementSchedule.h"
#include "playcore/SimObject.h"
#include "services/MemStream.h"

namespace calendarfuzz {

using namespace yarvo::orvelgameobjects;

// Loads `size` bytes at `data` as a stream (the registered class versions already chosen by the
// caller), hands every loaded `T` to `exercise`, and saves what loaded again.
template <class T, class Exercise>
void LoadAndSaveAgain(uint8_t const* data, std::size_t size, Exercise exercise) {
  yarvo::kernel::cl_Core& core = *yarvo::kernel::cl_Core::GetInstance();
  int const firstID = core.GetNextUniqueID();
  {
    yarvo::services::cl_MemStream source(data, static_cast<int>(size), false);
    yarvo::kernel::cl_SerializeStream in;
    // Calendars, their events, what those link (the town with its node of buildings, cutscenes),
    // and what their core nodes carry.
    in.LimitClasses({{&cl_SettlementSchedule::m_cs, false},
                     {&cl_SettlementEvent::m_cs, false},
                     {&cl_Settlement::m_cs, false},
                     {&cl_Cutscene::m_cs, false},
                     {&yarvo::playcore::cl_SimObject::m_cs, false},
                     {&yarvo::kernel::cl_CoreNode::m_cs, false},
                     {&yarvo::kernel::cl_PropertyMap::m_cs, false},
                     {&yarvo::kernel::cl_PropertyID::m_cs, false},
                     {&yarvo::kernel::cl_Property::m_cs, true}});
    in.Load(source);
    yarvo::kernel::cl_SerializeStream out;
    for (int i = 0; i < in.GetSerializeableCnt(); ++i) {
      auto* loaded = yarvo::DynamicCast<T>(in.GetSerializeable(i));
      if (!loaded) continue;
      exercise(*loaded);
      out.AddSerializeable(*loaded);
    }
    yarvo::services::cl_MemStream memory;
    out.Save(memory);
  }
  // Links between loaded nodes may close loops that counted references never free.
  yarvo::kernel::fuzzing::BreakNodeLoops(core, firstID);
}

}  // namespace calendarfuzz
