// The world's names of things: so far those of the measures' repeat timers.
#include <string>

#include "kernel/String.h"
#include "orvelgameobjects/OrvelWorld.h"
#include "playcore/SimObject.h"

namespace yarvo::orvelgameobjects {

bool cl_OrvelWorld::GetMeasureRepeatTimerName(int measureID, playcore::cl_SimObject* target, kernel::cl_String& name) {
  if (measureID < 1) return false;
  std::string text = "_MRT_" + std::to_string(measureID);
  if (target) text += "_" + std::to_string(target->GetID());
  name = text.c_str();
  return true;
}

}  // namespace yarvo::orvelgameobjects
