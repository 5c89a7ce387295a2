// SPDX-License-Identifier: GPL-3.0-or-later
#include "WiringLayer.h"

#include "display/PortRegisters.h"

namespace lcd {

void WiringLayer::PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) {
    lastTimestampNs_ = timestampNs;
    const auto byte = static_cast<std::uint8_t>(value & 0xFF);
    if (address == ControlRegister) {
        control_ = byte;
        ForwardControl(timestampNs);
    } else if (address == DataRegister) {
        data_ = byte;
        ForwardData(timestampNs);
    } else {
        module_.PortWritten(address, value, timestampNs);
    }
}

void WiringLayer::SetFault(WiringFault fault) {
    fault_ = fault;
    ForwardData(lastTimestampNs_);
    ForwardControl(lastTimestampNs_);
}

void WiringLayer::ForwardControl(std::int64_t timestampNs) {
    // Bits 4-7 reach no pin; they are passed on as they are.
    const auto upper = static_cast<std::uint8_t>(control_ & 0xF0);
    module_.PortWritten(ControlRegister, ControlPins(fault_, control_).ToControl() | upper, timestampNs);
}

void WiringLayer::ForwardData(std::int64_t timestampNs) {
    module_.PortWritten(DataRegister, DataPins(fault_, data_), timestampNs);
}

}  // namespace lcd
