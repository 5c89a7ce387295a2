// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleClock.h"

#include <limits>
#include <string>

#include "capture/CaptureError.h"

namespace lcd {
namespace {

__extension__ typedef unsigned __int128 Wide;

}  // namespace

std::int64_t SampleClock::TimeOf(std::uint64_t sample) const {
    // Widened to 128 bits, sample times 1'000'000'000 cannot overflow. For example, sample
    // 200000000 at 25000000 Hz gives 8000000000 ns. With no rate, the time is the sample number
    // itself.
    const Wide time = rateHz_ == 0 ? Wide{sample} : Wide{sample} * 1'000'000'000u / rateHz_;
    if (time > static_cast<Wide>(std::numeric_limits<std::int64_t>::max())) {
        throw CaptureError("sample " + std::to_string(sample) +
                           " lies beyond the 292 years a time in nanoseconds can reach");
    }
    return static_cast<std::int64_t>(time);
}

}  // namespace lcd
