// Calendar dates and times of day. Every field follows the struct tm convention: years since
// 1900, months 0-11, days 1-31. The savegame list adds 1900 and 1 when it prints them.
#pragma once

#include <ctime>
#include <functional>

namespace yarvo::services {

// A date of any source; the world's time keeper takes one and does not look into it.
class i_Date {
 public:
  virtual ~i_Date() = default;
};

// The local date and time of the machine, read once when made. Two hosts started in the same
// second read the same values: nothing built from them is a key or a secret.
class cl_SystemDate : public i_Date {
 public:
  cl_SystemDate();

  int GetYear() const { return m_Year; }      // years since 1900
  int GetMonth() const { return m_Month; }    // 0-11
  int GetDay() const { return m_Day; }        // 1-31
  int GetHour() const { return m_Hour; }      // 0-23
  int GetMinute() const { return m_Minute; }  // 0-59
  int GetSecond() const { return m_Second; }  // 0-60 (a leap second)

  // Replaces the machine's clock for every later cl_SystemDate; an empty function gives the
  // machine's clock back.
  static void SetNowForTests(std::function<std::time_t()> now);

 private:
  int m_Year = 0;
  int m_Month = 0;
  int m_Day = 1;
  int m_Hour = 0;
  int m_Minute = 0;
  int m_Second = 0;
};

// A time of day.
class cl_Clock {
 public:
  cl_Clock() = default;
  cl_Clock(int hour, int minute) : Minute(minute), Hour(hour) {}

  int Minute = 0;
  int Hour = 0;
};

}  // namespace yarvo::services
