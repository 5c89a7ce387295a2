// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "display/PortWriteListener.h"
#include "module/PinLevels.h"
#include "module/WiringFault.h"

namespace lcd {

// Sits between the port and the module model: hands the model, for every register write, the register
// value that gives the model's decoding the levels the faulty wiring puts on the pins. The model stays
// the correctly wired module it is; only what reaches its pins changes. Nothing here touches the real
// port, which is written before any listener hears of it.
//
// Threads: PortWritten runs on the writing thread; SetFault is for the window's thread while no command
// runs.
class WiringLayer : public PortWriteListener {
  public:
    // Wired so from the start: the port's idle levels (E low) reach the model through any of the faults
    // as the model takes them before its first write.
    explicit WiringLayer(PortWriteListener& module, WiringFault fault = CorrectWiring)
        : module_(module), fault_(fault) {}

    void PortWritten(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs) override;

    // Rewires at once: the pins take the levels the registers, as they stand, give through the new
    // wiring, as they would the moment a wire is changed (that may be an edge of E). A rewired module is
    // a module switched off and on again, so the caller then power-cycles the model.
    void SetFault(WiringFault fault);
    WiringFault Fault() const { return fault_; }

  private:
    void ForwardControl(std::int64_t timestampNs);
    void ForwardData(std::int64_t timestampNs);

    PortWriteListener& module_;
    WiringFault fault_;
    std::uint8_t control_ = IdleControlValue;
    std::uint8_t data_ = IdleDataValue;
    std::int64_t lastTimestampNs_ = 0;
};

}  // namespace lcd
