#include "orvelgameobjects/MovePatternIDs.h"

namespace yarvo::orvelgameobjects {

namespace {
int g_PatternIDs[EN_MOVEPATTERN_COUNT] = {};
bool g_MoveSwitches[EN_MOVESWITCH_COUNT] = {};

bool Known(en_MovePattern pattern) { return pattern >= 0 && pattern < EN_MOVEPATTERN_COUNT; }
}  // namespace

int GetMovePatternID(en_MovePattern pattern) { return Known(pattern) ? g_PatternIDs[pattern] : 0; }

void SetMovePatternID(en_MovePattern pattern, int id) {
  if (Known(pattern)) g_PatternIDs[pattern] = id;
}

bool GetMoveSwitch(en_MoveSwitch which) { return which >= 0 && which < EN_MOVESWITCH_COUNT && g_MoveSwitches[which]; }

void SetMoveSwitch(en_MoveSwitch which, bool on) {
  if (which >= 0 && which < EN_MOVESWITCH_COUNT) g_MoveSwitches[which] = on;
}

}  // namespace yarvo::orvelgameobjects
