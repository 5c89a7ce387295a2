// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "display/PortRegisters.h"
#include "display/PortWriteListener.h"
#include "module/PinLevels.h"

namespace lcd {

// The one place a session's register writes go, whether the port made them or a capture's replay: hands
// each write to every listener attached, in the order they were attached.
class WriteFanOut : public PortWriteListener {
  public:
    void Attach(PortWriteListener& listener) { listeners_.push_back(&listener); }
    void Detach(PortWriteListener& listener) { std::erase(listeners_, &listener); }

    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override {
        for (PortWriteListener* listener : listeners_) {
            listener->PortWritten(address, value, timestampNs);
        }
    }

  private:
    std::vector<PortWriteListener*> listeners_;
};

// The registers as the port holds them, so that the model and the recorder can be given them back after
// a capture's replay has set the levels the module sees.
struct PortRegisterLevels : public PortWriteListener {
    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override {
        const auto byte = static_cast<std::uint8_t>(value & 0xFF);
        if (address == ControlRegister) {
            control = byte;
        } else if (address == DataRegister) {
            data = byte;
        }
        lastNs = timestampNs;
        ++writes;
    }

    std::uint8_t control = IdleControlValue;
    std::uint8_t data = IdleDataValue;
    std::int64_t lastNs = 0;   // the time of the last write
    std::uint64_t writes = 0;  // since the session began
};

}  // namespace lcd
