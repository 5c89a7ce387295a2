// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

namespace lcd {
class StopSignal;
}

namespace lcd::cli {

// Turns SIGINT, SIGTERM and SIGHUP (the terminal closed) into a stop request, as the window's Stop button
// does, so a command ends with E low and the files are still written. A handler must not
// call RequestStop (it takes a lock), so the two signals are blocked and one thread waits for them with
// sigwait. Build it before any other thread starts, so that every thread inherits the blocked mask.
// Going away ends and joins that thread and restores the mask.
class StopOnSignals {
  public:
    explicit StopOnSignals(StopSignal& stop);
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    // The signal that asked for the stop, 0 while none has.
    int CaughtSignal() const { return caught_.load(); }

  private:
    void Wait();

    StopSignal& stop_;
    sigset_t signals_{};
    sigset_t previousMask_{};
    std::atomic<bool> finishing_{false};
    std::atomic<int> caught_{0};
    std::thread thread_;
};

}  // namespace lcd::cli
