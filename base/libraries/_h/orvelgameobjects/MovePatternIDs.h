// The path-preference pattern identifiers of the move behaviours (people outdoors and indoors,
// wheeled carts, drawn wagons, ships) and the ships' switches. The terrain writes them when it
// loads its patterns; the world and the game objects read them here. They are the statics of the
// behaviours (cl_SimMoveBehavior, cl_WheeledMoveBehavior, cl_DrawnWagonMoveBehavior,
// cl_ShipMoveBehavior), which this accessor reads and writes.
#pragma once

namespace yarvo::orvelgameobjects {

enum en_MovePattern : int {
  EN_MOVEPATTERN_SIM_OUTDOOR,
  EN_MOVEPATTERN_SIM_INDOOR,
  EN_MOVEPATTERN_WHEELED,
  EN_MOVEPATTERN_OX,
  EN_MOVEPATTERN_HORSE,
  EN_MOVEPATTERN_FISHERBOAT,
  EN_MOVEPATTERN_COG,
  EN_MOVEPATTERN_CARRACK,
  EN_MOVEPATTERN_HULK,
  EN_MOVEPATTERN_COG_BIG,
  EN_MOVEPATTERN_COUNT
};

// The pattern identifier as the terrain set it (the ships' -1 before, the others' 0); an unknown
// pattern reads 0 and takes no write.
int GetMovePatternID(en_MovePattern pattern);
void SetMovePatternID(en_MovePattern pattern, int id);

// The ships' switches that the terrain takes from the session when it loads the patterns: ships
// sail with a pseudo wind; sea battles are fought the arcade way. Off until set.
enum en_MoveSwitch : int {
  EN_MOVESWITCH_SHIPS_USE_WIND,
  EN_MOVESWITCH_SHIPS_ARCADE_BATTLE,
  EN_MOVESWITCH_COUNT
};
bool GetMoveSwitch(en_MoveSwitch which);
void SetMoveSwitch(en_MoveSwitch which, bool on);

// Every pattern identifier and switch back to what it is before a terrain sets it (the library's
// exit: a world of a later start loads its own).
void ResetMovePatterns();

}  // namespace yarvo::orvelgameobjects
