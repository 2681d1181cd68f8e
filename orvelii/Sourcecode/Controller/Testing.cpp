// The program's test hooks: a trace of its start-up and shut-down steps, the start and turn hooks.
#include "orvelii/Testing.h"

namespace yarvo::orvelii::testing {

namespace {

// Collects steps in one list while tracing is on, and holds two optional hooks that do nothing
// until they are set.
bool g_Trace = false;

std::vector<std::string>& Steps() {
  // Built on the first call, so it is ready even for code that runs before main.
  static std::vector<std::string> steps;
  return steps;
}

std::function<void(cl_OrvelIIGame&, int)>& Hook() {
  static std::function<void(cl_OrvelIIGame&, int)> hook;
  return hook;
}

std::function<void(cl_OrvelIIGame&)>& StartHook() {
  static std::function<void(cl_OrvelIIGame&)> hook;
  return hook;
}

}  // namespace

void EnableTrace(bool on) { g_Trace = on; }
std::vector<std::string> const& Trace() { return Steps(); }
void ClearTrace() { Steps().clear(); }

void TraceStep(std::string const& step) {
  if (g_Trace) Steps().push_back(step);
}

void SetTurnHook(std::function<void(cl_OrvelIIGame&, int)> hook) { Hook() = std::move(hook); }

void CallTurnHook(cl_OrvelIIGame& game, int turn) {
  // Calling an empty std::function would throw, so an unset hook is skipped.
  if (Hook()) Hook()(game, turn);
}

void SetStartHook(std::function<void(cl_OrvelIIGame&)> hook) { StartHook() = std::move(hook); }

void CallStartHook(cl_OrvelIIGame& game) {
  if (StartHook()) StartHook()(game);
}

}  // namespace yarvo::orvelii::testing
