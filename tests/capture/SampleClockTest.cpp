// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "capture/CaptureError.h"
#include "capture/SampleClock.h"

namespace lcd::testing {
namespace {

struct ClockCase {
    std::string name;
    std::uint64_t rateHz;
    std::uint64_t sample;
    std::int64_t expectedNs;
};

void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class SampleClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SampleClockTest, GivesTheSamplesTimeExactlyRoundedDown) {
    EXPECT_EQ(SampleClock(GetParam().rateHz).TimeOf(GetParam().sample), GetParam().expectedNs);
}

INSTANTIATE_TEST_SUITE_P(
    Times, SampleClockTest,
    ::testing::Values(
        ClockCase{"SampleZero", 25'000'000, 0, 0},
        // 200 million samples at 25 MHz: 8 s; samples * 1e9 (2e17) fits, but see the cases below.
        ClockCase{"LargeCaptureAt25MHz", 25'000'000, 200'000'000, 8'000'000'000},
        ClockCase{"OneGigahertzIsOneNanosecondASample", 1'000'000'000, 123'456'789, 123'456'789},
        ClockCase{"ThirdsRoundDown", 3, 1, 333'333'333}, ClockCase{"TwoThirdsRoundDown", 3, 2, 666'666'666},
        // 20e9 samples at 1 MHz: 2e19 ns before the division would overflow 64 bits; the time is 20000 s.
        ClockCase{"ProductBeyond64Bits", 1'000'000, 20'000'000'000, 20'000'000'000'000},
        // The largest sample number at 10 GHz: (2^64 - 1) / 10 ns, rounded down from ...161.5.
        ClockCase{"LargestSampleAt10GHz", 10'000'000'000, std::numeric_limits<std::uint64_t>::max(),
                  1'844'674'407'370'955'161},
        ClockCase{"NoRateCountsSamples", 0, 4'000'000'000, 4'000'000'000}),
    [](const auto& row) { return row.param.name; });

TEST(SampleClock, ATimeBeyondWhatNanosecondsCanHoldIsAnError) {
    // 1 Hz: sample 9223372037 lies 9223372037e9 ns on, past 2^63 - 1 = 9223372036854775807.
    EXPECT_EQ(SampleClock(1).TimeOf(9'223'372'036), 9'223'372'036'000'000'000);
    EXPECT_THROW(SampleClock(1).TimeOf(9'223'372'037), CaptureError);
    EXPECT_THROW(SampleClock(0).TimeOf(std::numeric_limits<std::uint64_t>::max()), CaptureError);
}

}  // namespace
}  // namespace lcd::testing
