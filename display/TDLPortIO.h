// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PortBackend.h"
#include "PortWay.h"
#include "PortWriteListener.h"

namespace lcd {

class PortSystemCalls;

// The port-access component. OpenDriver tries the kernel's parallel-port device first, then direct I/O,
// and keeps the first that works; each failed attempt leaves a reason a person can act on. Every write
// also reaches the attached listeners, in the order they were attached, whether or not a port is open.
//
// Right after a port opens, OpenDriver puts the bus in its idle state without latching anything: the
// port's state until then is whatever its driver left (after the kernel's claim E is high with both
// controllers selected, so the first write that lowers E would latch the data lines as an instruction).
// It sets the data lines to 0x00, which is no instruction, deselects both controllers with E still high,
// lowers E, and selects the left controller: control 0x0A, 0x0B, 0x09. These writes do not reach the
// listeners: the model and the recorder take the port to start in exactly that idle state, and the model,
// which cannot know E was high, would count the deselect as a cycle with no setup time.
//
// OpenDriver, CloseDriver and AttachListener are for the window's thread while no command runs;
// SetPortWord is for whichever one thread runs commands.
class TDLPortIO {
  public:
    explicit TDLPortIO(PortSystemCalls& calls);
    TDLPortIO();
    ~TDLPortIO();
    TDLPortIO(const TDLPortIO&) = delete;
    TDLPortIO& operator=(const TDLPortIO&) = delete;

    // Kept for the window to set before opening; nothing on Linux needs a driver directory.
    std::string DriverPath = "C:\\WINNT\\System32\\DRIVERS";

    // Does nothing while a port is open; otherwise tries again, the ways `way` allows.
    void OpenDriver(const PortWay& way = PortWay());
    void CloseDriver();
    bool ActiveHW() const { return backend_ != nullptr; }
    // Why each attempt of the last OpenDriver failed; empty after a success.
    const std::vector<std::string>& FailureReasons() const { return failureReasons_; }
    // "port at 0x378 through /dev/parport0", "port at 0x378 through direct I/O"; empty when no port is
    // open.
    std::string OpenedThrough() const;
    // The open port's base address (its data register); nothing when no port is open or the kernel does
    // not say where it is.
    std::optional<long> BaseAddress() const;
    // The kernel's parallel ports; nullopt when it has no parallel-port driver loaded.
    std::optional<std::vector<KnownParport>> KnownParports() const;

    // Writes value to a register (DataRegister or ControlRegister; any other address raises
    // std::invalid_argument). The first form stamps the write with the performance counter; the bus,
    // which has just read the counter at the end of its wait, hands that reading in.
    void SetPortWord(std::uint16_t address, std::uint16_t value);
    void SetPortWord(std::uint16_t address, std::uint16_t value, std::int64_t timestampNs);

    void AttachListener(PortWriteListener& listener);
    void DetachListener(PortWriteListener& listener);

  private:
    bool Settle(std::string& reason);

    PortSystemCalls& calls_;
    std::unique_ptr<PortBackend> backend_;
    std::vector<std::string> failureReasons_;
    std::vector<PortWriteListener*> listeners_;
};

}  // namespace lcd
