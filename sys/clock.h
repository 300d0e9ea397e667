// The program's sense of time: the local date and time of day, and waits on a steady clock.
#pragma once

#include <chrono>
#include <cstdint>

#include "sys/runtime.h"

namespace vz {

struct LocalDateTime {
  int Year = 1999, Month = 1, Day = 19;                       // month 1-12, day 1-31
  int Hour = 0, Minute = 0, Second = 0, Hundredth = 0;        // hundredth 0-99
};

using SteadyTime = std::chrono::steady_clock::time_point;

// The platform's clocks. The program has one, set by SetClock; tests install a fake that
// advances on SleepUntil instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime LocalNow() = 0;
  virtual SteadyTime SteadyNow() = 0;
  // Blocks until the deadline. Implementations may do other work meanwhile (a terminal keeps
  // its screen and keyboard serviced), but never spin.
  virtual void SleepUntil(SteadyTime deadline) = 0;
};

// The real clocks: localtime_r and the monotonic clock, sleeping with clock_nanosleep.
class SystemClock : public Clock {
 public:
  LocalDateTime LocalNow() override;
  SteadyTime SteadyNow() override;
  void SleepUntil(SteadyTime deadline) override;
};

Clock& TheClock();
void SetClock(Clock* clock);  // nullptr: back to the system clock

constexpr int32_t HundredthsPerDay = 8640000;

// Hundredths of a second since local midnight, 0 to 8,639,999.
int32_t HundredthsSinceMidnight();
// Returns once the time of day reads more than n hundredths past its first reading (across
// midnight too); n <= 0 returns at once.
void WaitHundredths(int32_t n);

}  // namespace vz
