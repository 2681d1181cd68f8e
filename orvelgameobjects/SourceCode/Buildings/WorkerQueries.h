// What the building's worker and production code asks of a sim, in one place: its class, its
// productivity, what it produces and the call to the building. Each answer follows the sim's own
// rules of work, so that the building's sums come out alike on every peer.
#pragma once

#include "orvelgameobjects/CharacterSystem.h"
#include "orvelgameobjects/Sim.h"
#include "playcore/Measure.h"

namespace yarvo::orvelgameobjects::workers {

// The measure that calls a sim to its building.
inline constexpr int kRallyMeasure = 291;
// The impact that scales a sim's productivity when above 0.
inline constexpr uint32_t kProductivityImpact = 4;
inline constexpr int kCraftsmanship = 5;

// The character's class; 0 without character system.
inline int ClassOf(cl_Sim const& sim) {
  cl_CharacterSystem const* character = sim.GetCharacterSystem();
  return character ? character->GetClass() : 0;
}

// A dynasty sim works by its craftsmanship, any other by its level; impact 4 scales both.
inline float ProductivityOf(cl_Sim const& sim) {
  cl_CharacterSystem const* character = sim.GetCharacterSystem();
  float productivity = 0.0f;
  if (sim.IsDynastySim()) {
    // The skill's value comes with its modifier.
    int craft = character ? character->GetSkillValue(kCraftsmanship) : 0;
    if (craft < 1) craft = 1;
    productivity = 0.5f + 0.1f * static_cast<float>(craft);
  } else {
    int const level = character ? character->GetLevel() : 1;
    productivity = 0.64f + 0.06f * static_cast<float>(level);
  }
  float const scale = sim.GetImpact(kProductivityImpact);
  return scale > 0.0f ? productivity * scale : productivity;
}

// Type 0: the item it produces; type 1: the measure it runs for production (negative item IDs).
inline bool Produces(cl_Sim& sim, int type, int id) {
  if (type == 0) return sim.GetProduceItemID() == id;
  if (type != 1) return false;
  if (sim.GetProduceItemID() == -id) return true;
  playcore::cl_Measure* measure = sim.GetCurrentMeasure();
  return measure && measure->GetEntryId() == id;
}

// The sim drops what it does and answers the building's call with the rally measure, for its
// dynasty, started as a state's measure.
inline void CallTo(cl_Sim& sim, cl_Building* building) {
  sim.StopMeasure();
  if (!building || !sim.GetOrvelWorld()) return;
  cl_SmartPointer<playcore::cl_Measure> measure = new playcore::cl_Measure();
  if (!measure->InitByDatabaseID(kRallyMeasure)) return;
  sim.StartMeasure(*measure, nullptr, sim.GetDynastyId(), playcore::EN_MEASURE_DRIVER_STATE, nullptr, false);
}

}  // namespace yarvo::orvelgameobjects::workers
