// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>

#include "BusFixture.h"
#include "BusSequences.h"
#include "CommandThread.h"
#include "ThreadSleep.h"
#include "bus/ControllerAddressing.h"

namespace lcd::testing {
namespace {

using namespace std::chrono_literals;

// Watches the steps from the command thread and asks for a stop once enough of them went by.
class StopAfter : public PinListener {
  public:
    StopAfter(StopSignal& stop, std::size_t writes) : stop_(stop), writes_(writes) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        if (++seen_ == writes_) {
            stop_.RequestStop();
        }
    }

  private:
    StopSignal& stop_;
    std::size_t writes_;
    std::size_t seen_ = 0;
};

class StopTest : public BusFixture {
  protected:
    // Runs a Clear on its own thread and, unless stopAtWrite is 0, holds it as it begins that write
    // (counted from 1), asks for a stop and lets it go on into the write's wait. Fails the test instead
    // of hanging if the stop does not end the command.
    void ClearStoppedAt(std::size_t stopAtWrite) {
        delay.HoldAtAsk(stopAtWrite);
        CommandThread command(stop, [this] { ClearLCD(bus); });
        if (stopAtWrite > 0) {
            const ReleaseHeldCommand release(delay);
            ASSERT_TRUE(delay.WaitUntilAsked(stopAtWrite)) << "the command never began write " << stopAtWrite;
            stop.RequestStop();
        }
        ASSERT_TRUE(command.EndsWithin(30s)) << "the stop did not end the command";
        EXPECT_THROW(command.Outcome(), CommandStopped);
    }

    // The writes sent must be the first whole transactions of a full Clear, with E left low.
    void ExpectWholeTransactionsOfAClear() {
        const PageBuffer blank{};
        const Transactions full = WholeScreen(blank, true);
        std::vector<PortWrite> expected;
        for (const auto& transaction : full) {
            if (expected.size() >= recorder.writes.size()) {
                break;
            }
            Append(expected, transaction);
        }
        EXPECT_EQ(recorder.writes, expected) << "a transaction was cut in half";
        const auto lastControl =
            std::find_if(recorder.writes.rbegin(), recorder.writes.rend(),
                         [](const PortWrite& w) { return w.address == ControlRegister; });
        ASSERT_NE(lastControl, recorder.writes.rend());
        EXPECT_EQ(lastControl->value & 0x01, 1) << "E must end low";
    }
};

TEST_F(StopTest, AHugeDelayIsCutShortAndTheInstructionUnderWayIsFinished) {
    delay.SetText("2000000000");
    ClearStoppedAt(1);
    EXPECT_EQ(recorder.writes, InstructionWrites(0xC0, Left));
}

TEST_F(StopTest, StopMidDataRunLeavesOnlyWholeBytes) {
    // Stop lands in every position of a data byte's writes and of an instruction's.
    for (std::size_t stopAt : {20u + 20u + 1u, 20u + 20u + 2u, 20u + 20u + 3u, 20u + 20u + 4u, 7u, 9u}) {
        recorder.writes.clear();
        stop.Clear();
        StopAfter stopper(stop, stopAt);
        pins.Attach(stopper);
        ClearStoppedAt(0);
        pins.Detach(stopper);
        ExpectWholeTransactionsOfAClear();
        EXPECT_GE(recorder.writes.size(), stopAt);
    }
}

TEST_F(StopTest, StopWhileDelayingAtARealPaceFinishesTheByteUnderWayAndNoMore) {
    // A Delay of 0.1 s, stopped while waiting before write 36: the second write of the second data byte
    // of page 0, after the two start-line instructions (10 writes) and page 0's four address
    // instructions (20). That byte's last three writes go out, 38 in all.
    delay.SetText("100000");
    ClearStoppedAt(36);
    ExpectWholeTransactionsOfAClear();
    EXPECT_EQ(recorder.writes.size(), 38u);
}

TEST_F(StopTest, LeavingTheHelperEarlyStillEndsTheCommand) {
    // What a failed assertion does inside the helper: the scope ends while the command still waits out
    // a 33-minute Delay. Leaving must stop it rather than wait for it.
    delay.SetText("2000000000");
    {
        CommandThread command(stop, [this] { ClearLCD(bus); });
        ASSERT_TRUE(delay.WaitUntilAsked(1)) << "the command never began its first write";
        EXPECT_FALSE(command.EndsWithin(0ms)) << "a 33-minute wait ended by itself";
    }
    EXPECT_EQ(recorder.writes, InstructionWrites(0xC0, Left));
}

TEST_F(StopTest, AStopAskedBeforeACommandSendsNothing) {
    stop.RequestStop();
    EXPECT_THROW(ClearLCD(bus), CommandStopped);
    EXPECT_TRUE(recorder.writes.empty());
    stop.Clear();
    SetLCDPage(bus, 1);
    EXPECT_EQ(recorder.writes.size(), 10u) << "a cleared stop lets the next command run";
}

TEST(StopSignal, EndsAPauseAtOnce) {
    StopSignal stop;
    {
        std::atomic<pid_t> pausing{0};
        CommandThread pause(stop, [&stop, &pausing] {
            pausing = CurrentThreadId();
            pausing.notify_one();
            stop.Pause(std::chrono::hours(1));
        });
        // The stop must find the thread asleep in the pause, not merely on its way there.
        pausing.wait(0);
        ASSERT_TRUE(WaitUntilSleepingOnFutexIn(pausing, stop)) << "the thread never began its pause";
        stop.RequestStop();
        ASSERT_TRUE(pause.EndsWithin(30s));
        EXPECT_THROW(pause.Outcome(), CommandStopped);
    }
    stop.Clear();
    EXPECT_NO_THROW(stop.Pause(1ms));
}

}  // namespace
}  // namespace lcd::testing
