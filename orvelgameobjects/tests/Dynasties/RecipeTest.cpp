/*
 * Checks the signed arithmetic, comparison, lookup and binary record of cl_Recipe, which maps item
 * numbers to amounts. Of() builds a recipe through Modify, and Entries() flattens GetRecipeList()
 * into pairs, so a mismatch shows up as a plain vector difference. Arithmetic runs from a table of
 * lambdas, queries are checked directly, and the last two tests cover the 16-bit limits and the
 * Save and Load round trip.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordStream.h"
#include "orvelgameobjects/Recipe.h"

using yarvo::orvelgameobjects::cl_Recipe;

namespace {

// kA is the smaller number, and the expected lists put it first: a recipe lists its entries by
// ascending item, whatever order they were added in.
constexpr int kA = 3;
constexpr int kB = 8;

cl_Recipe Of(std::vector<std::pair<int, int>> const& entries) {
  cl_Recipe recipe;
  for (auto const& [item, amount] : entries) recipe.Modify(item, amount, false);
  return recipe;
}

std::vector<std::pair<int, int>> Entries(cl_Recipe const& recipe) {
  std::vector<std::pair<int, int>> entries;
  for (auto const& [item, amount] : recipe.GetRecipeList()) entries.emplace_back(item, amount);
  return entries;
}

using t_Entries = std::vector<std::pair<int, int>>;

}  // namespace

TEST(Recipe, CountsAndComparesAsItsRulesSay) {
  struct st_Case {
    char const* what;
    std::function<t_Entries()> run;
    t_Entries expected;
  };
  std::vector<st_Case> const cases = {
      {"-= of an item this recipe lacks leaves a negative entry",
       [] {
         cl_Recipe r = Of({{kA, 2}});
         // 2 - 2 leaves kA at 0 and its entry stays; kB starts from nothing, so 0 - 5 gives -5.
         r -= Of({{kA, 2}, {kB, 5}});
         return Entries(r);
       },
       {{kA, 0}, {kB, -5}}},
      {"Modify with a negative amount on an absent item creates it",
       [] {
         cl_Recipe r;
         r.Modify(kB, -4, true);
         return Entries(r);
       },
       {{kB, -4}}},
      {"SubtractExisting with erase drops entries at exactly 0 and below, ignores the other's "
       "extra items",
       [] {
         cl_Recipe r = Of({{kA, 3}, {kB, 5}, {12, 1}});
         // 3 - 3 = 0 and 1 - 4 = -3 are dropped, 5 - 2 = 3 stays, and item 20 is not created.
         r.SubtractExisting(Of({{kA, 3}, {kB, 2}, {12, 4}, {20, 9}}), true);
         return Entries(r);
       },
       {{kB, 3}}},
      {"SubtractExisting without erase keeps them",
       [] {
         cl_Recipe r = Of({{kA, 3}});
         r.SubtractExisting(Of({{kA, 3}}), false);
         return Entries(r);
       },
       {{kA, 0}}},
      {"+= adds and creates; * multiplies a copy",
       [] {
         cl_Recipe r = Of({{kA, 1}});
         r += Of({{kA, 2}, {kB, 1}});
         return Entries(r * 3);
       },
       {{kA, 9}, {kB, 3}}},
      {"item identifiers are cut to 16 bits",
       [] {
         // 65539 is 0x10003, whose low 16 bits are 3, the same key as kA.
         return Entries(Of({{65536 + kA, 2}}));
       },
       {{kA, 2}}},
  };
  for (st_Case const& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;

  cl_Recipe const need = Of({{kA, 3}, {kB, 2}});
  // Whole multiples of the need: 7 / 3 and 5 / 2 both give 2.
  EXPECT_EQ(Of({{kA, 7}, {kB, 5}}).ExistingCount(need), 2);
  EXPECT_EQ(Of({{kA, 7}}).ExistingCount(need), 0);
  // An empty need gives 0, not an unlimited count.
  EXPECT_EQ(Of({{kA, 7}, {kB, 5}}).ExistingCount(cl_Recipe()), 0);
  EXPECT_EQ(Of({{kA, 7}, {kB, 5}}).ExistingCount(Of({{kA, 3}, {kB, -1}})), 2)
      << "non-positive needs count not";
  EXPECT_TRUE(Of({{kA, 3}, {kB, 2}}).CanBeRemoved(need));
  EXPECT_FALSE(Of({{kA, 3}, {kB, 1}}).CanBeRemoved(need));
  EXPECT_TRUE(Of({{kA, 3}}).CanBeRemoved(Of({{kB, -1}}))) << "an absent item counts 0";

  EXPECT_FALSE(Of({{kA, 3}, {kB, 2}}) == Of({{kA, 3}, {kB, 1}}));
  EXPECT_TRUE(cl_Recipe() == cl_Recipe());
  EXPECT_TRUE(Of({{kA, 3}, {kB, 2}}) == need);

  // 99 is a marker: a failed lookup returns -1 and must leave the caller's amount as it was.
  int amount = 99;
  EXPECT_EQ(need.GetItemByPos(1, amount), kB);
  EXPECT_EQ(amount, 2);
  amount = 99;
  EXPECT_EQ(need.GetItemByPos(need.ItemsCount(), amount), -1);
  EXPECT_EQ(need.GetItemByPos(-1, amount), -1);
  EXPECT_EQ(amount, 99);
  EXPECT_EQ(need.TotalAmount(), 5);
  EXPECT_EQ(need.Amount(kB), 2);
  EXPECT_EQ(need.Amount(40), 0);
}

// Amounts, sums and products stay at the 16-bit limits: a stock of 40,000 never reads -25,536.
TEST(Recipe, AmountsHoldAtTheSixteenBitLimits) {
  cl_Recipe stock = Of({{kA, 40000}});
  EXPECT_EQ(stock.Amount(kA), 32767);
  stock.Modify(kA, 1, false);
  EXPECT_EQ(stock.Amount(kA), 32767);
  // 20000 * 2 = 40000 is held at 32767, and the negative product -40000 at -32768.
  EXPECT_EQ((Of({{kA, 20000}}) * 2).Amount(kA), 32767);
  EXPECT_EQ((Of({{kA, 20000}}) * -2).Amount(kA), -32768);
  EXPECT_EQ(Of({{kA, 30000}, {kB, 30000}}).TotalAmount(), 32767);
  cl_Recipe low = Of({{kA, -30000}});
  low -= Of({{kA, 30000}});
  EXPECT_EQ(low.Amount(kA), -32768);
  // Already at the lower limit, one less must not wrap round to 32767.
  low.SubtractExisting(Of({{kA, 1}}), false);
  EXPECT_EQ(low.Amount(kA), -32768);
}

TEST(Recipe, TheRecordIsTaggedCountThenRawPairsAndLoadingMerges) {
  // Added with item 8 first, yet the record below starts with item 3.
  cl_Recipe const recipe = Of({{kB, 2}, {kA, -3}});
  recordtest::t_Bytes const bytes = recordtest::Written([&](auto& out) { recipe.Save(out); });
  // Little-endian throughout: the count reads 0xCA000002, and -3 is 0xFFFD, stored as FD FF.
  recordtest::t_Bytes const expected = {
      0x02, 0x00, 0x00, 0xCA,  // two entries (tagged count)
      0x03, 0x00, 0xFD, 0xFF,  //   item 3, amount -3
      0x08, 0x00, 0x02, 0x00,  //   item 8, amount 2
  };
  EXPECT_EQ(bytes, expected);

  cl_Recipe loaded = Of({{kA, 7}, {20, 1}});
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& in) { return loaded.Load(in); }));
  EXPECT_EQ(Entries(loaded), (t_Entries{{kA, -3}, {kB, 2}, {20, 1}}))
      << "merged, the loaded amounts winning";
  cl_Recipe fresh;
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& in) { return fresh.Load(in); }));
  EXPECT_EQ(recordtest::Written([&](auto& out) { fresh.Save(out); }), bytes);

  // A count beyond the bytes left, and an untagged (older or damaged) count: nothing changes.
  for (recordtest::t_Bytes damaged :
       {recordtest::t_Bytes{0x03, 0x00, 0x00, 0xCA}, recordtest::t_Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
    // Only the four count bytes are replaced; the two real entries follow. Three entries would
    // need 12 bytes where 8 remain, so Load must refuse before merging, or kA would turn from 7 to
    // -3.
    damaged.insert(damaged.end(), bytes.begin() + 4, bytes.end());
    cl_Recipe kept = Of({{kA, 7}});
    EXPECT_FALSE(recordtest::ReadFrom(damaged, [&](auto& in) { return kept.Load(in); }));
    EXPECT_EQ(Entries(kept), (t_Entries{{kA, 7}}));
  }
}
