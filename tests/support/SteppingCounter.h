// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

#include "bus/PerformanceCounter.h"

namespace lcd::testing {

// A counter that moves on by a fixed step at every read and counts its reads, so that waits, time stamps
// and timing verdicts come out the same on a machine of any speed.
class SteppingCounter : public PerformanceCounter {
  public:
    explicit SteppingCounter(std::int64_t step, std::int64_t start = 0,
                             std::int64_t ticksPerSecond = 1'000'000'000)
        : step_(step), ticksPerSecond_(ticksPerSecond), next_(start) {}

    bool Frequency(std::int64_t& ticksPerSecond) const override {
        ticksPerSecond = ticksPerSecond_;
        return true;
    }
    bool Read(std::int64_t& ticks) const override {
        ++reads_;
        ticks = next_.fetch_add(step_);
        return true;
    }

    // Moves the counter on by this many ticks at once, as time passing while the thread sleeps.
    void Advance(std::int64_t ticks) const { next_.fetch_add(ticks); }

    std::int64_t Reads() const { return reads_; }
    // The reading the next read will give.
    std::int64_t Next() const { return next_; }

  private:
    const std::int64_t step_;
    const std::int64_t ticksPerSecond_;
    mutable std::atomic<std::int64_t> next_;
    mutable std::atomic<std::int64_t> reads_{0};
};

}  // namespace lcd::testing
