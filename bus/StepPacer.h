// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace lcd {

// Where a step stands in its bus transaction, for a transport that times the steps itself.
enum class StepRole : std::uint8_t {
    Opens,      // the first step of an instruction, a data byte or a read
    Continues,  // any later step of one, but the next
    EndsRead,   // E falling at the end of a read: the module's byte is taken just before
};

// A transport that keeps the Delay itself, on its own clock (the Arduino bridge): the bus then neither
// busy-waits nor reads the PC's clock for its steps, but learns from the transport how long after the step
// before each step reaches the pins, and stamps the steps with those times.
class StepPacer {
  public:
    virtual ~StepPacer() = default;
    // Whether the steps are paced there now; when not, the bus waits out the Delay itself.
    virtual bool PacesSteps() const = 0;
    // How long after the step before the next step reaches the pins, in nanoseconds: the Delay (microseconds,
    // as converted for this step) plus the transport's own cost for a step of this role. Throws for a Delay
    // the transport cannot keep, or when it can no longer drive the pins.
    virtual std::int64_t StepAfterNs(std::int32_t delayMicroseconds, StepRole role) = 0;
    // Returns once the pins have taken every step handed on so far: a transport that paces itself may hold
    // steps back to send them together. Throws when it can no longer drive the pins.
    virtual void Drain() = 0;
};

}  // namespace lcd
