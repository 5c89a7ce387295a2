// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "bus/PinListener.h"

namespace lcd {

// Counts the bus's steps and keeps the time of the last.
struct StepCounter : public PinListener {
    void PinsSet(PinLevels, LineGroup, std::int64_t timestampNs) override {
        lastNs = timestampNs;
        ++steps;
    }

    std::int64_t lastNs = 0;  // the time of the last step
    std::uint64_t steps = 0;  // since the session began
};

}  // namespace lcd
