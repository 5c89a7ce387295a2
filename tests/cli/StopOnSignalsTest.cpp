// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "bus/StopSignal.h"
#include "cli/StopOnSignals.h"

namespace lcd::testing {
namespace {

// Returns once a stop is asked for: a pause as long as the test's own timeout ends at that moment.
void WaitForTheStop(const StopSignal& stop) {
    EXPECT_THROW(stop.Pause(std::chrono::hours(1)), CommandStopped);
}

class StopOnSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(StopOnSignalsTest, TheSignalAsksForAStopAndNamesItself) {
    StopSignal stop;
    {
        cli::StopOnSignals stopOnSignals(stop);
        ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
        WaitForTheStop(stop);
        EXPECT_EQ(stopOnSignals.CaughtSignal(), GetParam());
    }
}

// SIGHUP: the terminal lcdctl ran in was closed.
INSTANTIATE_TEST_SUITE_P(Signals, StopOnSignalsTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(StopOnSignalsEnd, EndingWithoutASignalAsksForNoStopAndGivesTheSignalsBack) {
    StopSignal stop;
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    {
        cli::StopOnSignals stopOnSignals(stop);
        EXPECT_EQ(stopOnSignals.CaughtSignal(), 0);
    }
    EXPECT_FALSE(stop.IsRequested());
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
    }
}

}  // namespace
}  // namespace lcd::testing
