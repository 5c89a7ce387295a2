// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/Transport.h"

namespace lcd {

class PortSystemCalls;

// A parallel port the kernel knows: its name ("parport0") and base address (-1 when unreadable).
struct KnownParport {
    std::string name;
    long base = -1;
};

// One way of reaching a parallel port's registers. Releasing the backend releases the port. Write throws
// PortWriteError when the kernel refuses it.
class PortBackend {
  public:
    virtual ~PortBackend() = default;
    // Writes one register; address is DataRegister or ControlRegister.
    virtual void Write(std::uint16_t address, std::uint16_t value) = 0;
    // Which port and how it is reached, for the status line: "port at 0xd010 through /dev/parport0".
    virtual std::string Description() const = 0;
    // The port's base address (its data register), -1 when the kernel does not say.
    virtual long BaseAddress() const = 0;
};

// "0x378", "0xd010".
std::string HexAddress(long address);

// The kernel's parallel ports in name order; nullopt when it has no parallel-port driver loaded.
std::optional<std::vector<KnownParport>> ListParports(PortSystemCalls& calls);

// True when the kernel knows several ports and none at 0x378: only a person can say which one the display
// hangs on.
bool ParportChoiceNeeded(const std::vector<KnownParport>& ports);

// Both openers return nullptr on failure and then put into `reason` what went wrong and what a person
// can do about it. An empty device takes the port at 0x378, or else the kernel's only port.
std::unique_ptr<PortBackend> OpenParportDevice(PortSystemCalls& calls, const std::string& device,
                                               std::string& reason);
std::unique_ptr<PortBackend> OpenDirectIo(PortSystemCalls& calls, std::uint16_t base, std::string& reason);

}  // namespace lcd
