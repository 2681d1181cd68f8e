#include "services/Date.h"

#include <mutex>
#include <utility>

namespace yarvo::services {

namespace {

std::mutex g_NowLock;
std::function<std::time_t()> g_Now;  // empty: the machine's clock

std::time_t Now() {
  std::lock_guard<std::mutex> hold(g_NowLock);
  return g_Now ? g_Now() : std::time(nullptr);
}

}  // namespace

cl_SystemDate::cl_SystemDate() {
  std::time_t now = Now();
  std::tm local{};
  if (!localtime_r(&now, &local)) return;  // out of the calendar's range: the fields stay at rest
  m_Year = local.tm_year;
  m_Month = local.tm_mon;
  m_Day = local.tm_mday;
  m_Hour = local.tm_hour;
  m_Minute = local.tm_min;
  m_Second = local.tm_sec;
}

void cl_SystemDate::SetNowForTests(std::function<std::time_t()> now) {
  std::lock_guard<std::mutex> hold(g_NowLock);
  g_Now = std::move(now);
}

}  // namespace yarvo::services
