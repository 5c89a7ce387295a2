// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For targets that link the kernel check's transaction decoder (trace_replay).

#include <cstdint>
#include <vector>

#include "BusTransactions.h"
#include "bus/PinListener.h"
#include "replay/Transactions.h"

namespace lcd::testing {

// The transactions the module latches, followed step by step by the kernel check's decoder, from the idle
// levels on.
class LatchedTransactions : public PinListener {
  public:
    void PinsSet(PinLevels levels, LineGroup, std::int64_t) override {
        decoder_.Apply(ControlPins::FromControl(ControlValue(levels)), levels.data);
    }
    const std::vector<Transaction>& Transactions() const { return decoder_.Transactions(); }

  private:
    TransactionDecoder decoder_{ControlPins::FromControl(0x09), 0x00};
};

}  // namespace lcd::testing
