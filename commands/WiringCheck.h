// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wiring check: a few pictures that a miswired module gets wrong in a way of its own, so a person
// comparing the module with the labels (or with the virtual module's fault gallery) can name the wire.
// Run through every single fault, the steps tell each fault from the correct wiring and from every
// other fault, except the ones that leave the display dark whatever is sent: data lines 0-5 stuck low or
// 6-7 stuck high (the display-on instruction 0x3F can never arrive), E open and D/I stuck high (no
// instruction arrives at all). A controller that is off shows nothing, so those look alike.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <span>

namespace lcd {

class DisplayBus;
class StopSignal;

struct WiringCheckStep {
    const char* title;
    const char* expected;  // what a correctly wired module shows once the step is drawn
    void (*draw)(DisplayBus& bus);
};

std::span<const WiringCheckStep> WiringCheckSteps();

// Draws the steps in turn, from whatever the module showed; after each step, including the last, calls
// shown with its index, which returns when the person (or a pause) lets the check go on.
void RunWiringCheck(DisplayBus& bus, const std::function<void(std::size_t step)>& shown);

// The person's "Next", handed from the window's thread to the command thread that waits on a step.
class NextStep {
  public:
    // Any thread. A Next given before the wait is kept for it.
    void Allow();
    // Command thread: returns once Next was given, taking it; throws CommandStopped as soon as a stop is
    // asked for.
    void Wait(const StopSignal& stop);
    // Any thread: a step is shown and waits for Next.
    bool Waiting() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool allowed_ = false;
    bool waiting_ = false;
};

}  // namespace lcd
