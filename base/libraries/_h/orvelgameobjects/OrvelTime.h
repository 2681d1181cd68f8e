// A point in game time: round (the game's day), hour, minute and the total of minutes since
// round 0, 00:00. The world's clock is one (cl_OrvelWorld::GetTime); schedules, timers and
// dates of the game compute with it. Years and seasons are not counted here: they follow from
// the round through the world's years per round.
#pragma once

#include <cstdint>

namespace yarvo::kernel {
class cl_SerializeStream;
}
namespace yarvo::services {
class cl_Clock;
class i_Date;
}  // namespace yarvo::services

namespace yarvo::orvelgameobjects {

enum en_Season : int32_t {
  EN_SEASON_UNDEFINED = -1,
  EN_SEASON_SPRING = 0,
  EN_SEASON_SUMMER = 1,
  EN_SEASON_AUTUMN = 2,
  EN_SEASON_WINTER = 3,
};

// Moves the season on by one; true when winter turned into spring (a new year). Any value that
// is no season stays as it is (false).
bool SeasonInc(en_Season& season);

class cl_OrvelTime {
 public:
  static constexpr int kMinutesPerHour = 60;
  static constexpr int kHoursPerRound = 24;
  static constexpr int kMinutesPerRound = kMinutesPerHour * kHoursPerRound;
  // A first saved value this large is a year of the older layout (year, season).
  static constexpr int kOldLayoutYear = 1400;

  cl_OrvelTime() = default;
  // The fields as given, not normalised.
  cl_OrvelTime(int round, int hour, int minute) { Set(round, hour, minute); }
  // The date is not read: round 0, 00:00.
  explicit cl_OrvelTime(services::i_Date const& date);

  void Set(int round, int hour, int minute);
  // The fields from a total of minutes (divisions truncate toward zero).
  cl_OrvelTime& operator=(int32_t total);

  void SetRound(int round);
  void AddRounds(int rounds);
  void SetHour(int hour);
  void SetMinute(int minute);
  void AddHours(int hours);
  void AddMinutes(int minutes) { *this = m_Total + minutes; }
  void Add(services::cl_Clock const& clock);
  // Moves the time by whole minutes of `hours`, truncated toward zero.
  void Modify(float hours);

  int Minute() const { return m_Minute; }
  int Hour() const { return m_Hour; }
  int Round() const { return m_Round; }
  int32_t GetTotal() const { return m_Total; }
  int SecondOfDay() const { return m_Hour * kMinutesPerHour + m_Minute; }

  bool operator<(cl_OrvelTime const& other) const { return m_Total < other.m_Total; }
  bool operator<=(cl_OrvelTime const& other) const { return m_Total <= other.m_Total; }
  bool operator==(cl_OrvelTime const& other) const { return m_Total == other.m_Total; }

  // Round, hour and minute as three signed 16-bit values.
  bool Save(kernel::cl_SerializeStream& stream) const;
  // Also reads the older layout (year, season, hour, minute). False, with the time unchanged,
  // when the stream holds fewer bytes than the record.
  bool Load(kernel::cl_SerializeStream& stream);

  static int32_t Total2Rounds(int32_t total) { return total / kMinutesPerRound; }
  static int32_t Total2Hours(int32_t total) { return total / kMinutesPerHour; }
  static int32_t Minutes2Total(int32_t minutes) { return minutes; }
  static int32_t Rounds2Total(int32_t rounds) { return rounds * kMinutesPerRound; }
  static int32_t Hours2Total(int32_t hours) { return hours * kMinutesPerHour; }
  static int32_t Hours2Total(float hours) { return static_cast<int32_t>(hours * 60.0f); }

 private:
  // Brings minute and hour into their ranges, carrying into the round (toward minus infinity).
  void _CorrectTime();
  void UpdateTotal() {
    m_Total =
        (static_cast<int32_t>(m_Round) * kHoursPerRound + m_Hour) * kMinutesPerHour + m_Minute;
  }

  int16_t m_Minute = 0;
  int16_t m_Hour = 0;
  int16_t m_Round = 0;
  int32_t m_Total = 0;
};

}  // namespace yarvo::orvelgameobjects
