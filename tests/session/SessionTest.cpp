// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommandThread.h"
#include "NoPortSystemCalls.h"
#include "ScratchDirectory.h"
#include "SteppingCounter.h"
#include "session/Session.h"

namespace lcd::testing {
namespace {

using ::testing::StartsWith;

// The whole-screen commands' port writes, worked out by hand: Clear Display is the start line to both
// halves (2 x 5) and, for each of the 8 pages, page and column instructions to both halves (4 x 5) and
// 128 data bytes (128 x 4).
constexpr std::uint64_t ClearWrites = 2 * 5 + 8 * (4 * 5 + 128 * 4);

class SessionTest : public ::testing::Test {
  protected:
    NoPortSystemCalls noPort;
    SteppingCounter counter{1000};  // 1 us between port writes at Delay 0: every timing limit holds
    Session session{noPort, counter};
};

TEST_F(SessionTest, AReportSaysHowTheCommandEndedAndHowManyWritesItMade) {
    struct Row {
        const char* delay;
        bool stopFirst;
        RunOutcome outcome;
        const char* error;
        std::uint64_t writes;
    };
    const Row rows[] = {
        {"0", false, RunOutcome::Done, "", ClearWrites},
        {"1O", false, RunOutcome::Failed, "'1O' is not a valid integer value", 0},
        {"0", true, RunOutcome::Stopped, "", 0},
    };
    for (const Row& row : rows) {
        session.SetDelayText(row.delay);
        session.Stop().Clear();
        if (row.stopFirst) {
            session.RequestStop();
        }
        const RunReport report = session.Run(ClearDisplayCommand{});
        EXPECT_EQ(report.command, ClearDisplayCommand::Info.name);
        EXPECT_EQ(report.outcome, row.outcome) << row.delay;
        EXPECT_EQ(report.error, row.error);
        EXPECT_EQ(report.portWrites, row.writes);
        EXPECT_EQ(report.timingVerdict, "");
        EXPECT_FALSE(report.traceOverflowed);
    }
}

// A 4 x 2 plain PBM, black at (0, 0) and (3, 1): contained on the display it is 32 times larger, 128 x 64,
// each pixel a 32 x 32 block.
const std::string CornersPbm = "P1\n4 2\n1 0 0 0\n0 0 0 1\n";

PageBuffer CornerBlocks() {
    PageBuffer pages{};
    for (int page = 0; page < 4; ++page) {
        for (int column = 0; column < 32; ++column) {
            pages[static_cast<std::size_t>(page * 128 + column)] = 0xFF;
            pages[static_cast<std::size_t>((page + 4) * 128 + 96 + column)] = 0xFF;
        }
    }
    return pages;
}

TEST_F(SessionTest, ShowPictureDecodesTheFileWhenNoFaceDidAndSendsItWhole) {
    ScratchDirectory scratch;
    const std::string path = scratch.Write("corners.pbm", {CornersPbm.begin(), CornersPbm.end()});
    session.SetDelayText("0");
    session.Run(InitializeLCDCommand{});
    const RunReport report = session.Run(ShowPictureCommand{.file = path});
    EXPECT_EQ(report.outcome, RunOutcome::Done) << report.error;
    EXPECT_EQ(report.portWrites, ExpectedPortWrites(CommandRequest{ShowPictureCommand{}}));
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), CornerBlocks());
}

// What a face decoded is what is sent, whatever the file holds by then; the tone is the request's.
TEST_F(SessionTest, ShowPictureSendsThePictureAFaceDecodedWithTheRequestsTone) {
    GrayPicture white;
    white.level.fill(255);
    white.inPicture.fill(true);
    session.SetDelayText("0");
    session.Run(InitializeLCDCommand{});
    const RunReport report =
        session.Run(ShowPictureCommand{.file = "no such file.png",
                                       .picture = {{}, {.invert = true}},
                                       .grayPicture = std::make_shared<GrayPicture>(white)});
    EXPECT_EQ(report.outcome, RunOutcome::Done) << report.error;
    PageBuffer allLit;
    allLit.fill(0xFF);
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), allLit);
}

TEST_F(SessionTest, ShowPictureOfAFileThatIsNoPictureFailsWithTheReasonAndSendsNothing) {
    ScratchDirectory scratch;
    const std::string path = scratch.Write("notes.png", {'h', 'i', '\n'});
    session.SetDelayText("0");
    const RunReport report = session.Run(ShowPictureCommand{.file = path});
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.error, "'" + path + "' is not a picture in a format this program reads");
    EXPECT_EQ(report.portWrites, 0u);
}

TEST(SessionTiming, TheVerdictCoversTheRecordingUntilANewOneBegins) {
    NoPortSystemCalls noPort;
    SteppingCounter counter(100);  // E stays high for one 100 ns step, below its 450 ns
    Session session(noPort, counter);
    session.SetDelayText("0");
    const RunReport report = session.Run(ClearDisplayCommand{});
    EXPECT_THAT(report.timingVerdict, StartsWith("E high lasted 100 ns where 450 ns is the minimum"));
    EXPECT_EQ(session.Recorder().StepCount(), ClearWrites);
    session.NewRecording();
    EXPECT_EQ(session.TimingVerdict(), "");
    EXPECT_EQ(session.Recorder().StepCount(), 0u);
}

// The wiring check's steps as the command thread tells them, with the port writes made by then.
class StepsSeen : public CommandEvents {
  public:
    explicit StepsSeen(const Session& session) : session_(session) {}
    void WiringCheckStepShown(std::size_t step) override {
        steps.push_back(step);
        writesAtStep.push_back(session_.Module().Snapshot().stepCount);
        shown = steps.size();
    }
    // Written on the command thread before `shown` counts them; read after.
    std::vector<std::size_t> steps;
    std::vector<std::uint64_t> writesAtStep;
    std::atomic<std::size_t> shown{0};

  private:
    const Session& session_;
};

TEST_F(SessionTest, TheWiringCheckWaitsForNextAfterEachPictureWhenAskedTo) {
    session.SetDelayText("0");
    StepsSeen seen(session);
    RunReport report;
    {
        CommandThread check(session.Stop(),
                            [&] { report = session.Run(WiringCheckCommand{.untilNext = true}, seen); });
        for (std::size_t step = 0; step < WiringCheckSteps().size(); ++step) {
            // The step waits for Next until it is given: that wait, not a time, is what the loop waits for.
            while (seen.shown != step + 1 || !session.WaitingForNextStep()) {
                std::this_thread::yield();
            }
            EXPECT_EQ(session.Module().Snapshot().stepCount, seen.writesAtStep.at(step))
                << "nothing is sent while step " << step << " waits";
            session.AllowNextStep();
        }
        check.Outcome();
    }
    EXPECT_EQ(report.outcome, RunOutcome::Done);
    EXPECT_EQ(seen.steps, (std::vector<std::size_t>{0, 1, 2}));
}

TEST_F(SessionTest, TheTestsProgressIsNowhereBeforeAndAfterARun) {
    session.SetDelayText("0");
    EXPECT_EQ(session.State().testProgress.page, -1);
    const RunReport report = session.Run(TestCommand{.pause = {}});
    EXPECT_EQ(report.outcome, RunOutcome::Done);
    EXPECT_EQ(session.State().testProgress.page, -1);
    EXPECT_EQ(session.State().testProgress.step, -1);
}

TEST(SessionPort, AFailureGivesEachWaysReasonTheAdviceAndWhetherAPortMustBeNamed) {
    KnownParportsSystemCalls twoCards(
        std::map<std::string, std::string>{{"parport0", "53264\n"}, {"parport1", "53280\n"}});
    NoPortSystemCalls noPort;
    struct Row {
        PortSystemCalls& calls;
        bool mustBeNamed;
    };
    for (const Row& row : {Row{twoCards, true}, Row{noPort, false}}) {
        Session session(row.calls);
        const std::optional<PortFailure> failure = session.OpenPort();
        ASSERT_TRUE(failure.has_value());
        EXPECT_FALSE(failure->reasons.empty());
        EXPECT_EQ(failure->portToName, row.mustBeNamed ? "parport:/dev/parportN" : "");
    }
}

}  // namespace
}  // namespace lcd::testing
