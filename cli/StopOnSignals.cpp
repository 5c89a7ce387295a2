// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopOnSignals.h"

#include <pthread.h>

#include "bus/StopSignal.h"

namespace lcd::cli {

StopOnSignals::StopOnSignals(StopSignal& stop) : stop_(stop) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGHUP);
    // Blocked here, before the thread starts, so the thread inherits the mask and sigwait can take
    // these signals.
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    thread_ = std::thread([this] { Wait(); });
}

StopOnSignals::~StopOnSignals() {
    // Set before the wake-up signal so that Wait returns instead of asking for a stop.
    finishing_ = true;
    // Wakes the waiting thread; it sees finishing_ and returns without asking for a stop.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopOnSignals::Wait() {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals_, &signal) != 0 || finishing_) {
            return;
        }
        int none = 0;
        // Only the first signal is kept; later ones still request a stop.
        caught_.compare_exchange_strong(none, signal);
        stop_.RequestStop();
    }
}

}  // namespace lcd::cli
