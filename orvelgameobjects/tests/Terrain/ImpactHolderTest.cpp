/*
 * These tests drive an impact holder through adds, removals, minute pings, destruction and saving,
 * and check the value it answers with, the entries left and the reports its owner receives. The
 * fixture opens a small Impacts table first, because both the holder's defaults and the types of
 * each new entry are looked up there by id. One table of cases covers the arithmetic of each
 * modification type on a new owner per case. The remaining tests swap the table under the lookup,
 * or compare the saved bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ObjectWorldFixture.h"
#include "RecordStream.h"
#include "services/Log.h"
#include "WorldSavegame.h"

namespace objtest {

// An object that keeps every value its impact holder reports.
class cl_ImpactWatcher : public cl_OrvelObject {
 public:
  // Keeps repeats and order, so a test can tell a missing report from an extra one or from two
  // that changed places.
  void ProcessImpactEffect(int impactID, float value) override {
    m_Reports.emplace_back(impactID, value);
  }
  std::vector<std::pair<int, float>> m_Reports;
};

namespace {

// 1 adds (default 1), 2 is an upper limit (default 15), 3 a bit set, 4 multiplies (default 2),
// 5 adds for a time.
constexpr char kImpactSql[] = R"(
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (1, 'Bonus', 1, 1, 1.0, 3);
INSERT INTO Impacts VALUES (2, 'Cap', 5, 1, 15.0, 0);
INSERT INTO Impacts VALUES (3, 'Flags', 3, 1, 0.0, 0);
INSERT INTO Impacts VALUES (4, 'Factor', 2, 1, 2.0, 0);
INSERT INTO Impacts VALUES (5, 'Boost', 1, 2, 0.0, 0);
)";

// The duration alone does not make an entry timed: the time type comes from the table row of the
// id, so only id 5 counts down here. The source is what RemoveImpact and
// RemoveAllObjectDependendImpacts later match on.
cl_GImpact Entry(uint32_t id, float value, int32_t source = 0, float duration = -1.0f) {
  cl_GImpact impact(id, value, duration);
  impact.SetSource(source);
  return impact;
}

// A bit set is held in the raw bits of a float, so bit 3 is the float whose pattern is 8, not the
// number 8.0.
float Bits(uint32_t bits) { return std::bit_cast<float>(bits); }

// The entries that count down, counted over the entries themselves.
uint32_t TimedEntries(i_GLImpactHolder const& holder) {
  auto const& entries = holder.GetImpactVector();
  return static_cast<uint32_t>(std::count_if(entries.begin(), entries.end(), [](auto const& e) {
    return e.GetTimeType() == cl_GImpact::EN_TIME_TIMED;
  }));
}

using t_Reports = std::vector<std::pair<int, float>>;

// One run on an empty holder: the steps are carried out, then the remaining fields are compared.
// The reports cover every id the steps touch, not just the one in m_ID.
struct st_ImpactCase {
  char const* m_Name;
  std::function<void(i_GLImpactHolder&)> m_Steps;
  uint32_t m_ID;
  float m_Value;     // GetImpactValue afterwards, compared bit for bit
  int m_Count;       // entries of the id left
  bool m_HasRecord;  // a value record is kept
  t_Reports m_Reports;
};

class ImpactHolderTest : public ObjectWorldFixture {
 protected:
  void SetUp() override { Open(kImpactSql); }
};

TEST_F(ImpactHolderTest, EntriesChangeTheValueAndReportIt) {
  st_ImpactCase const cases[] = {
      {"two adds on a default of 1, then each removed",
       [](i_GLImpactHolder& h) {
         // The default takes part in the sum: 1 + 5 = 6, then 6 + 3 = 9. Removing source 7 leaves
         // 4, and removing the last entry drops the record too, so the final 1 is the table's
         // default.
         h.AddImpact(Entry(1, 5.0f, 7));
         h.AddImpact(Entry(1, 3.0f, 8));
         EXPECT_EQ(h.GetImpactValue(1), 9.0f);
         h.RemoveImpact(1, 7);
         EXPECT_EQ(h.GetImpactValue(1), 4.0f);
         h.RemoveImpact(1, 8);
       },
       1,
       1.0f,
       0,
       false,
       {{1, 6.0f}, {1, 9.0f}, {1, 4.0f}, {1, 1.0f}}},
      {"an upper limit below the value, removed again: the other limit is found again",
       [](i_GLImpactHolder& h) {
         // A limit cannot be undone by arithmetic. When the 10 goes, the value must come from what
         // is left, the smaller of the default 15 and the remaining 12.
         h.AddImpact(Entry(2, 12.0f, 1));
         h.AddImpact(Entry(2, 10.0f, 2));
         EXPECT_EQ(h.GetImpactValue(2), 10.0f);
         h.RemoveImpact(2, 2);
       },
       2,
       12.0f,
       1,
       true,
       {{2, 12.0f}, {2, 10.0f}, {2, 12.0f}}},
      {"a limit that is not in force goes without a report",
       [](i_GLImpactHolder& h) {
         // 14 is above the 12 in force, so neither adding nor removing it moves the value, and the
         // first add gives the only report.
         h.AddImpact(Entry(2, 12.0f, 1));
         h.AddImpact(Entry(2, 14.0f, 2));
         h.RemoveImpact(2, 2);
       },
       2,
       12.0f,
       1,
       true,
       {{2, 12.0f}}},
      {"a timed entry of 2 minutes lives through two minute pings and ends at the third",
       [](i_GLImpactHolder& h) {
         // The time left goes 2, 1, 0, and an entry at 0 is still in force. The next ping removes
         // it and reports the return to the default 0.
         h.AddImpact(Entry(5, 4.0f, 0, 2.0f));
         h.GetOwner()->PingMinute();
         h.GetOwner()->PingMinute();
         EXPECT_EQ(h.GetImpactCount(5), 1);
         EXPECT_EQ(h.GetMaxTimeleft(5), 0.0f);
         h.GetOwner()->PingMinute();
       },
       5,
       0.0f,
       0,
       false,
       {{5, 4.0f}, {5, 0.0f}}},
      {"timed entries that go before they run out: by their source, with their object, all",
       [](i_GLImpactHolder& h) {
         // The sum of id 5 runs 4, 6, 7, then 3 without source 7 and 1 without source 8. Object 8
         // also holds an entry of id 1, and its report comes before that of id 5 although it was
         // added later. DestroyAllImpacts is silent, and the closing add gives 3, not 4, which
         // shows that nothing of the old sum survived.
         h.AddImpact(Entry(5, 4.0f, 7, 30.0f));
         h.AddImpact(Entry(5, 2.0f, 8, 30.0f));
         h.AddImpact(Entry(5, 1.0f, 9, 30.0f));
         h.AddImpact(Entry(1, 5.0f, 8));
         h.RemoveImpact(5, 7);
         EXPECT_EQ(h.GetTimedEntryCount(), 2u);
         h.RemoveAllObjectDependendImpacts(8);
         EXPECT_EQ(h.GetTimedEntryCount(), 1u);
         h.GetOwner()->PingMinute();
         EXPECT_EQ(h.GetMaxTimeleft(5), 29.0f);
         h.DestroyAllImpacts();
         EXPECT_EQ(h.GetTimedEntryCount(), 0u);
         h.AddImpact(Entry(5, 3.0f, 0, 1.0f));
       },
       5,
       3.0f,
       1,
       true,
       {{5, 4.0f}, {5, 6.0f}, {5, 7.0f}, {1, 6.0f}, {5, 3.0f}, {1, 1.0f}, {5, 1.0f}, {5, 3.0f}}},
      {"bits 3 and 35 are the same bit",
       [](i_GLImpactHolder& h) {
         // The bit number wraps at 32, so 35 means bit 3. The second add leaves the value alone
         // but is still reported, and both entries are kept.
         h.AddImpact(Entry(3, 3.0f, 1));
         h.AddImpact(Entry(3, 35.0f, 2));
       },
       3,
       Bits(1u << 3),
       2,
       true,
       {{3, Bits(1u << 3)}, {3, Bits(1u << 3)}}},
      {"a factor of 0 changes nothing, added or removed",
       [](i_GLImpactHolder& h) {
         // The value stays at 2 * 3 = 6, where plain multiplication would give 0. Unlike an idle
         // limit, the ineffective factor is reported both when added and when removed.
         h.AddImpact(Entry(4, 3.0f, 1));
         h.AddImpact(Entry(4, 0.0f, 2));
         h.RemoveImpact(4, 2);
       },
       4,
       6.0f,
       1,
       true,
       {{4, 6.0f}, {4, 6.0f}, {4, 6.0f}}},
      {"removing an impact without entries drops its stale value record",
       [](i_GLImpactHolder& h) {
         // Passing true creates a value record with no entry behind it. The removal finds nothing
         // to take away, yet the 40 must not outlive it.
         h.GetImpactData(1, true)->m_fValue = 40.0f;
         h.RemoveImpact(1, 0);
       },
       1,
       1.0f,
       0,
       false,
       {}},
      {"destroying every impact reports nothing",
       [](i_GLImpactHolder& h) {
         h.AddImpact(Entry(1, 5.0f));
         h.DestroyAllImpacts();
       },
       1,
       1.0f,
       0,
       false,
       {{1, 6.0f}}},
      {"entries of an object go when the object does, those of others stay",
       [](i_GLImpactHolder& h) {
         // Object 30 has entries under two ids: id 1 falls from 8 to 3 and id 4 from 6 back to its
         // default 2, while the 2 from object 31 stays.
         h.AddImpact(Entry(1, 5.0f, 30));
         h.AddImpact(Entry(4, 3.0f, 30));
         h.AddImpact(Entry(1, 2.0f, 31));
         h.RemoveAllObjectDependendImpacts(30);
       },
       1,
       3.0f,
       1,
       true,
       {{1, 6.0f}, {4, 6.0f}, {1, 8.0f}, {1, 3.0f}, {4, 2.0f}}},
  };
  for (st_ImpactCase const& c : cases) {
    SCOPED_TRACE(c.m_Name);
    cl_SmartPointer<cl_ImpactWatcher> watcher = new cl_ImpactWatcher();
    i_GLImpactHolder& holder = watcher->GetImpactHolder();
    c.m_Steps(holder);
    // Comparing bit patterns keeps the check exact for bit sets, whose floats are far too small
    // for a tolerance to tell apart.
    EXPECT_EQ(std::bit_cast<uint32_t>(holder.GetImpactValue(c.m_ID)),
              std::bit_cast<uint32_t>(c.m_Value));
    EXPECT_EQ(holder.GetImpactCount(c.m_ID), c.m_Count);
    EXPECT_EQ(holder.GetImpactData(c.m_ID) != nullptr, c.m_HasRecord);
    EXPECT_EQ(watcher->m_Reports, c.m_Reports);
    // The holder's own count of timed entries has to stay in step with its entries after every
    // kind of removal.
    EXPECT_EQ(holder.GetTimedEntryCount(), TimedEntries(holder));
  }
}

TEST_F(ImpactHolderTest, DefaultsComeFromTheTableAndEntriesTakeTheirTypesFromIt) {
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(4), 2.0f);
  EXPECT_EQ(i_GLImpactHolder::GetEffectIdxFromLookup(1), 3u);
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(99), 0.0f);
  cl_GImpact const timed(5, 1.0f, 3.0f);
  EXPECT_EQ(timed.GetModType(), cl_GImpact::EN_MOD_ADD);
  EXPECT_EQ(timed.GetTimeType(), cl_GImpact::EN_TIME_TIMED);
  // An id without a row gets 0 for both types, even with a positive duration.
  cl_GImpact const unlisted(77, 1.0f, 3.0f);
  EXPECT_EQ(unlisted.GetModType(), 0);
  EXPECT_EQ(unlisted.GetTimeType(), 0);
}

TEST_F(ImpactHolderTest, MoreImpactTypesThanTheLookupHoldsAreLoggedAndCut) {
  DropDatabase();
  MakeDatabase(std::string(kImpactSql) +
               "INSERT INTO Impacts VALUES (5000, 'Far', 1, 1, 9.0, 2);\n");
  // The new table is read at the next query, so the log capture has to be in place before that
  // query to see the error.
  i_GLImpactHolder::ResetDefaultLookup();
  yarvo::services::cl_LogCapture log;
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(4), 2.0f);
  EXPECT_TRUE(log.Contains(yarvo::services::EN_LOG_LEVEL_ERROR,
                           "Too many impact types for lookup. Using only 4096 of 5001"));
  // Ids up to 5000 would need 5001 slots. The row lies beyond the 4096 kept, so its default of 9
  // reads as 0, like an id without a row.
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(5000), 0.0f);
}

// A second database in the same process (the next world of a test run or a benchmark) brings
// its own defaults with the world's tables: none of the first stays behind.
TEST_F(ImpactHolderTest, TheDefaultsAreReadAgainWithTheNextDatabasesTables) {
  // This query fills the lookup from the first table, so a value left behind would show up below.
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(4), 2.0f);
  DropDatabase();
  MakeDatabase(R"(
CREATE TABLE Impacts (id INTEGER PRIMARY KEY, name TEXT, modtype INTEGER, timetype INTEGER,
  defaultvalue REAL, effecttype INTEGER);
INSERT INTO Impacts VALUES (4, 'Factor', 2, 1, 0.0, 0);
)");
  // Here the world's own table loading has to renew the lookup, with no direct call to
  // ResetDefaultLookup.
  cl_OrvelWorld::FillProductInfo();
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(4), 0.0f);
  EXPECT_EQ(i_GLImpactHolder::GetDefaultValueFromLookup(2), 0.0f) << "a row the new table lacks";
  auto* fresh = Make();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetImpact(4), 0.0f);
}

// Save, load into a fresh world, save: the same bytes, and the loaded holder answers alike.
TEST_F(ImpactHolderTest, TheRecordRoundTripsThroughAWorld) {
  auto* carrier = Make();
  ASSERT_NE(carrier, nullptr);
  i_GLImpactHolder& holder = carrier->GetImpactHolder();
  // The four entries cover an add, a bit set, a timed add and a limit, with and without a source.
  holder.AddImpact(Entry(1, 5.0f, 7));
  holder.AddImpact(Entry(3, 35.0f));
  holder.AddImpact(Entry(5, 2.5f, 0, 4.0f));
  holder.AddImpact(Entry(2, 11.0f, 9));
  std::vector<unsigned char> const first = worldsave::SaveWorld(*m_spWorld);
  bool loaded = false;
  cl_SmartPointer<yarvo::playcore::cl_SimWorld> again = worldsave::LoadWorld(first, &loaded);
  ASSERT_TRUE(loaded);
  ASSERT_NE(yarvo::DynamicCast<cl_OrvelWorld>(static_cast<yarvo::cl_Root*>(again.Get())), nullptr);
  // Equal bytes on the second save show that loading lost or altered nothing that is stored.
  EXPECT_EQ(worldsave::SaveWorld(*again), first);
  auto* copy = yarvo::DynamicCast<cl_OrvelObject>(
      static_cast<yarvo::cl_Root*>(again->GetObjectByID(carrier->GetID())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetImpactHolder().GetImpactVector().size(), holder.GetImpactVector().size());
  EXPECT_EQ(copy->GetImpactHolder().GetImpactValue(1), 6.0f);
  EXPECT_EQ(copy->GetImpactHolder().GetMaxTimeleft(5), 4.0f);
  EXPECT_EQ(copy->GetImpactHolder().GetTimedEntryCount(), 1u);
  EXPECT_EQ(std::bit_cast<uint32_t>(copy->GetImpactHolder().GetImpactValue(3)), 1u << 3);
  again->Exit();
}

// The record's raw layout, and a record whose counts promise more than it holds.
TEST_F(ImpactHolderTest, TheRecordIsRawBytesAndACountBeyondTheBytesFailsWhole) {
  i_GLImpactHolder holder;
  holder.AddImpact(Entry(1, 5.0f, 7));
  recordtest::t_Bytes const bytes = recordtest::Written([&](auto& out) { holder.Save(out); });
  std::vector<unsigned char> const expected = {
      0x01, 0x00, 0x00, 0xCA,                          // one value record (tagged count)
      0x01, 0x00, 0x00, 0x00,                          //   id 1
      0x00, 0x00, 0x80, 0x3F,                          //   default 1.0
      0x00, 0x00, 0xC0, 0x40,                          //   value 6.0
      0x01, 0x00, 0x00, 0xCA,                          // one entry (tagged count)
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //   id 1, modtype 1 (add)
      0x00, 0x00, 0xA0, 0x40, 0x01, 0x00, 0x00, 0x00,  //   value 5.0, time type 1
      0x00, 0x00, 0x80, 0xBF, 0x07, 0x00, 0x00, 0x00,  //   duration -1.0, source 7
  };
  EXPECT_EQ(bytes, expected);

  recordtest::t_Bytes damaged = bytes;
  // Offset 16 is the low byte of the entry count: 4 bytes of value count plus 12 of value record
  // come before it. The value record itself is intact, yet it must not remain in the holder once
  // the second entry cannot be read.
  damaged[16] = 0x02;  // two entries, the bytes of one
  i_GLImpactHolder fresh;
  EXPECT_FALSE(recordtest::ReadFrom(damaged, [&](auto& in) { return fresh.Load(in); }));
  EXPECT_TRUE(fresh.GetImpactValues().empty());
  EXPECT_TRUE(fresh.GetImpactVector().empty());
}

}  // namespace
}  // namespace objtest
