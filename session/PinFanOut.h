// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bus/PinListener.h"

namespace lcd {

// Hands each step to every listener attached, in the order they were attached.
class PinFanOut : public PinListener {
  public:
    void Attach(PinListener& listener) { listeners_.push_back(&listener); }
    void Detach(PinListener& listener) { std::erase(listeners_, &listener); }

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        for (PinListener* listener : listeners_) {
            listener->PinsSet(levels, set, timestampNs);
        }
    }

  private:
    std::vector<PinListener*> listeners_;
};

// Counts the bus's steps and keeps the time of the last.
struct StepCounter : public PinListener {
    void PinsSet(PinLevels, LineGroup, std::int64_t timestampNs) override {
        lastNs = timestampNs;
        ++steps;
    }

    std::int64_t lastNs = 0;   // the time of the last step
    std::uint64_t steps = 0;   // since the session began
};

}  // namespace lcd
