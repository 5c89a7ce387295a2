// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-made captures converted into sigrok sessions (.sr) by Debian's sigrok-cli, as PulseView saves
// them, and replayed from there.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FewTransactions.h"
#include "ReplayFixture.h"
#include "capture/CaptureError.h"

namespace lcd::testing {
namespace {

class SigrokSession : public ReplayFixture {
  protected:
    // The capture as a sigrok session, converted by sigrok-cli with the VCD input's options given.
    std::string Converted(const HandCapture& capture, const std::string& vcdOptions = "") {
        const int found = std::system("command -v sigrok-cli >/dev/null 2>&1");
        if (found != 0) {
            ADD_FAILURE() << "sigrok-cli is missing: install Debian's package sigrok-cli "
                             "(scripts/ensure-packages.sh test does)";
            return {};
        }
        const std::string vcd = Save(capture);
        const std::string session = scratch.Path("capture.sr");
        const std::string command = "sigrok-cli -I vcd" + vcdOptions + " -i '" + vcd + "' -O srzip -o '" +
                                    session + "' 2>'" + scratch.Path("sigrok-cli.log") + "'";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << command << " failed with status " << status;
        return session;
    }
};

TEST_F(SigrokSession, LatchesWhatItsVcdLatches) {
    const std::string session = Converted(FewTransactions());
    ASSERT_FALSE(session.empty());
    const CaptureSummary summary = Replay(session);
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.format, "sigrok session");
    EXPECT_EQ(summary.samples, 9700u);
    EXPECT_EQ(summary.sampleRateHz, 1'000'000'000u);
    EXPECT_EQ(summary.lengthNs, 9700);
    EXPECT_EQ(summary.changes, 24u);
    EXPECT_FALSE(summary.timing.AnyViolation()) << summary.timing.Verdict();
}

// sigrok-cli's downsampling keeps every tenth sample: 100 MHz, 10 ns a sample. Every change of the hand-made
// capture lies on a multiple of 100 ns, so nothing moves.
TEST_F(SigrokSession, DownsampledStillLatchesEverything) {
    const std::string session = Converted(FewTransactions(), ":downsample=10");
    ASSERT_FALSE(session.empty());
    const CaptureSummary summary = Replay(session);
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.sampleRateHz, 100'000'000u);
    EXPECT_EQ(summary.samples, 970u);
    EXPECT_EQ(summary.lengthNs, 9700);
}

TEST_F(SigrokSession, KeepsTheTimeOfABrokenRule) {
    HandCapture capture({0x55, false, true, true, false});
    capture.At(1000).E(true).At(1301).Data(0xAA).At(1500).E(false);
    const std::string session = Converted(capture);
    ASSERT_FALSE(session.empty());
    const TimingRuleResult dataSetup = Replay(session).timing[TimingRule::DataSetup];
    EXPECT_EQ(dataSetup.count, 1u);
    EXPECT_EQ(dataSetup.worstNs, 199);
    EXPECT_EQ(dataSetup.firstNs, 1500);
}

// Asks for a stop at the first write it sees.
class StopAtFirstWrite : public PinListener {
  public:
    explicit StopAtFirstWrite(StopSignal& stop) : stop_(stop) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        ++seen;
        stop_.RequestStop();
    }
    std::size_t seen = 0;

  private:
    StopSignal& stop_;
};

TEST_F(SigrokSession, AStopEndsTheSessionsReplayPromptly) {
    // E toggling every 500 ns for 6 ms: 12000 changes in 6 million samples, which libsigrok hands over in
    // several pieces.
    HandCapture capture({0x00, false, false, true, false});
    for (std::int64_t t = 1000; t < 6'000'000; t += 500) {
        capture.At(t).E(t % 1000 == 0);
    }
    const std::string session = Converted(capture);
    ASSERT_FALSE(session.empty());
    StopAtFirstWrite stopping(stop);
    EXPECT_THROW(ReplayInto(session, {}, model, stopping, stop), CommandStopped);
    // The stop is seen within 4096 changes, or at the next piece of samples, whichever comes first.
    EXPECT_GE(stopping.seen, 1u);
    EXPECT_LE(stopping.seen, 2u + 4096u);
}

TEST_F(SigrokSession, CutShortIsOneLineAndChangesNothing) {
    const std::string session = Converted(FewTransactions());
    ASSERT_FALSE(session.empty());
    const auto size = std::filesystem::file_size(session);
    std::filesystem::resize_file(session, size / 2);
    const std::uint64_t changes = model.ChangeCount();
    try {
        Replay(session);
        FAIL() << "replayed";
    } catch (const CaptureError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with(session +
                                        ": is a zip archive but no sigrok session libsigrok can load (cut "
                                        "short, damaged, or another kind of archive)"))
            << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
    EXPECT_TRUE(recorded.steps.empty());
    EXPECT_EQ(model.ChangeCount(), changes);
}

}  // namespace
}  // namespace lcd::testing
