// SPDX-License-Identifier: GPL-3.0-or-later
// A play keeps its frames' times on the counter the bus waits on, drops the frames whose time has passed,
// and ends on a stop with whole bytes on the module. The counter moves 1 us at every read and the sleep
// moves it on by the time slept, so every time here is worked out by hand.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "AdvancingSleep.h"
#include "RecordingListener.h"
#include "SteppingCounter.h"
#include "bus/ControllerAddressing.h"
#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/PinFanOut.h"
#include "bus/StopSignal.h"
#include "commands/PlayFrames.h"
#include "module/ModuleModel.h"

namespace lcd::testing {
namespace {

using std::chrono::milliseconds;

constexpr std::int64_t Ms = 1'000'000;  // nanoseconds

// Frame k lights column k of page 0, so that each differs from the one before by two bytes.
TimedFrame Numbered(int k, milliseconds duration) {
    TimedFrame frame{{}, duration};
    frame.pages[static_cast<std::size_t>(k)] = 0xFF;
    return frame;
}

// Frames from a list; before handing out each one it tells the test how many it has handed out.
class ListedFrames : public FrameSource {
  public:
    ListedFrames(std::vector<TimedFrame> frames, std::function<void(int)> beforeEach)
        : frames_(std::move(frames)), beforeEach_(std::move(beforeEach)) {}
    std::size_t FrameCount() const override { return frames_.size(); }
    std::optional<TimedFrame> Next() override {
        if (next_ == frames_.size()) {
            return std::nullopt;
        }
        beforeEach_(handedOut_++);
        return frames_[next_++];
    }
    void Rewind() override { next_ = 0; }

  private:
    std::vector<TimedFrame> frames_;
    std::function<void(int)> beforeEach_;
    std::size_t next_ = 0;
    int handedOut_ = 0;
};

class PlayFramesTest : public ::testing::Test {
  protected:
    PlayFramesTest() {
        pins.Attach(recorder);
        pins.Attach(module);
        LCDDisplayOn(bus);
        recorder.writes.clear();
        recorder.timestamps.clear();
    }

    // Plays the frames, noting where the writes stood as each frame was handed out.
    void Play(
        std::vector<TimedFrame> frames, const PlaySettings& settings,
        const std::function<void(int)>& alsoBeforeEach = [](int) {}) {
        ListedFrames source(std::move(frames), [&](int handedOut) {
            writesAtFrame.push_back(recorder.writes.size());
            alsoBeforeEach(handedOut);
        });
        PlayFrames(bus, source, settings, clock, stop, progress);
    }

    // The writes each handed-out frame made: none for a dropped one.
    std::vector<std::size_t> WritesPerFrame() const {
        std::vector<std::size_t> writes;
        for (std::size_t k = 0; k < writesAtFrame.size(); ++k) {
            const std::size_t end =
                k + 1 < writesAtFrame.size() ? writesAtFrame[k + 1] : recorder.writes.size();
            writes.push_back(end - writesAtFrame[k]);
        }
        return writes;
    }

    // When frame k's first write went out, from the start line's last write, just before the play began.
    std::int64_t FirstWriteOf(std::size_t k) const {
        return recorder.timestamps[writesAtFrame[k]] - recorder.timestamps[StartLineWrites - 1];
    }

    static constexpr std::size_t StartLineWrites = 10;  // to both halves, before the first frame

    RecordingListener recorder;
    ModuleModel module;
    PinFanOut pins;
    FixedDelayText delay{"0"};
    StopSignal stop;
    SteppingCounter counter{1000};
    AdvancingSleep sleep{counter};
    FrameClock clock{counter, sleep};
    DisplayBus bus{pins, delay, stop, counter};
    PlayProgress progress;
    std::vector<std::size_t> writesAtFrame;
};

TEST_F(PlayFramesTest, EachFrameGoesOutAtItsOwnTimeAndTheLastOneIsWaitedOut) {
    Play({Numbered(0, milliseconds(100)), Numbered(1, milliseconds(250)), Numbered(2, milliseconds(50))},
         PlaySettings{.loops = 2});
    ASSERT_EQ(writesAtFrame.size(), 6u);
    // Due at 0, 100, 350, 400, 500, 750 ms; each goes out within a few counter reads of it.
    const std::int64_t due[] = {0, 100 * Ms, 350 * Ms, 400 * Ms, 500 * Ms, 750 * Ms};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_GE(FirstWriteOf(k), due[k]) << "frame " << k;
        EXPECT_LT(FirstWriteOf(k), due[k] + Ms / 10) << "frame " << k;
    }
    // The first frame whole (8 x 532), which leaves both controllers on page 7 with Y at 0. Then page 0
    // of the left controller: frame 1 changes columns 0-1 (Set page, 2 bytes: 13 writes); frame 2
    // columns 1-2 with Y at 2 (Set Y, 2 bytes: 13); frame 0 columns 0 and 2, one run with column 1 sent
    // through (Set Y, 3 bytes: 17); frame 1 columns 0-1 (13); frame 2 columns 1-2 (13).
    EXPECT_EQ(WritesPerFrame(), (std::vector<std::size_t>{8 * 532, 13, 13, 17, 13, 13}));
    EXPECT_EQ(progress.framesSent, 6u);
    EXPECT_EQ(progress.framesDropped, 0u);
    // Two passes of 400 ms, the last frame's 50 ms waited out.
    EXPECT_GE(progress.elapsedNs, 800 * Ms);
    EXPECT_LT(progress.elapsedNs, 800 * Ms + Ms / 10);
    EXPECT_EQ(module.Snapshot().VisiblePages(), Numbered(2, {}).pages);
}

TEST_F(PlayFramesTest, AFrameWhoseTimeHasPassedIsDroppedButNeverTheLast) {
    // 29 us of Delay and a 1 us read: 30 us a port write, so a whole frame takes 4256 x 30 us = 127.68 ms
    // while each lasts 100 ms. Frames 0-3 go out from 0, 127.68, 255.36 and 383.04 ms; frame 4 (400-500
    // ms) is made at 510.72 ms and dropped; 5, 6 and 7 go out from 510.72, 638.40 and 766.08 ms.
    delay.SetText("29");
    std::vector<TimedFrame> frames;
    for (int k = 0; k < 8; ++k) {
        frames.push_back(Numbered(k, milliseconds(100)));
    }
    Play(frames, PlaySettings{.wholeFrames = true});
    EXPECT_EQ(WritesPerFrame(), (std::vector<std::size_t>{4256, 4256, 4256, 4256, 0, 4256, 4256, 4256}));
    EXPECT_EQ(progress.framesSent, 7u);
    EXPECT_EQ(progress.framesDropped, 1u);
    EXPECT_GE(FirstWriteOf(7), 766 * Ms);
    EXPECT_LT(FirstWriteOf(7), 767 * Ms);
    // Sending took the play's whole time but for the moments between frames: 7 x 127.68 ms.
    EXPECT_GE(progress.sendingNs, 7 * 127'680'000);
    EXPECT_LT(progress.sendingNs, 7 * 127'680'000 + Ms);
    EXPECT_EQ(module.Snapshot().VisiblePages(), frames.back().pages);

    // Had frame 7 been due long before, it would still be shown: the play ends on its last frame.
    progress.Reset();
    writesAtFrame.clear();
    Play({Numbered(0, milliseconds(1)), Numbered(1, milliseconds(1))}, PlaySettings{.wholeFrames = true});
    EXPECT_EQ(WritesPerFrame(), (std::vector<std::size_t>{4256, 4256}));
    EXPECT_EQ(progress.framesDropped, 0u);
}

TEST_F(PlayFramesTest, AGivenRateReplacesTheFramesOwnTimes) {
    std::vector<TimedFrame> frames;
    for (int k = 0; k < 4; ++k) {
        frames.push_back(Numbered(k, milliseconds(10'000)));
    }
    Play(frames, PlaySettings{.frameDuration = std::chrono::milliseconds(40)});
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_GE(FirstWriteOf(k), static_cast<std::int64_t>(k) * 40 * Ms) << "frame " << k;
        EXPECT_LT(FirstWriteOf(k), static_cast<std::int64_t>(k) * 40 * Ms + Ms / 10) << "frame " << k;
    }
    EXPECT_GE(progress.elapsedNs, 160 * Ms);
    EXPECT_LT(progress.elapsedNs, 160 * Ms + Ms / 10);
}

TEST_F(PlayFramesTest, PlayingUntilStoppedEndsOnTheStopWithWholeFramesShown) {
    // The seventh frame handed out asks for a stop: six frames went out, the last of them frame 1.
    EXPECT_THROW(
        Play({Numbered(0, milliseconds(100)), Numbered(1, milliseconds(100))}, PlaySettings{.loops = 0},
             [this](int handedOut) {
                 if (handedOut == 6) {
                     stop.RequestStop();
                 }
             }),
        CommandStopped);
    EXPECT_EQ(progress.framesSent, 6u);
    EXPECT_EQ(progress.framesDropped, 0u);
    EXPECT_EQ(module.Snapshot().VisiblePages(), Numbered(1, {}).pages);
    EXPECT_EQ(recorder.writes.back().address, ControlRegister);
    EXPECT_EQ(recorder.writes.back().value & 0x01, 0x01) << "E ends low";
    // Stopped as the seventh frame was made, right after the sixth went out at 500 ms.
    EXPECT_GE(progress.elapsedNs, 500 * Ms);
    EXPECT_LT(progress.elapsedNs, 501 * Ms);
}

TEST_F(PlayFramesTest, AStopDuringAWaitEndsItAtOnce) {
    stop.RequestStop();
    // The sleep would take the counter on by the frame's time; the stop comes first.
    const std::int64_t before = counter.Next();
    EXPECT_THROW(clock.WaitUntil(before + 10'000 * Ms, stop), CommandStopped);
    EXPECT_LT(counter.Next() - before, Ms);
}

TEST_F(PlayFramesTest, AFrameThatCannotBeMadeEndsThePlayWithItsError) {
    class FailingFrames : public FrameSource {
      public:
        std::size_t FrameCount() const override { return 3; }
        std::optional<TimedFrame> Next() override {
            if (made_ == 2) {
                throw std::runtime_error("'a.gif' frame 3 could not be decoded");
            }
            return Numbered(made_++, milliseconds(20));
        }
        void Rewind() override { made_ = 0; }

      private:
        int made_ = 0;
    } frames;
    EXPECT_THROW(PlayFrames(bus, frames, PlaySettings{}, clock, stop, progress), std::runtime_error);
    EXPECT_EQ(progress.framesSent, 2u);
    EXPECT_EQ(module.Snapshot().VisiblePages(), Numbered(1, {}).pages);
}

TEST(FrameClock, ReadsTheCounterInNanosecondsAtAnyFrequency) {
    struct Row {
        std::int64_t ticksPerSecond;
        std::int64_t ticks;
        std::int64_t ns;
    };
    const Row rows[] = {
        {1'000'000'000, 123'456'789, 123'456'789},
        {3'579'545, 7'159'090, 2'000'000'000},                         // the ACPI timer's rate: two seconds
        {3'579'545, 1, 279},                                           // 279.4 ns, rounded down
        {10'000'000, 9'000'000'000'000'000, 900'000'000'000'000'000},  // no overflow on the way
    };
    for (const Row& row : rows) {
        const SteppingCounter counter(0, row.ticks, row.ticksPerSecond);
        const AdvancingSleep sleep(counter);
        EXPECT_EQ(FrameClock(counter, sleep).NowNs(), row.ns) << row.ticksPerSecond << " " << row.ticks;
    }
}

}  // namespace
}  // namespace lcd::testing
