// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/Commands.h"
#include "commands/PlayFrames.h"
#include "commands/WiringCheck.h"
#include "picture/BitmapImport.h"

namespace lcd {

// What the commands keep from one run to the next, and what a face follows while one runs: for the
// commands' bodies, which run one at a time on the command thread; the progress counters any thread may
// read.
struct CommandState {
    CommandState(const PerformanceCounter& counter, const FrameSleep& sleep) : clock(counter, sleep) {}

    // What a run counts starts afresh: no Test is anywhere, no play has sent a frame.
    void NewRun() {
        testProgress.page = -1;
        testProgress.step = -1;
        playProgress.Reset();
    }

    BitmapImport bitmap;        // Show BMP's buffers
    TestProgress testProgress;  // where a running Test is
    NextStep nextStep;          // the wiring check's Next
    FrameClock clock;           // a play's time
    PlayProgress playProgress;  // what a running play has done
};

}  // namespace lcd
