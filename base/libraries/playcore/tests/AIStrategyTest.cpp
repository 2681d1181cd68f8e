// Strategy weights and the AI base: the weight rules, bit-exact results of a series of impacts,
// the character types of the data pack, and the savegame records.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DatabaseFixture.h"
#include "kernel/MemberProperty.h"
#include "kernel/SerializeStream.h"
#include "playcore/AIBase.h"
#include "playcore/AIStrategy.h"
#include "services/Database.h"
#include "services/FileSystem.h"
#include "services/MemStream.h"

namespace {

using namespace yarvo::playcore;
using yarvo::cl_SmartPointer;
using yarvo::kernel::cl_SerializeStream;
using yarvo::services::cl_MemStream;

// What each of three free types gets when they share a sum of 1 equally, as in "Four".
constexpr float kThird = 1.0f / 3.0f;

// Character tables for the rules: "Four" is fixed at 0 then three free types, "Mixed" has a type
// fixed at 2 between two free ones.
char const kCharacterSql[] = R"(
CREATE TABLE Four (id INTEGER PRIMARY KEY, name TEXT, is_fixed_value INTEGER, fixed_value REAL);
INSERT INTO Four VALUES (0, 'Idle', 1, 0.0), (1, 'A', 0, 0.0), (2, 'B', 0, 0.0), (3, 'C', 0, 0.0);
CREATE TABLE Mixed (id INTEGER PRIMARY KEY, name TEXT, is_fixed_value INTEGER, fixed_value REAL);
INSERT INTO Mixed VALUES (0, 'A', 0, 0.0), (1, 'Pinned', 1, 2.0), (2, 'B', 0, 0.0);
)";

std::vector<float> Weights(cl_StrategyWeights const& table) {
  std::vector<float> out;
  for (int i = 0; i < table.GetSize(); ++i) out.push_back(table.Get(i));
  return out;
}

// Compares tables by bit pattern, so even a difference in the last place of a float shows, which a
// comparison with a tolerance would let pass.
std::vector<uint32_t> Bits(cl_StrategyWeights const& table) {
  std::vector<uint32_t> out;
  for (int i = 0; i < table.GetSize(); ++i) out.push_back(std::bit_cast<uint32_t>(table.Get(i)));
  return out;
}

float FreeSum(cl_StrategyWeights const& table) { return table.Sum(-1); }

// The bytes `save` writes outside a whole save.
template <class Save>
std::vector<uint8_t> Body(Save save) {
  cl_SerializeStream stream;
  cl_MemStream memory;
  stream.SetStream(&memory);
  save(stream);
  // The memory stream was declared last and is destroyed first, so the serialize stream must let
  // go of it before the function ends.
  stream.SetStream(nullptr);
  return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
}

// Hands back what `load` answers instead of checking it here, because the tests also feed in
// damaged records that have to fail.
template <class Load>
bool LoadBody(std::vector<uint8_t> const& bytes, Load load) {
  cl_SerializeStream stream;
  cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
  stream.SetStream(&memory);
  bool const loaded = load(stream);
  stream.SetStream(nullptr);
  return loaded;
}

class AIWeights : public dbtest::DatabaseFixture {
 protected:
  void SetUp() override { MakeDatabase(kCharacterSql); }
  // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value; after a
  // failed read the test still gets a base.
  cl_SmartPointer<cl_AIBase> Base(char const* table) {
    cl_SmartPointer<cl_AIBase> base = new cl_AIBase();
    EXPECT_TRUE(base->ReadCharacterTypes(table));
    return base;
  }
};

TEST_F(AIWeights, Rules) {
  struct Case {
    char const* name;
    char const* table;  // null: Init without a base
    std::function<float(cl_AIStrategy&)> act;
    // Compared with what the action returns, while `current` is compared with the whole table
    // afterwards, so a wrong effect on the neighbours shows as well.
    float result;  // what the action answers
    std::vector<float> current;
    int nonFixed;
  };
  auto none = [](cl_AIStrategy&) { return 0.0f; };
  // In "Four" the free weights keep a sum of 1: when one drops to 0 the other two rise from a
  // third to 0.5 each, and when one reaches 1 they drop to 0. The fixed entry of "Mixed" stands
  // outside that sum, so 2 + 5 = 7 leaves both free weights at 0.5.
  std::vector<Case> const cases = {
      {"fixed at 0, three free", "Four", none, 0.0f, {0.0f, kThird, kThird, kThird}, 3},
      {"no base: three free weights of 0", nullptr, none, 0.0f, {0.0f, 0.0f, 0.0f}, 0},
      {"a fixed entry takes any delta alone",
       "Mixed",
       [](cl_AIStrategy& s) { return s.Get().Modify(1, 5.0f, nullptr); },
       7.0f,
       {0.5f, 7.0f, 0.5f},
       2},
      {"a free entry pushed below 0 becomes 0",
       "Four",
       [](cl_AIStrategy& s) { return s.Get().Modify(2, -2.0f, nullptr); },
       0.0f,
       {0.0f, 0.5f, 0.0f, 0.5f},
       3},
      {"a free entry pushed past 1 becomes 1",
       "Four",
       [](cl_AIStrategy& s) { return s.Get().Modify(3, 4.0f, nullptr); },
       1.0f,
       {0.0f, 0.0f, 0.0f, 1.0f},
       3},
      {"not a number counts as 0",
       "Four",
       [](cl_AIStrategy& s) {
         return s.Get().Modify(1, std::bit_cast<float>(0x7FC00000u), nullptr);
       },
       0.0f,
       {0.0f, 0.0f, 0.5f, 0.5f},
       3},
      {"outside the table",
       "Four",
       [](cl_AIStrategy& s) { return s.Get().Modify(4, 0.5f, nullptr); },
       -1.0f,
       {0.0f, kThird, kThird, kThird},
       3},
      {"outside the table reads -1",
       "Four",
       [](cl_AIStrategy& s) { return s.Get().Get(-1); },
       -1.0f,
       {0.0f, kThird, kThird, kThird},
       3},
      {"an impact of 0 changes nothing",
       "Four",
       [](cl_AIStrategy& s) {
         s.Impact(en_StrategyValue(1), 0.0f);
         return s.GetMain().Get(1);
       },
       kThird,
       {0.0f, kThird, kThird, kThird},
       3},
  };
  for (Case const& c : cases) {
    cl_SmartPointer<cl_AIBase> base = c.table ? Base(c.table) : nullptr;
    cl_SmartPointer<cl_AIStrategy> strategy = new cl_AIStrategy();
    strategy->Init(base);
    // Checked before the action runs, so this is the count that Init leaves in the main table.
    EXPECT_EQ(strategy->GetMain().GetSizeNonFixed(), c.nonFixed) << c.name;
    EXPECT_FLOAT_EQ(c.act(*strategy), c.result) << c.name;
    std::vector<float> const current = Weights(strategy->Get());
    // A size mismatch has to end the test here, since the loop below indexes both vectors by the
    // size of the first.
    ASSERT_EQ(current.size(), c.current.size()) << c.name;
    for (size_t i = 0; i < current.size(); ++i)
      EXPECT_FLOAT_EQ(current[i], c.current[i]) << c.name << " " << i;
  }
  cl_StrategyWeights mixed;
  mixed.Init(Base("Mixed"));
  EXPECT_TRUE(mixed.IsFixed(1));
  EXPECT_FALSE(mixed.IsFixed(0));
  // Index 3 lies past the three entries of "Mixed" and is answered with false, not treated as
  // fixed.
  EXPECT_FALSE(mixed.IsFixed(3));
}

// The current weight moves by half the impact, the others making room in proportion to the main
// weights; the main weight moves by a twentieth.
TEST_F(AIWeights, ImpactSpreadsByTheMainWeights) {
  cl_SmartPointer<cl_AIStrategy> strategy = new cl_AIStrategy();
  strategy->Init(Base("Four"));
  strategy->Impact(en_StrategyValue(2), 0.6f);
  cl_StrategyWeights const& current = strategy->Get();
  // Half of 0.6 is 0.3, so the weight goes from 0.3333 to 0.6333. The other two started equal and
  // end equal, at about 0.1833 each, which keeps the sum at 1.
  EXPECT_NEAR(current.Get(2), kThird + 0.3f, 1e-6f);
  EXPECT_FLOAT_EQ(current.Get(1), current.Get(3));
  EXPECT_NEAR(FreeSum(current), 1.0f, 1e-6f);
  EXPECT_EQ(current.Get(0), 0.0f);
  // A twentieth of 0.6 is 0.03, which takes the main weight from 0.3333 to 0.3633.
  EXPECT_NEAR(strategy->GetMain().Get(2), kThird + 0.03f, 1e-6f);
  EXPECT_NEAR(FreeSum(strategy->GetMain()), 1.0f, 1e-6f);

  // With main weights that differ, the others give room in the ratio of their main weights.
  strategy->Init(Base("Four"));
  strategy->GetMain().Modify(1, 0.2f, nullptr);  // main 0, 0.5333, 0.2333, 0.2333
  // Both tables start from the same uneven weights, so what entries 1 and 3 lose below comes from
  // the one Modify call alone.
  strategy->Get() = strategy->GetMain();
  float const before1 = strategy->Get().Get(1);
  float const before3 = strategy->Get().Get(3);
  // The 0.3 is taken from entries 1 and 3 in the ratio 0.5333 to 0.2333, about 0.209 and 0.091, a
  // quotient near 2.29.
  strategy->Get().Modify(2, 0.3f, &strategy->GetMain());
  float const gave1 = before1 - strategy->Get().Get(1);
  float const gave3 = before3 - strategy->Get().Get(3);
  // The quotient alone would also come out positive if both entries had grown, so the direction is
  // checked first.
  EXPECT_GT(gave1, 0.0f);
  EXPECT_NEAR(gave1 / gave3, strategy->GetMain().Get(1) / strategy->GetMain().Get(3), 0.05f);
}

// Every peer must come out of the same impacts with the same bits.
TEST_F(AIWeights, ASeriesOfImpactsGivesFixedBits) {
  cl_SmartPointer<cl_AIStrategy> strategy = new cl_AIStrategy();
  strategy->Init(Base("Mixed"));
  strategy->GetMain().ModifyTowards(strategy->Get(), 0.5f, -1);
  struct Impact {
    int index;
    float value;
  };
  // The impacts mix both free entries, the fixed one and values large enough to hit a limit. Main
  // entry 2 goes 0.5, 0.47, 0.4525, 0.5275, 0.6275, 0.6225, 0.626, a twentieth of each impact at a
  // time. In the current table the impact of -2 would push entry 0 from 0.775 below 0, so it stops
  // at 0 and entry 2 becomes 1.
  for (Impact const& i : {Impact{0, 0.6f}, Impact{2, -0.35f}, Impact{1, 0.25f}, Impact{2, 1.5f},
                          Impact{0, -2.0f}, Impact{0, 0.1f}, Impact{2, 0.07f}}) {
    strategy->Impact(en_StrategyValue(i.index), i.value);
  }
  // After the impacts current entry 0 is about 0.015; a quarter of the way to the main 0.374
  // brings it to 0.10475. The fixed entry stays at 2.125 and does not move towards 2.0125.
  strategy->Get().ModifyTowards(strategy->GetMain(), 0.25f, 1);
  // The order of the float operations is part of what is tested: regrouping a sum in the weight
  // code can change the last bit and fail here, although the rounded values still agree.
  EXPECT_EQ(Bits(strategy->GetMain()), (std::vector<uint32_t>{
                                           0x3EBF7CECu,  // 0.37400...
                                           0x4000CCCDu,  // 2.0125, fixed: 2 + 0.25 / 20
                                           0x3F20418Au,  // 0.62600...
                                       }));
  EXPECT_EQ(Bits(strategy->Get()), (std::vector<uint32_t>{
                                       0x3DD68728u,  // 0.10475...
                                       0x40080000u,  // 2.125, fixed: 2 + 0.25 / 2
                                       0x3F652F1Bu,  // 0.89525...
                                   }));
}

// Entries go out byte by byte: the flag, three zeros, the float low byte first.
TEST_F(AIWeights, TableRecordBytes) {
  cl_StrategyWeights table;
  table.Init(Base("Mixed"));
  std::vector<uint8_t> const bytes = Body([&](cl_SerializeStream& s) { table.Save(s); });
  // Eight bytes of head and eight for each of the three entries make 32. The damaged cases below
  // rely on this layout, with the size at offset 0 and the count of free entries at offset 4.
  std::vector<uint8_t> const expected = {
      0x03, 0x00, 0x00, 0x00,                          // size 3
      0x02, 0x00, 0x00, 0x00,                          // two free entries
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F,  // free, 0.5
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // fixed, 2.0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F,  // free, 0.5
  };
  EXPECT_EQ(bytes, expected);
  cl_StrategyWeights loaded;
  ASSERT_TRUE(LoadBody(bytes, [&](cl_SerializeStream& s) { return loaded.Load(s); }));
  EXPECT_EQ(Weights(loaded), Weights(table));
  EXPECT_EQ(loaded.GetSizeNonFixed(), 2);
  EXPECT_TRUE(loaded.IsFixed(1));

  // Damaged records fail whole and leave the table as it was.
  struct Case {
    char const* name;
    std::vector<uint8_t> bytes;
  };
  // Works on a copy, so each damaged record differs from the good one in a single word.
  auto with = [&](size_t at, std::vector<uint8_t> const& word) {
    std::vector<uint8_t> out = bytes;
    std::copy(word.begin(), word.end(), out.begin() + static_cast<long>(at));
    return out;
  };
  // Four entries would need 40 bytes where 32 are present, and 0xFFFFFFFF reads as -1. The count
  // of 3 contradicts the two entries flagged free, and six bytes end in the middle of that count.
  for (Case const& c :
       {Case{"more entries than bytes", with(0, {0x04, 0, 0, 0})},
        Case{"a huge size", with(0, {0xFF, 0xFF, 0xFF, 0x7F})},
        Case{"a negative size", with(0, {0xFF, 0xFF, 0xFF, 0xFF})},
        Case{"a count of free entries that is wrong", with(4, {0x03, 0, 0, 0})},
        Case{"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6)}}) {
    EXPECT_FALSE(LoadBody(c.bytes, [&](cl_SerializeStream& s) { return loaded.Load(s); }))
        << c.name;
    // `loaded` still holds the good table from above, so a load that stored entries before it had
    // checked the record would show here.
    EXPECT_EQ(Weights(loaded), Weights(table)) << c.name;
  }
  // A table sized without character infos counts no free entries, and loads so.
  cl_StrategyWeights plain;
  // This record has size 3 and a free count of 0, so a stricter check of the count on loading must
  // still let it through.
  plain.Init(nullptr);
  EXPECT_TRUE(LoadBody(Body([&](cl_SerializeStream& s) { plain.Save(s); }),
                       [&](cl_SerializeStream& s) { return loaded.Load(s); }));
  EXPECT_EQ(loaded.GetSize(), 3);
}

// A whole savegame keeps the base's types, pause flag and table name; a record of class version
// 1 holds nothing of it.
TEST_F(AIWeights, AIBaseSavegame) {
  cl_SmartPointer<cl_AIBase> base = Base("Mixed");
  auto* toggle =
      static_cast<yarvo::kernel::cl_FunctionMemberProperty*>(base->GetProperty("Pause/Unpause"));
  ASSERT_NE(toggle, nullptr);
  toggle->Run();
  EXPECT_TRUE(base->IsPaused());
  // The class version is static and shared by every cl_AIBase, so it is changed only while writing
  // and put back before returning. The EXPECT lets a failed save go on to the line that restores
  // it.
  auto save = [&](unsigned version) {
    unsigned const current = cl_AIBase::m_cs.m_ClassVersion;
    cl_AIBase::m_cs.m_ClassVersion = version;
    cl_SerializeStream out;
    out.AddSerializeable(*base);
    cl_MemStream memory;
    EXPECT_TRUE(out.Save(memory));
    cl_AIBase::m_cs.m_ClassVersion = current;
    return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
  };
  // Answers null when the stream fails or does not hold exactly one object, and the callers assert
  // on that before they use the result.
  auto load = [](std::vector<uint8_t> const& bytes) -> cl_SmartPointer<cl_AIBase> {
    cl_MemStream memory(bytes.data(), static_cast<int>(bytes.size()), false);
    cl_SerializeStream in;
    if (!in.Load(memory) || in.GetSerializeableCnt() != 1) return nullptr;
    return yarvo::DynamicCast<cl_AIBase>(in.GetSerializeable(0));
  };
  cl_SmartPointer<cl_AIBase> loaded = load(save(2));
  ASSERT_NE(loaded, nullptr);
  int count = 0;
  t_AICharacterInfo const* infos = loaded->GetCharacter(count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(infos[1].m_Fixed, 1);
  EXPECT_EQ(infos[1].m_Value, 2.0f);
  EXPECT_TRUE(loaded->IsPaused());
  EXPECT_STREQ(loaded->GetCharacterTable().GetBuffer(), "Mixed");
  // The name is looked up in the database through the saved table name, so this also needs the
  // fixture's database to be present.
  EXPECT_STREQ(loaded->CharacterType2String(1).GetBuffer(), "Pinned");

  // (The stream notes the bytes this record leaves unread and skips them.)
  cl_SmartPointer<cl_AIBase> old = load(save(1));
  ASSERT_NE(old, nullptr);
  // `count` still holds 3 from the first load, so reading 0 afterwards shows that the call has
  // written it.
  old->GetCharacter(count);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(old->GetCharacterTable().IsEmpty());
}

TEST_F(AIWeights, AStrategyRecordHoldsBothTables) {
  cl_SmartPointer<cl_AIStrategy> strategy = new cl_AIStrategy();
  strategy->Init(Base("Four"));
  // The impact sets the two tables apart, about 0.533 in the current one against 0.353 in the main
  // one for entry 3, so loading them in the wrong order would be noticed.
  strategy->Impact(en_StrategyValue(3), 0.4f);
  std::vector<uint8_t> const bytes = Body([&](cl_SerializeStream& s) { strategy->Save(s); });
  // Two tables, each with eight bytes of head and four entries of eight bytes, give 80 bytes.
  EXPECT_EQ(bytes.size(), 2u * (8u + 4u * 8u));
  cl_SmartPointer<cl_AIStrategy> loaded = new cl_AIStrategy();
  ASSERT_TRUE(LoadBody(bytes, [&](cl_SerializeStream& s) { return loaded->Load(s); }));
  EXPECT_EQ(Bits(loaded->GetMain()), Bits(strategy->GetMain()));
  EXPECT_EQ(Bits(loaded->Get()), Bits(strategy->Get()));
  // The second table cut short: neither is taken.
  cl_SmartPointer<cl_AIStrategy> fresh = new cl_AIStrategy();
  // Gives the strategy three entries where the record has four. The first 40 bytes, a whole main
  // table, survive the cut, so a size of 4 below would mean that it was taken before the second
  // table had been read.
  fresh->Init(nullptr);
  std::vector<uint8_t> const cut(bytes.begin(), bytes.end() - 3);
  EXPECT_FALSE(LoadBody(cut, [&](cl_SerializeStream& s) { return fresh->Load(s); }));
  EXPECT_EQ(fresh->GetMain().GetSize(), 3);
}

// The data pack's character types: type 0 of the folder-built plans fixed at 1, free types and a
// gap, which counts as fixed at 0.
TEST(AIDataPack, CharacterTypes) {
  auto* files = yarvo::services::cl_FileSystem::GetInstance();
  ASSERT_TRUE(files->Init(ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR, ORVELII_DATA_PACK_DIR));
  ASSERT_TRUE(yarvo::services::cl_Database::Create()->Import("db/tables.dbt"));
  cl_SmartPointer<cl_AIBase> base = new cl_AIBase();
  ASSERT_TRUE(base->ReadCharacterTypes("AICharacterType"));
  cl_StrategyWeights weights;
  weights.Init(base);
  // Type 0 is fixed and stays outside the shared sum, so the free types 1, 2 and 4 get a third
  // each although the whole table adds up to 2.
  EXPECT_EQ(Weights(weights), (std::vector<float>{1.0f, kThird, kThird, 0.0f, kThird}));
  EXPECT_TRUE(weights.IsFixed(3));
  EXPECT_EQ(weights.GetSizeNonFixed(), 3);
  struct Case {
    int type;
    char const* name;
  };
  // The gap at 3 lies inside the table and reads "(invalid_type)", while 5 and -1 lie outside it
  // and read "(error)".
  for (Case const& c : {Case{1, "Trader"}, Case{4, "Schemer"}, Case{3, "(invalid_type)"},
                        Case{5, "(error)"}, Case{-1, "(error)"}}) {
    EXPECT_STREQ(base->CharacterType2String(c.type).GetBuffer(), c.name) << c.type;
  }
  // A missing table changes nothing.
  EXPECT_FALSE(base->ReadCharacterTypes("NoSuchTable"));
  // The name of the last table that was read successfully stays, so the lookups by type go on
  // working after a failed read.
  EXPECT_STREQ(base->GetCharacterTable().GetBuffer(), "AICharacterType");
  EXPECT_EQ(weights.GetSize(), 5);
  // The database has gone from under a base that read it.
  yarvo::services::cl_Database::DestroyInstance();
  // The base keeps the table's name but not the names of the types, so without the database the
  // lookup answers with a marker text, even for type 1, which was found before.
  EXPECT_STREQ(base->CharacterType2String(1).GetBuffer(), "(invalid_table)");
  yarvo::services::cl_FileSystem::DestroyInstance();
}

}  // namespace
