// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FewTransactions.h"
#include "ReplayFixture.h"
#include "capture/CaptureError.h"

namespace lcd::testing {
namespace {

TEST_F(ReplayFixture, AHandMadeVcdLatchesItsTransactions) {
    const CaptureSummary summary = Replay(Save(FewTransactions()));
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.displayOnAssumed, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(summary.format, "vcd");
    // The last change at 8700 ns, the dump's end 1000 ns later: samples 0-9699 at 1 GHz.
    EXPECT_EQ(summary.samples, 9700u);
    EXPECT_EQ(summary.sampleRateHz, 1'000'000'000u);
    EXPECT_EQ(summary.lengthNs, 9700);
    // Three changes a cycle: the byte with D/I or the selects, E rising, E falling.
    EXPECT_EQ(summary.changes, 24u);
    EXPECT_TRUE(summary.timing.checked);
    EXPECT_FALSE(summary.timing.AnyViolation()) << summary.timing.Verdict();
    for (std::size_t i = 0; i < ModuleWireNames.size(); ++i) {
        EXPECT_EQ(summary.channels[i].name, ModuleWireNames[i]);
    }
    EXPECT_EQ(summary.channels[static_cast<std::size_t>(BusSignal::RW)].index, CaptureChannel::None)
        << "no R/W in the capture: every cycle a write";
}

// An analyser whose sample is longer than the data's hold time sees the next byte in the very sample in
// which E falls: the controller took the byte that stood while E was high, which kept its setup time.
TEST_F(ReplayFixture, TheByteStandingWhileEWasHighIsTheOneTaken) {
    HandCapture capture;
    capture.At(0).DI(true).CS1(true).Data(0x11);
    capture.At(1000).E(true);
    capture.At(1500).E(false).Data(0x22);
    Replay(Save(capture));
    EXPECT_EQ(model.Snapshot().controllers[0].ram[0], 0x11);
    EXPECT_EQ(model.Snapshot().timing[TimingRule::DataSetup].count, 0u);
}

TEST_F(ReplayFixture, ChannelsNamedOtherwiseAreFoundThroughTheMap) {
    const WireNames names{"LA0", "LA1", "LA2", "LA3", "LA4",  "LA5",
                          "LA6", "LA7", "LA8", "LA9", "LA10", "LA11"};
    ReplayOptions options;
    options.channels = ParseChannelMap(
        "D0=LA0,D1=LA1,D2=LA2,D3=LA3,D4=LA4,D5=LA5,D6=LA6,D7=LA7,E=LA8,DI=LA9,"
        "CS1=LA10,CS2=LA11");
    const CaptureSummary summary = Replay(Save(FewTransactions(names)), options);
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.channels[static_cast<std::size_t>(BusSignal::CS1)].name, "LA10");
}

TEST_F(ReplayFixture, ChannelsAreFoundByNameInAnyCaseAndRsServesForDi) {
    const WireNames names{"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "e", "RS", "cs1", "Cs2"};
    const CaptureSummary summary = Replay(Save(FewTransactions(names)));
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.channels[static_cast<std::size_t>(BusSignal::DI)].name, "RS");
}

TEST_F(ReplayFixture, ActiveLowSelectsGiveTheSameTransactions) {
    ReplayOptions options;
    options.selects = SelectPolarity::ActiveLow;
    const CaptureSummary summary = Replay(Save(FewTransactions().WithSelectsActiveLow()), options);
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.selects, SelectPolarity::ActiveLow);
}

TEST_F(ReplayFixture, ActiveLowSelectsTakenAsActiveHighReachTheOtherHalves) {
    Replay(Save(FewTransactions().WithSelectsActiveLow()));
    // Each transaction went to the other half, or to both instead of neither: the right half took the
    // display on (so the left one is taken as on), and the left one the byte meant for neither.
    const ModuleSnapshot module = model.Snapshot();
    EXPECT_EQ(module.displayOnAssumed, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(module.controllers[0].ram[0], 0x81);
    EXPECT_EQ(module.controllers[0].ram[1], 0xFF);
}

TEST_F(ReplayFixture, AWireTheModuleDoesNotUseChangesNothing) {
    const CaptureSummary summary = Replay(Save(FewTransactions().WithClockWire("CLK", 30)));
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.changes, 24u);
}

// The same transactions as raw binary samples, 100 ns each but with no sample rate: channel n is bit n of
// each little-endian 16-bit word, D0-D7 on 0-7, E 8, DI 9, CS1 10, CS2 11.
std::vector<std::uint8_t> FewTransactionsAsBinary() {
    struct Step {
        std::size_t sample;
        std::uint16_t bits;
    };
    // From FewTransactions: at cycle start D/I, selects and byte; E high 2 samples later, low 5 after that.
    const std::vector<std::uint16_t> cycles{0x043F, 0x04BA, 0x0445, 0x06A5, 0x0A81, 0x08C8, 0x0E18, 0x02FF};
    std::vector<std::uint8_t> bytes;
    std::uint16_t bits = 0;
    for (std::size_t s = 0; s < 97; ++s) {
        const std::size_t cycle = s / 10;
        if (cycle >= 1 && cycle <= cycles.size()) {
            const std::size_t within = s % 10;
            bits = cycles[cycle - 1];
            if (within >= 2 && within < 7) {
                bits = static_cast<std::uint16_t>(bits | 0x0100);
            }
        }
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return bytes;
}

TEST_F(ReplayFixture, AFormatNamedByHandWithoutASampleRateReplaysWithoutTimingChecks) {
    ReplayOptions options;
    options.inputFormat = "binary:numchannels=16";
    options.channels = ParseChannelMap("D0=0,D1=1,D2=2,D3=3,D4=4,D5=5,D6=6,D7=7,E=8,DI=9,CS1=10,CS2=11");
    const CaptureSummary summary = Replay(scratch.Write("capture.bin", FewTransactionsAsBinary()), options);
    ExpectFewTransactionsLatched(model.Snapshot());
    EXPECT_EQ(summary.latched, FewTransactionsCounts);
    EXPECT_EQ(summary.format, "binary");
    EXPECT_EQ(summary.samples, 97u);
    EXPECT_EQ(summary.sampleRateHz, 0u);
    EXPECT_EQ(summary.lengthNs, 0);
    // E is high for 5 samples, which as nanoseconds would break every rule: none is checked.
    EXPECT_FALSE(summary.timing.checked);
    EXPECT_FALSE(summary.timing.AnyViolation());
}

// Each timing rule broken alone, 1 ns under its limit, in a capture whose other intervals keep to theirs.
struct RuleCase {
    std::string name;
    TimingRule rule;
    std::int64_t worstNs;
    std::int64_t firstNs;
    std::function<void(HandCapture&)> write;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class TimingRuleTest : public ReplayFixture, public ::testing::WithParamInterface<RuleCase> {};

// Every capture starts with D/I high, the left half selected, E low; the first rise meets no earlier edge.
TEST_P(TimingRuleTest, IsReportedWithItsCountWorstValueAndFirstTime) {
    HandCapture capture({0x55, false, true, true, false});
    GetParam().write(capture);
    const CaptureSummary summary = Replay(Save(capture));
    for (std::size_t i = 0; i < TimingRuleCount; ++i) {
        const auto rule = static_cast<TimingRule>(i);
        SCOPED_TRACE(summary.timing[rule].name);
        if (rule == GetParam().rule) {
            EXPECT_EQ(summary.timing[rule].count, 1u);
            EXPECT_EQ(summary.timing[rule].worstNs, GetParam().worstNs);
            EXPECT_EQ(summary.timing[rule].firstNs, GetParam().firstNs);
        } else {
            EXPECT_EQ(summary.timing[rule].count, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TimingRuleTest,
    ::testing::Values(
        RuleCase{
            "EHigh", TimingRule::EHigh, 449, 1449,
            [](HandCapture& c) { c.At(1000).E(true).At(1449).E(false).At(2000).E(true).At(2500).E(false); }},
        RuleCase{
            "ELow", TimingRule::ELow, 449, 2000,
            [](HandCapture& c) { c.At(1000).E(true).At(1551).E(false).At(2000).E(true).At(2500).E(false); }},
        RuleCase{
            "ECycle", TimingRule::ECycle, 999, 1999,
            [](HandCapture& c) { c.At(1000).E(true).At(1500).E(false).At(1999).E(true).At(2499).E(false); }},
        RuleCase{"AddressSetup", TimingRule::AddressSetup, 139, 1000,
                 [](HandCapture& c) { c.At(861).CS2(true).At(1000).E(true).At(1500).E(false); }},
        RuleCase{"DataSetup", TimingRule::DataSetup, 199, 1500,
                 [](HandCapture& c) { c.At(1000).E(true).At(1301).Data(0xAA).At(1500).E(false); }}),
    [](const auto& row) { return row.param.name; });

TEST_F(ReplayFixture, ACaptureAtEveryLimitBreaksNoRule) {
    HandCapture capture({0x55, false, false, true, false});
    capture.At(860).DI(true);     // set up 140 ns before E rises
    capture.At(1000).E(true);     //
    capture.At(1250).Data(0xAA);  // 200 ns before E falls
    capture.At(1450).E(false);    // E high 450 ns
    capture.At(2000).E(true);     // E low 550 ns, a cycle of 1000 ns
    capture.At(2550).E(false);    // E high 550 ns
    capture.At(3000).E(true);     // E low 450 ns, a cycle of 1000 ns
    capture.At(3450).E(false);
    const CaptureSummary summary = Replay(Save(capture));
    EXPECT_FALSE(summary.timing.AnyViolation()) << summary.timing.Verdict();
    EXPECT_EQ(summary.latched.dataBytes, 3u);
}

TEST_F(ReplayFixture, AStopAskedForBeforehandEndsTheReplayBeforeAnyWrite) {
    const std::string path = Save(FewTransactions());
    const std::uint64_t changes = model.ChangeCount();
    stop.RequestStop();
    EXPECT_THROW(Replay(path), CommandStopped);
    EXPECT_TRUE(recorded.steps.empty());
    EXPECT_EQ(model.ChangeCount(), changes);
}

// Asks for a stop once it has seen a given number of writes.
class StopAfter : public PinListener {
  public:
    StopAfter(StopSignal& stop, std::size_t writes) : stop_(stop), left_(writes) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        ++seen;
        if (--left_ == 0) {
            stop_.RequestStop();
        }
    }
    std::size_t seen = 0;

  private:
    StopSignal& stop_;
    std::size_t left_;
};

TEST_F(ReplayFixture, AStopAskedForMidwayEndsALongReplayPromptly) {
    // 2 million samples in which E toggles at every one: far more than the few thousand changes a stop
    // may take to be seen.
    std::vector<std::uint8_t> bytes(2 * 2'000'000);
    for (std::size_t s = 0; s < 2'000'000; ++s) {
        bytes[2 * s + 1] = s % 2 ? 0x05 : 0x04;  // CS1 high, E toggling
    }
    ReplayOptions options;
    options.inputFormat = "binary:numchannels=16:samplerate=1000000";
    options.channels = ParseChannelMap("D0=0,D1=1,D2=2,D3=3,D4=4,D5=5,D6=6,D7=7,E=8,DI=9,CS1=10,CS2=11");
    StopAfter stopping(stop, 1000);
    EXPECT_THROW(ReplayInto(scratch.Write("toggling.bin", bytes), options, model, stopping, stop),
                 CommandStopped);
    EXPECT_LE(stopping.seen, 1000u + 4096u);
}

// libsigrok's VCD reader would make every sample of an idle stretch: 100 s at 1 GHz are 10^11 samples.
// Left out on the way, they come back in the times: the broken rule after the stretch is reported at its
// own time, the capture's length is its own.
TEST_F(ReplayFixture, AnIdleStretchKeepsItsTimeInTheVerdictAndTheLength) {
    HandCapture capture;
    capture.Cycle(1000, false, true, false, 0x3F);
    const std::int64_t later = 100'000'001'000;
    capture.At(later).DI(true).Data(0xA5);
    capture.At(later + 200).E(true);
    capture.At(later + 500).E(false);  // E high 300 ns
    const CaptureSummary summary = Replay(Save(capture));
    EXPECT_EQ(summary.samples, 100'000'002'500u);
    EXPECT_EQ(summary.lengthNs, 100'000'002'500);
    const TimingRuleResult& high = summary.timing[TimingRule::EHigh];
    EXPECT_EQ(high.count, 1u);
    EXPECT_EQ(high.worstNs, 300);
    EXPECT_EQ(high.firstNs, later + 500);
    EXPECT_EQ(summary.latched.dataBytes, 1u);
}

// A dump of 2000 changes a second apart, 2 * 10^12 samples as libsigrok would make them in one call: a
// stop asked for at the first write ends the replay, however much of it is left.
TEST_F(ReplayFixture, AStopEndsAReplayOfLongIdleStretches) {
    HandCapture capture;
    for (std::int64_t k = 0; k < 2000; ++k) {
        capture.At(k * 1'000'000'000).E(k % 2 == 1);
    }
    StopAfter stopping(stop, 1);
    EXPECT_THROW(ReplayInto(Save(capture), {}, model, stopping, stop), CommandStopped);
    EXPECT_LE(stopping.seen, 1u + 4096u);
}

}  // namespace
}  // namespace lcd::testing
