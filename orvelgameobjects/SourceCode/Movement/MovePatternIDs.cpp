/*
 * Gives access by enum value to the pattern identifiers and ship switches, which live as static
 * members of the movement behaviour classes and so are shared by the whole program. PatternSlot
 * and SwitchSlot turn the value into the address of its static, and the getters and setters work
 * through that address. An unknown value therefore reads as 0 or false and is ignored when set.
 */
#include "orvelgameobjects/MovePatternIDs.h"

#include "orvelgameobjects/DrawnWagonMoveBehavior.h"
#include "orvelgameobjects/ShipMoveBehavior.h"
#include "orvelgameobjects/SimMoveBehavior.h"
#include "orvelgameobjects/WheeledMoveBehavior.h"

namespace yarvo::orvelgameobjects {

namespace {

// Where a pattern's identifier is kept; null for an unknown pattern.
int* PatternSlot(en_MovePattern pattern) {
  // A new pattern needs a case here; without one its identifier is dropped on setting, with no
  // error.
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
    case EN_MOVEPATTERN_FISHERBOAT:
      return &cl_ShipMoveBehavior::s_iFisherboatPatternID;
    case EN_MOVEPATTERN_COG:
      return &cl_ShipMoveBehavior::s_iCogPatternID;
    case EN_MOVEPATTERN_CARRACK:
      return &cl_ShipMoveBehavior::s_iCarrackPatternID;
    case EN_MOVEPATTERN_HULK:
      return &cl_ShipMoveBehavior::s_iHulkPatternID;
    case EN_MOVEPATTERN_COG_BIG:
      return &cl_ShipMoveBehavior::s_iCogBigPatternID;
    default:
      return nullptr;
  }
}

bool* SwitchSlot(en_MoveSwitch which) {
  switch (which) {
    case EN_MOVESWITCH_SHIPS_USE_WIND:
      return &cl_ShipMoveBehavior::s_bUsePseudoWind;
    case EN_MOVESWITCH_SHIPS_ARCADE_BATTLE:
      return &cl_ShipMoveBehavior::s_bUseArcadeBattle;
    default:
      return nullptr;
  }
}
}  // namespace

int GetMovePatternID(en_MovePattern pattern) {
  int const* slot = PatternSlot(pattern);
  // 0 is also what a land pattern holds after a reset, so it does not tell unknown from unset.
  return slot ? *slot : 0;
}

void SetMovePatternID(en_MovePattern pattern, int id) {
  if (int* slot = PatternSlot(pattern)) *slot = id;
}

bool GetMoveSwitch(en_MoveSwitch which) {
  bool const* slot = SwitchSlot(which);
  return slot && *slot;
}

void SetMoveSwitch(en_MoveSwitch which, bool on) {
  if (bool* slot = SwitchSlot(which)) *slot = on;
}

void ResetMovePatterns() {
  for (int pattern = 0; pattern < EN_MOVEPATTERN_COUNT; ++pattern) {
    en_MovePattern const which = static_cast<en_MovePattern>(pattern);
    // Ships are recognised by their place in the enum. A ship pattern added outside this range
    // would be reset to 0 instead of -1.
    bool const ship = which >= EN_MOVEPATTERN_FISHERBOAT && which <= EN_MOVEPATTERN_COG_BIG;
    SetMovePatternID(which, ship ? -1 : 0);
  }
  for (int which = 0; which < EN_MOVESWITCH_COUNT; ++which)
    SetMoveSwitch(static_cast<en_MoveSwitch>(which), false);
}

}  // namespace yarvo::orvelgameobjects
