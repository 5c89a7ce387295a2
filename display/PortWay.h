// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "PortRegisters.h"

namespace lcd {

// Which way OpenDriver may reach the port.
struct PortWay {
    enum class Kind {
        Auto,     // the parallel-port device, then direct I/O at 0x378
        Parport,  // the parallel-port device only
        Direct,   // direct I/O only
    };
    Kind kind = Kind::Auto;
    // Parport: the device to use ("/dev/parport1"); empty takes the port at 0x378, or the kernel's only one.
    std::string device;
    // Direct: the port's base address; the data register sits there, the control register two above.
    std::uint16_t directBase = DataRegister;
};

// A parallel port the kernel knows: its name ("parport0") and base address (-1 when unreadable).
struct KnownParport {
    std::string name;
    long base = -1;
};

}  // namespace lcd
