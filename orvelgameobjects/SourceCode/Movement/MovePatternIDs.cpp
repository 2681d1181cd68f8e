#include "orvelgameobjects/MovePatternIDs.h"

namespace yarvo::orvelgameobjects {

namespace {
int g_PatternIDs[EN_MOVEPATTERN_COUNT] = {};

bool Known(en_MovePattern pattern) { return pattern >= 0 && pattern < EN_MOVEPATTERN_COUNT; }
}  // namespace

int GetMovePatternID(en_MovePattern pattern) { return Known(pattern) ? g_PatternIDs[pattern] : 0; }

void SetMovePatternID(en_MovePattern pattern, int id) {
  if (Known(pattern)) g_PatternIDs[pattern] = id;
}

}  // namespace yarvo::orvelgameobjects
