#include "orvelgameobjects/MovePatternIDs.h"

#include "orvelgameobjects/DrawnWagonMoveBehavior.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "orvelgameobjects/WheeledMoveBehavior.h"

namespace yarvo::orvelgameobjects {

namespace {
// The patterns whose behaviours do not exist yet; the sims' and carts' patterns live in their
// behaviours.
int g_PatternIDs[EN_MOVEPATTERN_COUNT] = {};
bool g_MoveSwitches[EN_MOVESWITCH_COUNT] = {};

// Where a pattern's identifier is kept; null for an unknown pattern.
int* PatternSlot(en_MovePattern pattern) {
  switch (pattern) {
    case EN_MOVEPATTERN_SIM_OUTDOOR:
      return &cl_SimMoveBehavior::s_iOutdoorPatternID;
    case EN_MOVEPATTERN_SIM_INDOOR:
      return &cl_SimMoveBehavior::s_iIndoorPatternID;
    case EN_MOVEPATTERN_WHEELED:
      return &cl_WheeledMoveBehavior::s_iPatternID;
    case EN_MOVEPATTERN_OX:
      return &cl_DrawnWagonMoveBehavior::s_iOxPatternID;
    case EN_MOVEPATTERN_HORSE:
      return &cl_DrawnWagonMoveBehavior::s_iHorsePatternID;
    default:
      return pattern >= 0 && pattern < EN_MOVEPATTERN_COUNT ? &g_PatternIDs[pattern] : nullptr;
  }
}
}  // namespace

int GetMovePatternID(en_MovePattern pattern) {
  int const* slot = PatternSlot(pattern);
  return slot ? *slot : 0;
}

void SetMovePatternID(en_MovePattern pattern, int id) {
  if (int* slot = PatternSlot(pattern)) *slot = id;
}

bool GetMoveSwitch(en_MoveSwitch which) { return which >= 0 && which < EN_MOVESWITCH_COUNT && g_MoveSwitches[which]; }

void SetMoveSwitch(en_MoveSwitch which, bool on) {
  if (which >= 0 && which < EN_MOVESWITCH_COUNT) g_MoveSwitches[which] = on;
}

}  // namespace yarvo::orvelgameobjects
