/*
 * Tests HundredthsSinceMidnight and WaitHundredths against a fake clock that the fixture installs
 * and removes in its destructor. CountingClock counts time-of-day readings and can set the time
 * back three hundredths at a chosen reading, to check that waits still last long enough. Waits are
 * measured in steady time and in sleeps, and the last test uses the real clock.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "sys/clock.h"
#include "tests/support/headless.h"

namespace vz {
namespace {
using namespace vz::test;
using namespace std::chrono;

// Counts the readings of the time of day, and can set it back at one of them.
class CountingClock : public FakeClock {
 public:
  // Only the reading numbered setBackAtReading is changed: the time moves back three hundredths
  // and the earlier time is returned.
  LocalDateTime LocalNow() override {
    LocalDateTime now = FakeClock::LocalNow();
    if (++readings == setBackAtReading) {
      SetTimeOfDay(now.Hour, now.Minute, now.Second, now.Hundredth - 3);
      now = FakeClock::LocalNow();
    }
    return now;
  }
  int readings = 0;
  int setBackAtReading = 0;
};

class ClockTest : public ::testing::Test {
 protected:
  ClockTest() { SetClock(&clock); }
  ~ClockTest() override { SetClock(nullptr); }
  CountingClock clock;
};

TEST_F(ClockTest, TimeOfDayInHundredths) {
  struct Case {
    int hour, minute, second, hundredth;
    int32_t expected;
  };
  // For example, 13:45:07.89 is 13 * 360000 + 45 * 6000 + 7 * 100 + 89 = 4950789.
  for (Case c : {Case{13, 45, 7, 89, 4950789}, Case{0, 0, 0, 0, 0}, Case{23, 59, 59, 99, 8639999},
                 Case{0, 1, 0, 0, 6000}, Case{1, 0, 0, 0, 360000}}) {
    clock.SetTimeOfDay(c.hour, c.minute, c.second, c.hundredth);
    EXPECT_EQ(HundredthsSinceMidnight(), c.expected) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

// A wait of zero or less reads the time once and never sleeps.
TEST_F(ClockTest, NoWaitForZeroOrLessButOneReading) {
  for (int32_t n : {0, -1, -100}) {
    clock.readings = 0;
    WaitHundredths(n);
    EXPECT_EQ(clock.readings, 1) << n;
    EXPECT_EQ(clock.Sleeps(), 0) << n;
  }
}

TEST_F(ClockTest, AWaitLastsMoreThanItsHundredthsAndAtMostOneStepMore) {
  struct Case {
    int hour, minute, second, hundredth;
    milliseconds phase;  // into the hundredth
    int32_t n;
  };
  for (Case c : {Case{12, 0, 0, 0, 0ms, 10}, Case{12, 0, 0, 0, 9ms, 10}, Case{12, 0, 0, 50, 4ms, 1},
                 Case{23, 59, 59, 95, 0ms, 10},  // the end lies past midnight
                 Case{23, 59, 59, 99, 5ms, 40}}) {
    clock.SetTimeOfDay(c.hour, c.minute, c.second, c.hundredth);
    clock.Advance(c.phase);
    const int32_t start = HundredthsSinceMidnight();
    const SteadyTime before = clock.SteadyNow();
    const int sleepsBefore = clock.Sleeps();
    WaitHundredths(c.n);
    // Adding a day before the modulo counts across midnight: a start at 8639995 that ends 6
    // hundredths after midnight gives (6 - 8639995 + 8640000) % 8640000 = 11.
    const int32_t elapsed = (HundredthsSinceMidnight() - start + HundredthsPerDay) % HundredthsPerDay;
    const auto lasted = clock.SteadyNow() - before;
    // More than n hundredths of the time of day must pass, within n + 1 hundredths of steady time,
    // because a wait may begin part-way through a hundredth.
    EXPECT_GT(elapsed, c.n) << c.hour << ":" << c.second << "." << c.hundredth;
    EXPECT_LE(lasted, milliseconds(10 * (c.n + 1))) << c.hour << ":" << c.second << "." << c.hundredth;
    EXPECT_LE(clock.Sleeps() - sleepsBefore, 3);  // it sleeps, it does not spin
  }
}

TEST_F(ClockTest, ATimeOfDaySetBackDoesNotCutTheWaitShort) {
  clock.SetTimeOfDay(12, 0, 0, 50);
  clock.setBackAtReading = 2;  // the first reading after the start is behind it
  const SteadyTime before = clock.SteadyNow();
  WaitHundredths(10);
  // Even with the time set back, the wait still takes at least 100 ms of steady time.
  EXPECT_GE(clock.SteadyNow() - before, milliseconds(100));
}

TEST(SystemClockWait, SleepsForReal) {
  SetClock(nullptr);
  const auto before = steady_clock::now();
  WaitHundredths(2);
  const auto lasted = steady_clock::now() - before;
  EXPECT_GE(lasted, milliseconds(20));
  // The upper bound leaves room for scheduling delays and only catches a wait that runs far too
  // long.
  EXPECT_LT(lasted, milliseconds(500));
}

}  // namespace
}  // namespace vz
