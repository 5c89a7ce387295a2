#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommandThread.h"
#include "NoPortSystemCalls.h"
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
        const RunReport report = session.Run(CommandRequest{.kind = CommandKind::ClearDisplay});
        EXPECT_EQ(report.command, CommandKind::ClearDisplay);
        EXPECT_EQ(report.outcome, row.outcome) << row.delay;
        EXPECT_EQ(report.error, row.error);
        EXPECT_EQ(report.portWrites, row.writes);
        EXPECT_EQ(report.timingVerdict, "");
        EXPECT_FALSE(report.traceOverflowed);
    }
}

TEST(SessionTiming, TheVerdictCoversTheRecordingUntilANewOneBegins) {
    NoPortSystemCalls noPort;
    SteppingCounter counter(100);  // E stays high for one 100 ns step, below its 450 ns
    Session session(noPort, counter);
    session.SetDelayText("0");
    const RunReport report = session.Run(CommandRequest{.kind = CommandKind::ClearDisplay});
    EXPECT_THAT(report.timingVerdict, StartsWith("E high lasted 100 ns where 450 ns is the minimum"));
    EXPECT_EQ(session.Recorder().WriteCount(), ClearWrites);
    session.NewRecording();
    EXPECT_EQ(session.TimingVerdict(), "");
    EXPECT_EQ(session.Recorder().WriteCount(), 0u);
}

// The wiring check's steps as the command thread tells them, with the port writes made by then.
class StepsSeen : public CommandEvents {
  public:
    explicit StepsSeen(const Session& session) : session_(session) {}
    void WiringCheckStepShown(std::size_t step) override {
        steps.push_back(step);
        writesAtStep.push_back(session_.Module().Snapshot().writeCount);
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
        CommandThread check(session.Stop(), [&] {
            report = session.Run(CommandRequest{.kind = CommandKind::WiringCheck, .untilNext = true}, seen);
        });
        for (std::size_t step = 0; step < WiringCheckSteps().size(); ++step) {
            // The step waits for Next until it is given: that wait, not a time, is what the loop waits for.
            while (seen.shown != step + 1 || !session.WaitingForNextStep()) {
                std::this_thread::yield();
            }
            EXPECT_EQ(session.Module().Snapshot().writeCount, seen.writesAtStep.at(step))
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
    EXPECT_EQ(session.Progress().page, -1);
    const RunReport report = session.Run(CommandRequest{.kind = CommandKind::Test, .pause = {}});
    EXPECT_EQ(report.outcome, RunOutcome::Done);
    EXPECT_EQ(session.Progress().page, -1);
    EXPECT_EQ(session.Progress().step, -1);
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
        EXPECT_EQ(failure->portMustBeNamed, row.mustBeNamed);
        EXPECT_THAT(failure->advice, StartsWith("What can help: "));
    }
}

}  // namespace
}  // namespace lcd::testing
