// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lcd {

// The time of a sample, from its number and the capture's sample rate, in whole nanoseconds rounded down
// from the exact value: 200 million samples at 25 MHz are 8 s, and no intermediate product overflows
// however long the capture or high the rate.
class SampleClock {
  public:
    // rateHz 0: the capture gives no sample rate, and a sample's "time" is its number.
    explicit SampleClock(std::uint64_t rateHz) : rateHz_(rateHz) {}

    bool HasRate() const { return rateHz_ != 0; }
    std::uint64_t RateHz() const { return rateHz_; }
    // Throws CaptureError when the time does not fit in a signed 64-bit count of nanoseconds (292 years).
    std::int64_t TimeOf(std::uint64_t sample) const;

  private:
    std::uint64_t rateHz_;
};

}  // namespace lcd
