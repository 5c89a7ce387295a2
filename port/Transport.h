// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

#include "bus/PinListener.h"

namespace lcd {

// Raised when a transport that was open can no longer drive the pins (the device went away, say).
class PortWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One way of driving the module's pins: it takes the bus's steps, in order, and makes the pins follow.
// Releasing it releases what it holds.
class Transport : public PinListener {
  public:
    // Which port and how it is reached, for the status line: "port at 0xd010 through /dev/parport0".
    virtual std::string Description() const = 0;
    // True when it is where a person expects the display when naming none (the first parallel port, at
    // 0x378): lcdctl names any other it found by itself.
    virtual bool Expected() const { return false; }
};

}  // namespace lcd
