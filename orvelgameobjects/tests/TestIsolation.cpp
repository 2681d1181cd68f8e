// Each test of this program leaves the process as it found it: the game library keeps some
// caches for the whole process (the look-ups of the database's names, the path-preference
// patterns and switches a terrain sets), which a test fills from its own database and world.
// Both go when the test ends, and so do the caches, whatever the order the tests run in.
#include <gtest/gtest.h>

#include "orvelgameobjects/Lookups.h"
#include "orvelgameobjects/MovePatternIDs.h"
#include "playcore/Lookup.h"

namespace {

class cl_ProcessCacheReset : public ::testing::EmptyTestEventListener {
  void OnTestEnd(::testing::TestInfo const& /*test*/) override {
    yarvo::playcore::lookup::ClearGameLookups();
    yarvo::playcore::lookup::measure::Clear();
    yarvo::orvelgameobjects::ResetMovePatterns();
  }
};

// Appended while the program starts, before the tests run.
bool const kResetRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new cl_ProcessCacheReset());
  return true;
}();

}  // namespace
