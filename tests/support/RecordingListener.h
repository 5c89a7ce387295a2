// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "BusTransactions.h"
#include "display/PortWriteListener.h"

namespace lcd::testing {

// Keeps every port write, with its timestamp, for the test to compare against a hand-written sequence.
class RecordingListener : public PortWriteListener {
  public:
    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override {
        writes.push_back({address, value});
        timestamps.push_back(timestampNs);
    }
    std::vector<PortWrite> writes;
    std::vector<std::int64_t> timestamps;
};

}  // namespace lcd::testing
