// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NoPortSystemCalls.h"
#include "RecordingListener.h"
#include "SteppingCounter.h"
#include "WatchedDelayText.h"
#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "port/TDLPortIO.h"

namespace lcd::testing {

// A display bus with no delay on a port that was never opened, on a machine that has none, so every write
// reaches the recorder (and whatever else a test attaches) and never hardware. Its counter moves on
// 250 ns at each read, so waits and time stamps are the same on a machine of any speed; its Delay text
// tells another thread when a command begins each write.
struct RecordedBus {
    RecordedBus() { port.AttachListener(recorder); }

    RecordingListener recorder;
    NoPortSystemCalls noPort;
    TDLPortIO port{noPort};
    WatchedDelayText delay{"0"};
    StopSignal stop;
    SteppingCounter counter{250};
    DisplayBus bus{port, delay, stop, counter};
};

}  // namespace lcd::testing
