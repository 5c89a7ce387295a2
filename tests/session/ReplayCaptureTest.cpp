// SPDX-License-Identifier: GPL-3.0-or-later
// A capture replayed as a command of the session: through the wiring layer to the module, to the
// recorder and to the listeners attached, never to the port; and the port's levels given back after it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "NoPortSystemCalls.h"
#include "RecordingListener.h"
#include "ScratchDirectory.h"
#include "SteppingCounter.h"
#include "bus/StopSignal.h"
#include "capture/FewTransactions.h"
#include "capture/HandCapture.h"
#include "capture/HoldCaptures.h"
#include "module/FaultReplay.h"
#include "session/Session.h"

namespace lcd::testing {
namespace {

// Clear Display's port writes, worked out by hand: the start line to both halves (2 x 5) and, for each of
// the 8 pages, page and column instructions to both halves (4 x 5) and 128 data bytes (128 x 4).
constexpr std::uint64_t ClearWrites = 2 * 5 + 8 * (4 * 5 + 128 * 4);

class ReplayCaptureSession : public ::testing::Test {
  protected:
    std::string Save(const HandCapture& capture) const {
        const std::string path = scratch.Path("capture.vcd");
        capture.Save(path);
        return path;
    }
    RunReport Replay(const std::string& path) { return session.Run(ReplayCommand{.file = path}); }

    ScratchDirectory scratch;
    Parport0SystemCalls calls;
    SteppingCounter counter{1000};  // 1 us between port writes at Delay 0: every timing limit holds
    Session session{calls, counter};
    RecordingListener heard;
};

TEST_F(ReplayCaptureSession, ReachesTheModuleTheRecorderAndTheListenersButNeverAnOpenPort) {
    ASSERT_FALSE(session.OpenPort().has_value());
    const int settleWrites = calls.registerWrites;
    session.AttachListener(heard);
    const RunReport report = Replay(Save(FewTransactions()));
    session.DetachListener(heard);

    EXPECT_EQ(report.outcome, RunOutcome::Done) << report.error;
    EXPECT_EQ(calls.registerWrites, settleWrites) << "a replay wrote to the port";
    EXPECT_EQ(report.portWrites, 0u);
    ASSERT_TRUE(report.capture.has_value());
    EXPECT_EQ(report.capture->latched, FewTransactionsCounts);
    EXPECT_EQ(report.capture->samples, 9700u);
    ExpectFewTransactionsLatched(session.Module().Snapshot());
    EXPECT_EQ(report.timingVerdict, "") << "a capture's verdict is in its summary";

    // The capture begins with every wire low: data 0x00, and E low, an instruction to neither half. The
    // recording starts from those levels and holds the rest: 24 changes, a step each, in 6 of which (all
    // cycles but the two that keep D/I and the selects) data and control lines change together.
    EXPECT_EQ(heard.steps.size(), 24u);
    EXPECT_EQ(heard.writes.size(), 24u + 6u);
    const BusRecorder& recorder = session.Recorder();
    EXPECT_EQ(recorder.StartLevels(), (PinLevels{0x00, 0}));
    ASSERT_EQ(recorder.StepCount(), heard.steps.size());
    EXPECT_EQ(recorder.Steps().front().timestampNs, 1000) << "in the capture's own time";
    const ReplayTrace trace = session.LastRecording();
    EXPECT_TRUE(trace.fromCapture);
    EXPECT_EQ(ReplayImage(trace, CorrectWiring), session.Module().Snapshot().VisiblePages())
        << "the fault gallery sees what the replay showed";
}

// The capture ends in the middle of display off to the right half, E high. Once the port takes the pins
// back (E low at the next command's first write), nothing is latched: Clear Display latches only its own
// transactions, measured in the port's time, and records them from the port's registers.
TEST_F(ReplayCaptureSession, TheNextCommandLatchesOnlyItsOwnTransactions) {
    HandCapture capture;
    capture.Cycle(1000, false, true, true, 0x3F);  // display on, both halves
    capture.At(2000).CS1(false).Data(0x3E);
    capture.At(2200).E(true);
    ASSERT_EQ(Replay(Save(capture)).outcome, RunOutcome::Done);
    const LatchCounts afterCapture = session.Module().Snapshot().latched;
    ASSERT_EQ(afterCapture.displayOnOff, 1u);

    session.SetDelayText("0");
    const RunReport clear = session.Run(ClearDisplayCommand{});
    EXPECT_EQ(clear.outcome, RunOutcome::Done);
    EXPECT_EQ(clear.portWrites, ClearWrites);
    EXPECT_EQ(clear.timingVerdict, "");
    const ModuleSnapshot module = session.Module().Snapshot();
    EXPECT_EQ(module.latched.displayOnOff, afterCapture.displayOnOff);
    EXPECT_EQ(module.latched.dataBytes, afterCapture.dataBytes + 1024);
    EXPECT_TRUE(module.controllers[0].displayOn && module.controllers[1].displayOn);
    EXPECT_EQ(module.VisiblePages(), PageBuffer{});
    EXPECT_EQ(session.Recorder().StepCount(), ClearWrites);
    EXPECT_EQ(session.Recorder().StartLevels(), IdleLevels);
    EXPECT_FALSE(session.LastRecording().fromCapture);
}

TEST_F(ReplayCaptureSession, RewiringAfterACaptureShowsTheCaptureThroughTheNewWiring) {
    ASSERT_EQ(Replay(Save(FewTransactions())).outcome, RunOutcome::Done);
    const ModuleSnapshot correct = session.Module().Snapshot();

    // Swapped selects: whatever went to one half went to the other.
    session.Rewire(*ParseFault("cs-swapped"));
    ModuleSnapshot swapped = session.Module().Snapshot();
    EXPECT_EQ(swapped.controllers[0], correct.controllers[1]);
    EXPECT_EQ(swapped.controllers[1], correct.controllers[0]);

    session.Rewire(CorrectWiring);
    ExpectFewTransactionsLatched(session.Module().Snapshot());
    session.SetDelayText("0");
    EXPECT_EQ(session.Run(ClearDisplayCommand{}).outcome, RunOutcome::Done);
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), PageBuffer{});
}

TEST_F(ReplayCaptureSession, ABadCaptureFailsWithItsOneLineAndChangesNothing) {
    session.SetDelayText("0");
    ASSERT_EQ(session.Run(ClearDisplayCommand{}).outcome, RunOutcome::Done);
    const std::uint64_t changes = session.Module().ChangeCount();
    const std::string missing = scratch.Path("nowhere.sr");
    const RunReport report = Replay(missing);
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.error, missing + ": cannot be opened: No such file or directory");
    EXPECT_FALSE(report.capture.has_value());
    EXPECT_EQ(session.Module().ChangeCount(), changes);
    EXPECT_EQ(session.Recorder().StepCount(), ClearWrites) << "the last command's recording stays";
    EXPECT_FALSE(session.LastRecording().fromCapture);
}

// Asks for a stop at the first write it hears.
class StopAtFirstWrite : public PinListener {
  public:
    explicit StopAtFirstWrite(StopSignal& stop) : stop_(stop) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        ++heard;
        stop_.RequestStop();
    }
    std::size_t heard = 0;

  private:
    StopSignal& stop_;
};

TEST_F(ReplayCaptureSession, AStopEndsTheReplayPromptly) {
    // E toggling every 500 ns for 3 ms: 6000 changes.
    HandCapture capture({0x00, false, false, true, false});
    for (std::int64_t t = 1000; t < 3'000'000; t += 500) {
        capture.At(t).E(t % 1000 == 0);
    }
    const std::string path = Save(capture);
    StopAtFirstWrite stopping(session.Stop());
    session.AttachListener(stopping);
    const RunReport report = Replay(path);
    session.DetachListener(stopping);
    EXPECT_EQ(report.outcome, RunOutcome::Stopped);
    EXPECT_FALSE(report.capture.has_value());
    // The stop is seen within 4096 changes, or at the next piece of samples, whichever comes first.
    EXPECT_LE(stopping.heard, 2u + 4096u);
    EXPECT_TRUE(session.LastRecording().fromCapture) << "what was replayed stays";
}

class HoldCaptureSession : public ReplayCaptureSession, public ::testing::WithParamInterface<HoldCapture> {};

TEST_P(HoldCaptureSession, LatchesTheSameWritesAtEveryRateAndGivesTheVerdictTheRateAllows) {
    const HoldCapture& c = GetParam();
    ReplayCommand replay{.file = HoldCaptureFolder + "/" + c.file};
    replay.replay.inputFormat = c.format;
    const RunReport report = session.Run(replay);
    ASSERT_EQ(report.outcome, RunOutcome::Done) << report.error;
    ASSERT_TRUE(report.capture.has_value());
    EXPECT_EQ(report.capture->latched, (LatchCounts{.setY = 1, .setPage = 1, .dataBytes = 1}));
    PageBuffer columnZeroLit{};
    columnZeroLit[0] = 0xFF;
    EXPECT_EQ(session.Module().Snapshot().VisiblePages(), columnZeroLit);
    std::vector<std::string> timing;
    for (const std::string& line : SummaryLines(*report.capture)) {
        if (line.starts_with("Timing: ")) {
            timing.push_back(line);
        }
    }
    EXPECT_EQ(timing, c.timing);
}

INSTANTIATE_TEST_SUITE_P(Rates, HoldCaptureSession, ::testing::ValuesIn(HoldCaptures),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
