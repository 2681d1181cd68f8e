// The world's generator is part of savegames and of the lockstep contract: its outputs are
// pinned here, and so are its ranges and the rule that a call draws at most once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "services/MemStream.h"
#include "services/Random.h"

using namespace yarvo::services;

namespace {

TEST(Random, FirstOutputsOfSeedsZeroAndOneArePinned) {
  uint32_t const expected[2][8] = {
      {0xE823A24Eu, 0x7A7ECBD9u, 0x89FD6C06u, 0xAE646AA8u, 0xCD3CF945u, 0x6204B303u, 0x198C8585u,
       0x49FCE611u},
      {0x54352D7Fu, 0x6AC20236u, 0x0768DD4Cu, 0x75560A43u, 0x4065D452u, 0x99B2E260u, 0x7D63C9E5u,
       0x489B1D36u},
  };
  for (uint32_t seed = 0; seed < 2; ++seed) {
    cl_Random random(seed);
    for (uint32_t expectedValue : expected[seed]) EXPECT_EQ(random.Next(), expectedValue) << seed;
  }
}

TEST(Random, RangesAndEmptyRangesDoNotDraw) {
  cl_Random random(7);
  uint64_t state = random.GetState();
  EXPECT_EQ(random.Rand(0), 0);
  EXPECT_EQ(random.Rand(-3), 0);
  EXPECT_EQ(random.Randf(0), 0);
  EXPECT_EQ(random.Randf(-1), 0);
  EXPECT_EQ(random.Randf(NAN), 0);
  EXPECT_EQ(random.GetState(), state);

  for (int i = 0; i < 10000; ++i) {
    int r = random.Rand(6);
    EXPECT_TRUE(r >= 0 && r < 6);
    float f = random.Randf(3.0f);
    EXPECT_TRUE(f >= 0 && f < 3.0f);
  }
  EXPECT_EQ(random.Rand(1), 0);

  // Among subnormal bounds the product rounds up to the bound itself; it must stay below.
  float const tiny = std::numeric_limits<float>::denorm_min();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(random.Randf(tiny), 0.0f);
}

// The float draw's bits over bounds at the edges of the range: ordinary ones, the largest and
// smallest normal, subnormal ones (where the product may round up to the bound), and one whose
// product is exact.
TEST(Random, FloatDrawsOverEdgeBoundsArePinned) {
  struct st_Case {
    float bound;
    uint32_t expected[4];
  };
  st_Case const cases[] = {
      {1.0f, {0x3F13B3F6u, 0x3EA169F8u, 0x3F66C132u, 0x3F6133BAu}},
      {3.0f, {0x4007EC44u, 0x3EB37474u, 0x3F7B6928u, 0x4029A96Eu}},
      {0.1f, {0x3D6A1B3Au, 0x3C005B3Au, 0x3D1F8767u, 0x3D75E09Du}},
      {16777216.0f, {0x4B2776DEu, 0x4B5F40CCu, 0x4B57FC35u, 0x4A47FA9Cu}},
      {std::numeric_limits<float>::max(), {0x7E0A8067u, 0x7E0CBA53u, 0x7B5B12FFu, 0x7E042A7Fu}},
      {std::numeric_limits<float>::min(), {0x00637E41u, 0x0042BE9Fu, 0x0003EA0Eu, 0x0024B55Au}},
      {std::numeric_limits<float>::denorm_min() * 3, {1, 0, 0, 1}},
      {std::numeric_limits<float>::denorm_min(), {0, 0, 0, 0}},
  };
  cl_Random random(2024);
  for (st_Case const& c : cases) {
    for (uint32_t expected : c.expected) {
      float const drawn = random.Randf(c.bound);
      uint32_t bits = 0;
      std::memcpy(&bits, &drawn, sizeof bits);
      EXPECT_EQ(bits, expected) << c.bound;
      EXPECT_TRUE(drawn >= 0.0f && drawn < c.bound) << c.bound;
    }
  }
}

TEST(Random, SaveAndLoadContinueTheSequence) {
  cl_Random random(12345);
  random.Next();
  cl_MemStream out;
  random.Save(out);
  ASSERT_EQ(out.GetSize(), 8);
  cl_Random copy;
  cl_MemStream in(out.GetData(), out.GetSize());
  ASSERT_TRUE(copy.Load(in));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy.Next(), random.Next());
  cl_MemStream shortStream(out.GetData(), 5);
  EXPECT_FALSE(copy.Load(shortStream));
  EXPECT_EQ(copy.GetSeed(), random.GetSeed());
}

TEST(LocalRand, FifteenBitsPerThreadAndFixedForTests) {
  cl_LocalRand::Srand(1);
  // state = 1 * 214013 + 2531011 = 2745024, >> 16 = 41
  EXPECT_EQ(cl_LocalRand::Rand(), 41);
  cl_LocalRand::SetSeedForTests(5);
  int mine = cl_LocalRand::Rand();
  int theirs = -1;
  std::thread([&] { theirs = cl_LocalRand::Rand(); }).join();
  EXPECT_EQ(mine, theirs);
  for (int i = 0; i < 1000; ++i) {
    int r = cl_LocalRand::Rand();
    EXPECT_TRUE(r >= 0 && r <= cl_LocalRand::ms_RandMax);
  }
}

}  // namespace
