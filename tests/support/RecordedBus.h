#pragma once

#include "NoPortSystemCalls.h"
#include "RecordingListener.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"

namespace lcd::testing {

// A display bus with no delay on a port that was never opened, on a machine that has none, so every write
// reaches the recorder (and whatever else a test attaches) and never hardware.
struct RecordedBus {
    RecordedBus() { port.AttachListener(recorder); }

    RecordingListener recorder;
    NoPortSystemCalls noPort;
    TDLPortIO port{noPort};
    FixedDelayText delay{"0"};
    StopSignal stop;
    DisplayBus bus{port, delay, stop};
};

}  // namespace lcd::testing
