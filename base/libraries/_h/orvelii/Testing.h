// Test hooks of the program: a trace of its own start-up and shut-down steps, a call once its
// start-up is done and a call at the start of every turn of the main loop, all off unless a test
// sets them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace yarvo::orvelii {
class cl_OrvelIIGame;
}

namespace yarvo::orvelii::testing {

void EnableTrace(bool on);
std::vector<std::string> const& Trace();
void ClearTrace();
// Notes one step while the trace is on.
void TraceStep(std::string const& step);

// Called with the game and the turn's number (from 0) before each turn; empty for none.
void SetTurnHook(std::function<void(cl_OrvelIIGame&, int)> hook);
void CallTurnHook(cl_OrvelIIGame& game, int turn);

// Called with the game once the program's own start-up is done, before its first state runs;
// empty for none.
void SetStartHook(std::function<void(cl_OrvelIIGame&)> hook);
void CallStartHook(cl_OrvelIIGame& game);

}  // namespace yarvo::orvelii::testing
