// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "BusTransactions.h"
#include "bus/PinListener.h"

namespace lcd::testing {

// Keeps every step as the register write the parallel port makes of it (RegisterWrite), with its
// timestamp and its levels, for the test to compare against a hand-written sequence.
class RecordingListener : public PinListener {
  public:
    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        if (set != LineGroup::Control) {
            writes.push_back(Data(levels.data));
        }
        if (set != LineGroup::Data) {
            writes.push_back(Control(ControlValue(levels)));
        }
        steps.push_back(levels);
        timestamps.push_back(timestampNs);
    }
    std::vector<PortWrite> writes;
    std::vector<PinLevels> steps;
    std::vector<std::int64_t> timestamps;
};

}  // namespace lcd::testing
