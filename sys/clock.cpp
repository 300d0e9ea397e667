#include "sys/clock.h"

#include <cerrno>
#include <ctime>

namespace vz {

LocalDateTime SystemClock::LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  LocalDateTime result;
  result.Year = local.tm_year + 1900;
  result.Month = local.tm_mon + 1;
  result.Day = local.tm_mday;
  result.Hour = local.tm_hour;
  result.Minute = local.tm_min;
  result.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  result.Hundredth = static_cast<int>(now.tv_nsec / 10000000);
  return result;
}

SteadyTime SystemClock::SteadyNow() { return std::chrono::steady_clock::now(); }

void SystemClock::SleepUntil(SteadyTime deadline) {
  auto since = deadline.time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec until{};
  until.tv_sec = static_cast<time_t>(secs.count());
  until.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

namespace {
SystemClock systemClock;
Clock* currentClock = &systemClock;
}  // namespace

Clock& TheClock() { return *currentClock; }
void SetClock(Clock* clock) { currentClock = clock != nullptr ? clock : &systemClock; }

int32_t HundredthsSinceMidnight() {
  LocalDateTime now = TheClock().LocalNow();
  return now.Hour * 360000 + now.Minute * 6000 + now.Second * 100 + now.Hundredth;
}

void WaitHundredths(int32_t n) {
  Clock& clock = TheClock();
  const int32_t start = HundredthsSinceMidnight();
  if (n <= 0) return;
  // Sleep on the steady clock, then confirm on the time of day (modulo midnight). The steady
  // clock bounds the wait too, so a time of day set back never stretches it.
  const SteadyTime steadyStart = clock.SteadyNow();
  const SteadyTime latest = steadyStart + std::chrono::milliseconds(10 * (int64_t{n} + 1));
  for (;;) {
    int32_t elapsed = (HundredthsSinceMidnight() - start + HundredthsPerDay) % HundredthsPerDay;
    // A reading behind the start (the time of day was set back) is no progress; the steady
    // clock ends the wait.
    if (elapsed >= HundredthsPerDay / 2) elapsed = 0;
    if (elapsed > n) return;
    SteadyTime now = clock.SteadyNow();
    if (now >= latest) return;
    SteadyTime next = now + std::chrono::milliseconds(10 * (int64_t{n} - elapsed + 1));
    clock.SleepUntil(next < latest ? next : latest);
  }
}

}  // namespace vz
