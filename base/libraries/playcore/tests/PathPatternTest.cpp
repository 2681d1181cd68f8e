/*
 * Checks how a table of movement factors by terrain type answers passability queries, lenient and
 * strict, and which calls to SetFactor it keeps.
 */
#include <gtest/gtest.h>

#include "playcore/PathTerrainTypePreferencePattern.h"

namespace {

using yarvo::playcore::cl_PathTerrainTypePreferencePattern;

TEST(PathPattern, PassabilityThresholds) {
  struct st_Case {
    char const* what;
    bool set;
    float factor;
    // The strict flag lowers the upper limit: 150 passes IsPassable only when lenient, while
    // IsPassableInternal takes it both ways and refuses it in strict mode only from somewhere
    // below 199.5.
    bool passable, passableStrict, internal, internalStrict;
  } const cases[] = {
      {"no factor (6666)", false, 0.0f, false, false, true, false},
      {"0", true, 0.0f, false, false, false, false},
      {"1e-8", true, 1e-8f, false, false, false, false},
      {"150", true, 150.0f, true, false, true, true},
      {"199.5", true, 199.5f, true, false, true, false},
      {"250", true, 250.0f, false, false, true, false},
      {"99", true, 99.0f, true, true, true, true},
  };
  for (auto const& c : cases) {
    cl_PathTerrainTypePreferencePattern pattern;
    if (c.set) {
      ASSERT_TRUE(pattern.SetFactor(5, c.factor));
    }
    EXPECT_EQ(pattern.IsPassable(5, false), c.passable) << c.what;
    EXPECT_EQ(pattern.IsPassable(5, true), c.passableStrict) << c.what;
    EXPECT_EQ(pattern.IsPassableInternal(5, false), c.internal) << c.what;
    EXPECT_EQ(pattern.IsPassableInternal(5, true), c.internalStrict) << c.what;
  }
}

TEST(PathPattern, FirstFactorWinsAndNegativeIsRefused) {
  cl_PathTerrainTypePreferencePattern pattern;
  EXPECT_EQ(pattern.GetID(), -1);
  EXPECT_EQ(pattern.GetFactor(5), 6666.0f);
  EXPECT_TRUE(pattern.SetFactor(5, 2.0f));
  // A second factor for a type reports success but changes nothing, so the return value does not
  // prove that the value was stored.
  EXPECT_TRUE(pattern.SetFactor(5, 3.0f));
  EXPECT_EQ(pattern.GetFactor(5), 2.0f);
  // A refused factor leaves no entry behind, so the count below stays at 1.
  EXPECT_FALSE(pattern.SetFactor(6, -1.0f));
  EXPECT_FALSE(pattern.HasFactor(6));
  EXPECT_EQ(pattern.GetNumberOfValues(), 1);
}

}  // namespace
