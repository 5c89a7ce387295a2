/*
 * Tests that a cli::SignalStop, while it lives, turns a SIGINT or SIGTERM sent to the process into
 * a stop request on the StopSignal it was given and remembers which signal came. Without any
 * signal it reports 0 and asks for no stop, and once it is destroyed the thread's mask holds
 * SIGINT and SIGTERM just as it did before. StopArrives polls so that the caught signal can be
 * read once the stop is seen.
 */
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "cli/SignalStop.h"
#include "display/StopSignal.h"

namespace lcd::testing {
namespace {

// Waits for the stop at most a generous while, so a broken build fails instead of hanging.
bool StopArrives(const StopSignal& stop) {
    // At most 1000 polls of 10 ms each, about ten seconds in all.
    for (int i = 0; i < 1000 && !stop.IsRequested(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stop.IsRequested();
}

class SignalStopTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalStopTest, TheSignalAsksForAStopAndNamesItself) {
    StopSignal stop;
    {
        cli::SignalStop signals(stop);
        // The signal goes to this process itself, so a handler that is not installed fails the
        // test rather than going unnoticed.
        ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
        EXPECT_TRUE(StopArrives(stop));
        EXPECT_EQ(signals.CaughtSignal(), GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalStopTest, ::testing::Values(SIGINT, SIGTERM));

TEST(SignalStopEnd, EndingWithoutASignalAsksForNoStopAndGivesTheSignalsBack) {
    StopSignal stop;
    sigset_t before;
    // A null new set only reads the current mask and changes nothing.
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    {
        cli::SignalStop signals(stop);
        EXPECT_EQ(signals.CaughtSignal(), 0);
    }
    EXPECT_FALSE(stop.IsRequested());
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
    EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
}

}  // namespace
}  // namespace lcd::testing
