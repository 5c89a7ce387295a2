// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include "BusFixture.h"
#include "SteppingCounter.h"
#include "bus/ControllerAddressing.h"
#include "bus/DelayMicroseconds.h"

namespace lcd::testing {
namespace {

struct WaitCase {
    const char* name;
    std::int64_t ticksPerSecond;
    std::int64_t step;  // how far the counter moves at each read
    std::int64_t start;
    std::int32_t microseconds;
    std::int64_t endsAt;  // the first reading at or past the target
    std::int64_t reads;   // the start reading and every reading of the wait
};

class DelayWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(DelayWait, EndsAtTheFirstReadingPastTheTargetAndNeverEarly) {
    const WaitCase& c = GetParam();
    SteppingCounter counter(c.step, c.start, c.ticksPerSecond);
    EXPECT_EQ(DelayMicroseconds(c.microseconds, nullptr, counter), c.endsAt);
    EXPECT_EQ(counter.Reads(), c.reads);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, DelayWait,
    ::testing::Values(
        // 1000 ticks a microsecond; 143 steps of 7 first reach 1000 at 1001.
        WaitCase{"OneMicrosecondInUnevenSteps", 1'000'000'000, 7, 0, 1, 1001, 144},
        WaitCase{"TenMicrosecondsFromAnyStart", 1'000'000'000, 250, 5000, 10, 15000, 41},
        // The ACPI power-management timer's 3.579545 MHz: 3 whole ticks a microsecond, the rest dropped.
        WaitCase{"RemainderOfTheTicksPerMicrosecondDropped", 3'579'545, 1, 100, 250, 850, 751},
        // Below 1 MHz there is no whole tick a microsecond, so no wait at all.
        WaitCase{"CounterSlowerThanOneMegahertzWaitsNothing", 999'999, 1, 0, 5, 0, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DelayMicroseconds, ZeroOrNegativeReadsTheCounterOnceAndReturnsThatReading) {
    for (std::int32_t n : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        SteppingCounter counter(1000, 42);
        EXPECT_EQ(DelayMicroseconds(n, nullptr, counter), 42) << n;
        EXPECT_EQ(counter.Reads(), 1) << n;
    }
}

TEST(DelayMicroseconds, AStopEndsAWaitWithoutReadingOn) {
    StopSignal stop;
    stop.RequestStop();
    SteppingCounter counter(1, 500);
    EXPECT_EQ(DelayMicroseconds(2'000'000'000, &stop, counter), 500) << "a stop must not wait out 33 minutes";
    EXPECT_EQ(counter.Reads(), 1);
}

TEST(SystemCounter, CountsNanosecondsAndNeverGoesBack) {
    std::int64_t frequency = 0;
    ASSERT_TRUE(SystemCounter().Frequency(frequency));
    EXPECT_EQ(frequency, 1'000'000'000);
    std::int64_t first = 0;
    std::int64_t second = 0;
    ASSERT_TRUE(SystemCounter().Read(first));
    ASSERT_TRUE(SystemCounter().Read(second));
    EXPECT_GE(second, first);
}

class PacedBus : public BusFixture {};

TEST_F(PacedBus, DefaultDelayWaitsAWholeMicrosecondBeforeEveryWrite) {
    delay.SetText("1");
    SetLCDPage(bus, 2);
    const std::uint8_t bytes[] = {1, 2, 3};
    bus.WriteLCDData(bytes, 3);
    ASSERT_EQ(recorder.timestamps.size(), 10u + 12u);
    // Each wait starts one 250 ns read after the last one ended and lasts exactly 1000 ns of counter.
    for (std::size_t i = 1; i < recorder.timestamps.size(); ++i) {
        EXPECT_EQ(recorder.timestamps[i] - recorder.timestamps[i - 1], 1250) << "write " << i;
    }
}

}  // namespace
}  // namespace lcd::testing
