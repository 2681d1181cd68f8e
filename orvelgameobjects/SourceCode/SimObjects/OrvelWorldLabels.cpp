// The world's names of things: the measures' repeat timers and the kinds of penalty.
#include <string>

#include "kernel/String.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "orvelgameobjects/Penalty.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

// Measure 12 with target 345 gives "_MRT_12_345", a timer per target; without a target it is
// "_MRT_12". IDs below 1 return false and leave name unchanged.
bool cl_OrvelWorld::GetMeasureRepeatTimerName(int measureID, playcore::cl_SimObject* target, kernel::cl_String& name) {
  if (measureID < 1) return false;
  std::string text = "_MRT_" + std::to_string(measureID);
  if (target) text += "_" + std::to_string(target->GetID());
  name = text.c_str();
  return true;
}

char const* cl_OrvelWorld::en_Penalty2Label(en_PenaltyType type) {
  // The type is used directly as the index, so the labels must stay in the order of
  // en_PenaltyType.
  static constexpr char const* kLabels[] = {"@LPENALTY_PRISON", "@LPENALTY_PILLORY", "@LPENALTY_MONEY",
                                            "@LPENALTY_DEATH",  "@LPENALTY_TITLE",   "@LPENALTY_FUGITIVE"};
  if (type < PENALTY_PRISON || type >= PENALTY_LAST) return "@L???";
  return kLabels[type];
}

}  // namespace yarvo::orvelgameobjects
