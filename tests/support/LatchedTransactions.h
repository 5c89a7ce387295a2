// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For targets that link the kernel check's transaction decoder (trace_replay).

#include <cstdint>
#include <vector>

#include "port/PortRegisters.h"
#include "display/PortWriteListener.h"
#include "bus/PinLevels.h"
#include "replay/Transactions.h"

namespace lcd::testing {

// The transactions the module latches, followed from the register writes by the kernel check's decoder,
// from the idle levels on.
class LatchedTransactions : public PortWriteListener {
  public:
    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t) override {
        const auto byte = static_cast<std::uint8_t>(value & 0xFF);
        if (address == DataRegister) {
            data_ = byte;
        } else if (address == ControlRegister) {
            pins_ = PinLevels::FromControl(byte);
        }
        decoder_.Apply(pins_, data_);
    }
    const std::vector<Transaction>& Transactions() const { return decoder_.Transactions(); }

  private:
    PinLevels pins_ = PinLevels::FromControl(IdleControlValue);
    std::uint8_t data_ = IdleDataValue;
    TransactionDecoder decoder_{pins_, data_};
};

}  // namespace lcd::testing
