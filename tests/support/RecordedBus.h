// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordingListener.h"
#include "SteppingCounter.h"
#include "WatchedDelayText.h"
#include "bus/DisplayBus.h"
#include "bus/PinFanOut.h"
#include "bus/StopSignal.h"

namespace lcd::testing {

// A display bus with no delay whose steps go to the recorder (and whatever else a test attaches to pins),
// never to hardware. Its counter moves on 250 ns at each read, so waits and time stamps are the same on a
// machine of any speed; its Delay text tells another thread when a command begins each step.
struct RecordedBus {
    RecordedBus() { pins.Attach(recorder); }

    RecordingListener recorder;
    PinFanOut pins;
    WatchedDelayText delay{"0"};
    StopSignal stop;
    SteppingCounter counter{250};
    DisplayBus bus{pins, delay, stop, counter};
};

}  // namespace lcd::testing
