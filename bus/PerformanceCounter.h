// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>

namespace lcd {

// A high-resolution tick counter: the monotonic clock, counted in nanoseconds. Both calls report whether
// they could be read, as the busy-wait must cope with a counter that cannot.
inline bool QueryPerformanceFrequency(std::int64_t& ticksPerSecond) {
    ticksPerSecond = 1'000'000'000;
    return true;
}

inline bool QueryPerformanceCounter(std::int64_t& ticks) {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return false;
    }
    ticks = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return true;
}

// The counter the bus waits on, behind an interface so that a test can hand in one whose readings it
// chooses: timing checks then hold on a machine of any speed. Reads may come from any one thread.
class PerformanceCounter {
  public:
    virtual ~PerformanceCounter() = default;
    virtual bool Frequency(std::int64_t& ticksPerSecond) const = 0;
    virtual bool Read(std::int64_t& ticks) const = 0;
};

// The monotonic clock above: what every bus waits on unless it is given another counter.
class MonotonicCounter : public PerformanceCounter {
  public:
    bool Frequency(std::int64_t& ticksPerSecond) const override {
        return QueryPerformanceFrequency(ticksPerSecond);
    }
    bool Read(std::int64_t& ticks) const override { return QueryPerformanceCounter(ticks); }
};

inline const PerformanceCounter& SystemCounter() {
    static const MonotonicCounter counter;
    return counter;
}

}  // namespace lcd
