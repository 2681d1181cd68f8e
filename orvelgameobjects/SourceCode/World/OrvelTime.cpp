/*
 * Keeps a game time as round, hour and minute next to a running total in minutes, and steps
 * through the seasons. Methods that change the fields end with UpdateTotal(), and those that can
 * push the hour or minute out of range run _CorrectTime() before it. Assigning a total works the
 * other way and derives the fields from it.
 */
#include "orvelgameobjects/OrvelTime.h"

#include "kernel/SerializeStream.h"
#include "services/Date.h"

namespace yarvo::orvelgameobjects {

// Returns true only on the step from winter to spring, when the cycle starts again. An unknown
// value is left unchanged.
bool SeasonInc(en_Season& season) {
  switch (season) {
    case EN_SEASON_SPRING:
      season = EN_SEASON_SUMMER;
      return false;
    case EN_SEASON_SUMMER:
      season = EN_SEASON_AUTUMN;
      return false;
    case EN_SEASON_AUTUMN:
      season = EN_SEASON_WINTER;
      return false;
    case EN_SEASON_WINTER:
      season = EN_SEASON_SPRING;
      return true;
    default:
      return false;
  }
}

cl_OrvelTime::cl_OrvelTime(services::i_Date const&) {}

// Takes the values as they are, without carrying over: the caller passes an hour and minute
// already in range.
void cl_OrvelTime::Set(int round, int hour, int minute) {
  m_Round = static_cast<int16_t>(round);
  m_Hour = static_cast<int16_t>(hour);
  m_Minute = static_cast<int16_t>(minute);
  UpdateTotal();
}

// With 60 minutes and 24 hours, a total of 1500 becomes round 1, 01:00.
cl_OrvelTime& cl_OrvelTime::operator=(int32_t total) {
  m_Total = total;
  m_Minute = static_cast<int16_t>(total % kMinutesPerHour);
  m_Hour = static_cast<int16_t>((total / kMinutesPerHour) % kHoursPerRound);
  m_Round = static_cast<int16_t>(total / kMinutesPerRound);
  return *this;
}

void cl_OrvelTime::_CorrectTime() {
  int32_t const t =
      (m_Hour + static_cast<int32_t>(m_Round) * kHoursPerRound) * kMinutesPerHour + m_Minute;
  // Rounds count toward minus infinity, so that the hour and minute stay in their ranges for
  // times before round 0 too (hour -1 is 23:00 of round -1).
  int32_t round = t / kMinutesPerRound;
  // Division cuts toward zero, so a negative remainder needs one round less. For hour -1 of round
  // 0, t is -60 and the quotient 0; round becomes -1 and rest 1380, which is 23:00.
  if (t % kMinutesPerRound < 0) --round;
  int32_t const rest = t - round * kMinutesPerRound;
  m_Round = static_cast<int16_t>(round);
  m_Minute = static_cast<int16_t>(rest % kMinutesPerHour);
  m_Hour = static_cast<int16_t>(rest / kMinutesPerHour);
}

void cl_OrvelTime::SetRound(int round) {
  m_Round = static_cast<int16_t>(round);
  UpdateTotal();
}

void cl_OrvelTime::AddRounds(int rounds) { SetRound(m_Round + rounds); }

void cl_OrvelTime::SetHour(int hour) {
  m_Hour = static_cast<int16_t>(hour);
  _CorrectTime();
  UpdateTotal();
}

void cl_OrvelTime::SetMinute(int minute) {
  m_Minute = static_cast<int16_t>(minute);
  _CorrectTime();
  UpdateTotal();
}

void cl_OrvelTime::AddHours(int hours) {
  m_Hour = static_cast<int16_t>(m_Hour + hours);
  if (m_Hour < 0 || m_Hour >= kHoursPerRound) _CorrectTime();
  UpdateTotal();
}

void cl_OrvelTime::Add(services::cl_Clock const& clock) {
  m_Minute = static_cast<int16_t>(m_Minute + clock.Minute);
  m_Hour = static_cast<int16_t>(m_Hour + clock.Hour);
  _CorrectTime();
  UpdateTotal();
}

// Works on the total, so hours may be negative or fractional: 1.5 adds 90 minutes. Parts of a
// minute are dropped.
void cl_OrvelTime::Modify(float hours) { *this = m_Total + static_cast<int32_t>(hours * 60.0f); }

bool cl_OrvelTime::Save(kernel::cl_SerializeStream& stream) const {
  stream << static_cast<short>(m_Round) << static_cast<short>(m_Hour)
         << static_cast<short>(m_Minute);
  return true;
}

// The first value tells the layouts apart. Nothing is assigned until all values are read, so a
// record that is too short leaves the time unchanged.
bool cl_OrvelTime::Load(kernel::cl_SerializeStream& stream) {
  if (stream.BytesLeft() < 6) return false;
  short first = 0;
  stream >> first;
  int32_t round = first;
  if (first >= kOldLayoutYear) {
    // Older savegames counted years and seasons; a round was one season then.
    if (stream.BytesLeft() < 6) return false;
    short season = 0;
    stream >> season;
    // Four seasons make a year: two years after kOldLayoutYear with season 3 gives round 2 * 4 + 3
    // = 11.
    round = (first - kOldLayoutYear) * 4 + season;
  }
  short hour = 0;
  short minute = 0;
  stream >> hour >> minute;
  Set(round, hour, minute);
  return true;
}

}  // namespace yarvo::orvelgameobjects
