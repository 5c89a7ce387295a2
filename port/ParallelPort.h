// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "port/PortBackend.h"
#include "port/Transport.h"
#include "port/Transports.h"

namespace lcd {

// The PC's parallel port, with the module wired to it: D0-D7 on the data register, E, D/I and the two
// selects on the control register. This is the one place that knows the registers and the control bits:
//   E    control bit 0, nStrobe, pin 1: inverted at the connector, so bit 0 = 1 holds E low;
//   D/I  control bit 3, nSelectIn, pin 17: inverted, so bit 3 = 1 puts D/I low (an instruction);
//   CS1  control bit 1, nAutoFeed, pin 14: inverted, so bit 1 = 0 selects the left controller;
//   CS2  control bit 2, nInit, pin 16: not inverted, so bit 2 = 1 selects the right controller;
//   bits 4-7 are written as 0; R/W is tied low (the port only writes).
// Each of the bus's steps is one register write: the data register for a step that sets the data lines,
// the control register for one that sets the control lines.
class ParallelPort final : public Transport {
  public:
    explicit ParallelPort(std::unique_ptr<PortBackend> backend) : backend_(std::move(backend)) {}

    // Puts the bus in its idle state without latching anything: the port's state until then is whatever
    // its driver left (after the kernel's claim E is high with both controllers selected, so the first
    // write that lowered E would latch the data lines as an instruction). The data lines go to 0x00,
    // which is no instruction, both controllers are deselected with E still high, E is lowered, and the
    // left controller selected: control 0x0A, 0x0B, 0x09, which leaves the pins at IdleLevels. Nothing
    // follows these writes but the port: the listeners take the pins to start in exactly that state, and
    // the model, which cannot know E was high, would count the deselect as a cycle with no setup time.
    // Throws PortWriteError.
    void Settle();

    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override;

    // The port write: the 8-bit register value zero-extended to a 16-bit word, so that its high byte,
    // always 0, goes to the register above.
    void SetPortWord(std::uint16_t address, std::uint16_t value) { backend_->Write(address, value); }

    std::string Description() const override { return backend_->Description(); }
    bool Expected() const override;

  private:
    std::unique_ptr<PortBackend> backend_;
};

// The control-register value that puts these levels on the control lines.
std::uint8_t ControlRegisterValue(PinLevels levels);

// parport[:DEVICE]: the kernel's parallel-port device (ppdev); with no DEVICE the port at 0x378, or the
// kernel's only port.
extern const TransportRow ParportRow;
// direct[:0xADDR]: direct I/O (ioperm and outw) at 0x378 or the given base.
extern const TransportRow DirectRow;

}  // namespace lcd
