// Game time values: normalisation across round boundaries (before round 0 too), the total of
// minutes, the seasons and the saved record with its older layout.
#include <gtest/gtest.h>

#include "RecordStream.h"
#include "orvelgameobjects/OrvelTime.h"
#include "services/Date.h"

namespace yarvo::orvelgameobjects {
namespace {

using recordtest::t_Bytes;

struct st_Fields {
  int round, hour, minute;
};

// Besides the three getters this checks the total, worked out from the expected fields: {3, 7, 5}
// must also give 3 * 1440 + 7 * 60 + 5 = 4745. The formula holds before round 0 too, where {-1,
// 23, 0} is -60, one hour before the start.
void ExpectFields(cl_OrvelTime const& time, st_Fields expected, char const* what) {
  EXPECT_EQ(time.Round(), expected.round) << what;
  EXPECT_EQ(time.Hour(), expected.hour) << what;
  EXPECT_EQ(time.Minute(), expected.minute) << what;
  EXPECT_EQ(time.GetTotal(), (expected.round * 24 + expected.hour) * 60 + expected.minute) << what;
}

TEST(OrvelTime, NormalisingCarriesIntoTheRoundTowardMinusInfinity) {
  struct st_Case {
    char const* what;
    st_Fields start;
    int hour, minute;  // SetHour, then SetMinute on the result
    st_Fields expected;
  } const cases[] = {
      {"hour -24 of round 0", {0, 5, 0}, -24, 0, {-1, 0, 0}},
      {"hour -1 of round 0", {0, 5, 0}, -1, 0, {-1, 23, 0}},
      {"hour 24 carries a round", {2, 0, 30}, 24, 30, {3, 0, 30}},
      {"minute 61", {0, 10, 0}, 10, 61, {0, 11, 1}},
      {"minute -1 at midnight", {1, 0, 0}, 0, -1, {0, 23, 59}},
  };
  for (auto const& c : cases) {
    cl_OrvelTime time(c.start.round, c.start.hour, c.start.minute);
    // Each setter normalises on its own, and the minute works on the result of the hour. In the
    // last case hour 0 leaves {1, 0, 0} as it is, then minute -1 borrows through the hour and the
    // round to reach {0, 23, 59}.
    time.SetHour(c.hour);
    time.SetMinute(c.minute);
    ExpectFields(time, c.expected, c.what);
  }
}

TEST(OrvelTime, TotalsMakeTheFieldsAndCompareTheTimes) {
  cl_OrvelTime time;
  time = 1440 * 3 + 60 * 7 + 5;
  ExpectFields(time, {3, 7, 5}, "from a total");
  time.AddMinutes(55);
  ExpectFields(time, {3, 8, 0}, "55 minutes on");
  time.AddHours(17);
  ExpectFields(time, {4, 1, 0}, "17 hours on");
  // Fractions of an hour become minutes: {4, 1, 0} is 5820, less 90 is 5730, which splits into 3 *
  // 1440 + 23 * 60 + 30.
  time.Modify(-1.5f);
  ExpectFields(time, {3, 23, 30}, "1.5 hours back");
  time.Add(services::cl_Clock(1, 45));
  ExpectFields(time, {4, 1, 15}, "a clock of 1:45 on");
  // The fields as given, unnormalised; the total follows them.
  cl_OrvelTime const raw(0, 30, 0);
  EXPECT_EQ(raw.Hour(), 30);
  EXPECT_EQ(raw.GetTotal(), 1800);
  EXPECT_TRUE(cl_OrvelTime(0, 23, 59) < cl_OrvelTime(1, 0, 0));
  // Both sides total 1440 minutes though their fields differ. A comparison field by field would
  // put round 1 after round 0 and fail here.
  EXPECT_TRUE(cl_OrvelTime(1, 0, 0) <= cl_OrvelTime(0, 24, 0));
  EXPECT_EQ(cl_OrvelTime::Hours2Total(1.75f), 105);
  // 2879 is the last minute of round 1, so the division has to round down; 2880 would be round 2.
  EXPECT_EQ(cl_OrvelTime::Total2Rounds(2879), 1);
}

TEST(OrvelTime, SeasonsTurnAndWinterStartsAYear) {
  struct st_Case {
    en_Season from, to;
    bool newYear;
  } const cases[] = {
      {EN_SEASON_SPRING, EN_SEASON_SUMMER, false},
      {EN_SEASON_SUMMER, EN_SEASON_AUTUMN, false},
      {EN_SEASON_AUTUMN, EN_SEASON_WINTER, false},
      {EN_SEASON_WINTER, EN_SEASON_SPRING, true},
      {EN_SEASON_UNDEFINED, EN_SEASON_UNDEFINED, false},
  };
  for (auto const& c : cases) {
    en_Season season = c.from;
    // SeasonInc moves its argument on in place and returns whether a new year began, which is why
    // the loop works on a copy. The undefined season stays undefined and starts no year.
    EXPECT_EQ(SeasonInc(season), c.newYear) << c.from;
    EXPECT_EQ(season, c.to) << c.from;
  }
}

TEST(OrvelTime, RecordIsRoundHourMinuteAndReadsTheOlderLayout) {
  cl_OrvelTime const time(14, 6, 45);
  t_Bytes const bytes = recordtest::Written([&](auto& stream) { time.Save(stream); });
  // Three signed 16-bit values: round, hour, minute.
  EXPECT_EQ(bytes, (t_Bytes{14, 0, 6, 0, 45, 0}));
  cl_OrvelTime read;
  ASSERT_TRUE(recordtest::ReadFrom(bytes, [&](auto& stream) { return read.Load(stream); }));
  EXPECT_EQ(read, time);
  EXPECT_EQ(recordtest::Written([&](auto& stream) { read.Save(stream); }), bytes);

  // Year 1403 and season 2 of the older layout are round 14.
  t_Bytes old;
  for (int value : {1403, 2, 6, 45}) recordtest::PutLE16(old, value);
  cl_OrvelTime fromOld;
  ASSERT_TRUE(recordtest::ReadFrom(old, [&](auto& stream) { return fromOld.Load(stream); }));
  ExpectFields(fromOld, {14, 6, 45}, "older layout");

  // A record cut short is not read at all.
  for (t_Bytes cut :
       {t_Bytes(bytes.begin(), bytes.end() - 1), t_Bytes(old.begin(), old.end() - 2)}) {
    // The old record without its last value is six bytes long, exactly the size of a whole new
    // record, so length alone cannot decide what is complete. The values 1, 2, 3 occur in neither
    // record and show that a failed Load leaves the time untouched.
    cl_OrvelTime kept(1, 2, 3);
    EXPECT_FALSE(recordtest::ReadFrom(cut, [&](auto& stream) { return kept.Load(stream); }));
    ExpectFields(kept, {1, 2, 3}, "cut record");
  }
}

}  // namespace
}  // namespace yarvo::orvelgameobjects
