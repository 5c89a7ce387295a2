#pragma once

#include <gtest/gtest.h>

#include "RecordingListener.h"
#include "SteppingCounter.h"
#include "display/DelaySource.h"
#include "display/DisplayBus.h"
#include "display/StopSignal.h"
#include "display/TDLPortIO.h"

namespace lcd::testing {

// A display bus on a port that was never opened, so every write reaches the recorder only. Its counter
// moves on 250 ns at each read, so waits and time stamps do not depend on the machine.
class BusFixture : public ::testing::Test {
  protected:
    BusFixture() { port.AttachListener(recorder); }

    TDLPortIO port;
    FixedDelayText delay{"0"};
    StopSignal stop;
    SteppingCounter counter{250};
    DisplayBus bus{port, delay, stop, counter};
    RecordingListener recorder;
};

}  // namespace lcd::testing
