// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "bus/PinListener.h"
#include "bus/PinReader.h"
#include "bus/StepPacer.h"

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
    // Its own pacing when it keeps the Delay itself; null when the bus waits it out.
    virtual StepPacer* Pacer() { return nullptr; }
    // What reads the module's pins through it; null when it cannot (the parallel port's R/W is tied low).
    virtual PinReader* Reader() { return nullptr; }
    // True once it can no longer drive the pins (its device went away): it is then opened anew.
    virtual bool Lost() const { return false; }
    // The board's pin that a module pin ("DB3", "CS1", "R/W", "D/I", "E") is wired to, for a person to
    // find: "Arduino pin 11"; empty when it does not say.
    virtual std::string WiredTo(std::string_view /*modulePin*/) const { return {}; }
};

}  // namespace lcd
