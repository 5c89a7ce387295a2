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

}  // namespace lcd
