// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelayMicroseconds.h"

#include "StopSignal.h"

namespace lcd {

// If the frequency cannot be read, ticks per microsecond stays 0 and the target equals the start,
// so no wait happens. Example: a 10 MHz counter gives 10 ticks a microsecond, so n = 5 waits until
// start + 50.
std::int64_t DelayMicroseconds(std::int32_t n, const StopSignal* stop, const PerformanceCounter& counter) {
    std::int64_t ticksPerMicrosecond = 0;
    std::int64_t frequency = 0;
    if (counter.Frequency(frequency)) {
        ticksPerMicrosecond = frequency / 1'000'000;
    }
    std::int64_t start = 0;
    if (!counter.Read(start)) {
        return 0;
    }
    const std::int64_t target = start + ticksPerMicrosecond * static_cast<std::int64_t>(n);
    std::int64_t now = start;
    while (now < target) {
        if (stop != nullptr && stop->IsRequested()) {
            break;
        }
        if (!counter.Read(now)) {
            return 0;
        }
    }
    return now;
}

}  // namespace lcd
