// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include "SteppingCounter.h"
#include "bus/StopSignal.h"
#include "commands/PlayFrames.h"

namespace lcd::testing {

// A play's sleep that takes no time: it moves a 1 GHz stepping counter on by the time slept, so that a play
// keeps its frames' times exactly, on a machine of any speed and beside any load.
class AdvancingSleep : public FrameSleep {
  public:
    explicit AdvancingSleep(const SteppingCounter& counter) : counter_(counter) {}
    void Sleep(std::chrono::nanoseconds duration, const StopSignal& stop) const override {
        stop.ThrowIfRequested();
        counter_.Advance(duration.count());
    }

  private:
    const SteppingCounter& counter_;
};

}  // namespace lcd::testing
