// SPDX-License-Identifier: GPL-3.0-or-later
// The play command in the session: what it sends, what it reports, and how a stop, a bad file and a power
// cycle leave the module. The counter moves 1 us at every read (a port write at Delay 0) and a play's sleep
// moves it on by the time slept, so the figures here are worked out by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "AdvancingSleep.h"
#include "CommandThread.h"
#include "NoPortSystemCalls.h"
#include "RecordingListener.h"
#include "ScratchDirectory.h"
#include "SteppingCounter.h"
#include "picture/AnimationFiles.h"
#include "session/PlaySummary.h"
#include "session/Session.h"

namespace lcd::testing {
namespace {

using ::testing::DoubleNear;
using ::testing::StartsWith;

// Frame k of the animation: a 4-pixel bar at x = 8k of a 32 x 16 GIF, which the display shows four times
// enlarged: columns 32k to 32k + 15, every page lit.
bool Bar(int k, int x) {
    return x >= 8 * k && x < 8 * k + 4;
}

PageBuffer BarOnDisplay(int k) {
    PageBuffer pages{};
    for (int page = 0; page < 8; ++page) {
        for (int column = 32 * k; column < 32 * k + 16; ++column) {
            pages[static_cast<std::size_t>(page * 128 + column)] = 0xFF;
        }
    }
    return pages;
}

// Three frames of 50, 100 (the usual, for a frame that says 0) and 300 ms.
QByteArray ThreeBars() {
    return TwoColourAnimatedGif(32, 16,
                                {{[](int x, int) { return Bar(0, x); }, 5},
                                 {[](int x, int) { return Bar(1, x); }, 0},
                                 {[](int x, int) { return Bar(2, x); }, 30}});
}

// What the controllers' RAM holds, whether or not the display shows it.
PageBuffer Ram(const ModuleSnapshot& snapshot) {
    PageBuffer pages{};
    for (int page = 0; page < 8; ++page) {
        for (int column = 0; column < 128; ++column) {
            pages[static_cast<std::size_t>(page * 128 + column)] =
                snapshot.controllers[static_cast<std::size_t>(column / 64)]
                    .ram[static_cast<std::size_t>(page * 64 + column % 64)];
        }
    }
    return pages;
}

// Asks the session to stop once a given number of port writes has gone by, as Stop or Ctrl-C would.
class StopAfterWrites : public PinListener {
  public:
    StopAfterWrites(Session& session, std::uint64_t writes) : session_(session), left_(writes) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        if (left_ > 0 && --left_ == 0) {
            session_.RequestStop();
        }
    }

  private:
    Session& session_;
    std::uint64_t left_;
};

class PlayTest : public ::testing::Test {
  protected:
    PlayTest() {
        session.SetDelayText("0");
        session.AttachListener(recorder);
    }
    ~PlayTest() override { session.DetachListener(recorder); }

    CommandRequest Play(PlaySettings settings = {}) const {
        PlayCommand request{};
        request.animation =
            std::make_shared<const PictureFileBytes>(PictureFileBytes{"bars.gif", ThreeBars()});
        request.play = settings;
        return request;
    }

    NoPortSystemCalls noPort;
    SteppingCounter counter{1000};
    AdvancingSleep sleep{counter};
    Session session{noPort, counter, sleep};
    RecordingListener recorder;
};

// The writes worked out by hand: the start line to both halves (10); frame 0 whole (8 x 532 = 4256), which
// leaves both controllers on page 7 with Y at 0; frame 1 clears columns 0-15 and lights 32-47 of the left
// half on every page: page 0 is Set page, 16 bytes from Y 0, Set Y 32, 16 bytes (138), each other page
// also a Set Y 0 (143): 1139; frame 2 clears 32-47 of the left half (Set page, Set Y, 16 bytes: 74 a page)
// and lights 64-79 (the right half's Y 0-15: 69 on page 0, where Y stands at 0 already, 74 on the others):
// 592 + 587 = 1179. In all 10 + 4256 + 1139 + 1179 = 6584 writes, 2194.67 a frame.
TEST_F(PlayTest, APlaySendsEachFrameAsItsDifferenceAndReportsWhatItDid) {
    const RunReport report = session.Run(Play());
    EXPECT_EQ(report.command, PlayCommand::Info.name);
    EXPECT_EQ(report.outcome, RunOutcome::Done) << report.error;
    EXPECT_EQ(report.portWrites, 6584u);
    ASSERT_TRUE(report.play.has_value());
    EXPECT_EQ(report.play->framesSent, 3u);
    EXPECT_EQ(report.play->framesDropped, 0u);
    EXPECT_THAT(report.play->portWritesPerFrame, DoubleNear(6584.0 / 3, 1e-9));
    // 50 + 100 + 300 ms, the last frame waited out.
    EXPECT_THAT(report.play->seconds, DoubleNear(0.450, 0.0001));
    EXPECT_THAT(report.play->framesPerSecond, DoubleNear(3 / 0.450, 0.01));
    // 1 us for each of the 6574 writes of frames, and for the counter's read that ends each frame's time.
    EXPECT_THAT(report.play->sendingMsPerFrame, DoubleNear(6.577 / 3, 1e-9));
    EXPECT_EQ(Ram(session.Module().Snapshot()), BarOnDisplay(2));
}

TEST_F(PlayTest, APlayStoppedBeforeItBeganReportsNothingOfTheOneBefore) {
    ASSERT_EQ(session.Run(Play()).play->framesSent, 3u);
    session.RequestStop();
    const RunReport report = session.Run(Play());
    EXPECT_EQ(report.outcome, RunOutcome::Stopped);
    EXPECT_EQ(report.portWrites, 0u);
    ASSERT_TRUE(report.play.has_value());
    EXPECT_EQ(*report.play, PlayReport{});
}

TEST_F(PlayTest, FullSendsEveryFrameWhole) {
    const RunReport report = session.Run(Play(PlaySettings{.wholeFrames = true}));
    EXPECT_EQ(report.outcome, RunOutcome::Done);
    EXPECT_EQ(report.portWrites, 10u + 3 * 4256);
    EXPECT_EQ(Ram(session.Module().Snapshot()), BarOnDisplay(2));
}

TEST_F(PlayTest, AStoppedPlayLeavesELowAndWholeBytesAndReportsWhatItDid) {
    // Five hundred writes into frame 1, which goes out as its difference.
    StopAfterWrites stopper(session, 10 + 4256 + 500);
    session.AttachListener(stopper);
    const RunReport report = session.Run(Play(PlaySettings{.loops = 0}));
    session.DetachListener(stopper);
    EXPECT_EQ(report.outcome, RunOutcome::Stopped);
    ASSERT_TRUE(report.play.has_value());
    EXPECT_EQ(report.play->framesSent, 1u);
    const auto lastControl =
        std::find_if(recorder.writes.rbegin(), recorder.writes.rend(),
                     [](const PortWrite& write) { return write.address == ControlRegister; });
    ASSERT_NE(lastControl, recorder.writes.rend());
    EXPECT_EQ(lastControl->value & 0x01, 0x01) << "E ends low";
    const PageBuffer ram = Ram(session.Module().Snapshot());
    const PageBuffer before = BarOnDisplay(0);
    const PageBuffer after = BarOnDisplay(1);
    for (std::size_t i = 0; i < ram.size(); ++i) {
        ASSERT_TRUE(ram[i] == before[i] || ram[i] == after[i]) << "byte " << i;
    }
    EXPECT_NE(ram, before);
    EXPECT_NE(ram, after);

    // The next play knows nothing of what the module holds: it starts with a whole frame.
    session.Stop().Clear();
    recorder.writes.clear();
    EXPECT_EQ(session.Run(Play()).outcome, RunOutcome::Done);
    EXPECT_EQ(recorder.writes.size(), 6584u);
    EXPECT_EQ(Ram(session.Module().Snapshot()), BarOnDisplay(2));
}

TEST_F(PlayTest, AfterAPowerCycleThePlayStartsWhole) {
    EXPECT_EQ(session.Run(Play()).outcome, RunOutcome::Done);
    session.PowerCycleModule();
    const RunReport report = session.Run(Play());
    EXPECT_EQ(report.portWrites, 6584u);
    EXPECT_EQ(Ram(session.Module().Snapshot()), BarOnDisplay(2));
}

TEST_F(PlayTest, APictureThatCannotBePlayedFailsBeforeAnythingIsSent) {
    ScratchDirectory scratch;
    struct Row {
        std::string path;
        const char* error;
    };
    const std::string cut = scratch.Write("cut.gif", Bytes(ThreeBars().chopped(100)));
    const std::string notAPicture = scratch.Write("notes.gif", {'h', 'e', 'l', 'l', 'o'});
    const Row rows[] = {
        {scratch.Path("missing.gif"), "Could not open"},
        {cut, "ends before its last frame does"},
        {notAPicture, "is not a picture"},
        {scratch.Root(), "is not a regular file"},
    };
    for (const Row& row : rows) {
        PlayCommand request{.file = row.path};
        const RunReport report = session.Run(request);
        EXPECT_EQ(report.outcome, RunOutcome::Failed) << row.path;
        EXPECT_THAT(report.error, ::testing::HasSubstr(row.error)) << row.path;
        EXPECT_EQ(report.portWrites, 0u) << row.path;
        ASSERT_TRUE(report.play.has_value());
        EXPECT_EQ(*report.play, PlayReport{});
    }
    // A file that reads is played from its path.
    const std::string good = scratch.Write("bars.gif", Bytes(ThreeBars()));
    EXPECT_EQ(session.Run(PlayCommand{.file = good}).portWrites, 6584u);
}

// On the system's own clock and sleep: a stop wakes a play that waits ten seconds for its next frame.
TEST(PlayStop, AStopEndsAPlayWaitingForItsNextFrame) {
    NoPortSystemCalls noPort;
    Session session(noPort);
    session.SetDelayText("0");
    PlayCommand request{};
    request.animation = std::make_shared<const PictureFileBytes>(PictureFileBytes{"bars.gif", ThreeBars()});
    request.play = PlaySettings{.loops = 0, .frameDuration = std::chrono::seconds(10)};
    RunReport report;
    {
        CommandThread play(session.Stop(), [&] { report = session.Run(request); });
        // The first frame sent is the event waited for; the play then sleeps towards the second.
        while (session.State().playProgress.framesSent == 0) {
            std::this_thread::yield();
        }
        session.RequestStop();
        play.Outcome();
    }
    EXPECT_EQ(report.outcome, RunOutcome::Stopped);
    ASSERT_TRUE(report.play.has_value());
    EXPECT_EQ(report.play->framesSent, 1u);
}

// The summary line both faces show, from figures chosen so that every rounding is plain: 30 frames in
// 2.5 s are 12 a second, and 12.5 ms of sending each is 375 ms, 15 % of the play.
struct SummaryRow {
    PlayReport report;
    const char* line;
};

class PlaySummaryTest : public ::testing::TestWithParam<SummaryRow> {};

TEST_P(PlaySummaryTest, SaysWhatThePlayDidOnOneLine) {
    EXPECT_EQ(PlaySummaryLine(GetParam().report), GetParam().line);
}

TEST(PlayProgressLineTest, CountsTheFramesSentAndDropped) {
    EXPECT_EQ(PlayProgressLine(12, 1), "Play: frames sent 12, dropped 1");
    EXPECT_EQ(PlayProgressLine(0, 3), "Play: frames sent 0, dropped 3");
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PlaySummaryTest,
    ::testing::Values(
        SummaryRow{
            PlayReport{30, 2, 2.5, 612.4, 12.0, 12.5},
            "play: 30 frames sent, 2 dropped, 612.4 port writes a frame, 12.00 frames a second; sending "
            "took 12.50 ms a frame, 15.0 % of the play"},
        SummaryRow{PlayReport{1, 0, 0.5, 4256.0, 2.0, 5.0},
                   "play: 1 frame sent, 0 dropped, 4256.0 port writes a frame, 2.00 frames a second; sending "
                   "took 5.00 ms a frame, 1.0 % of the play"},
        // Stopped before its first frame: nothing divides by the time.
        SummaryRow{PlayReport{},
                   "play: 0 frames sent, 0 dropped, 0.0 port writes a frame, 0.00 frames a second; sending "
                   "took 0.00 ms a frame, 0.0 % of the play"}));

}  // namespace
}  // namespace lcd::testing
