// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CaptureReplay.h"

namespace lcd::testing {
namespace {

struct DurationCase {
    std::int64_t ns;
    std::string text;
};

class FormatNanosecondsTest : public ::testing::TestWithParam<DurationCase> {};

// FormatNanoseconds picks the largest of ns, µs, ms and s in which the value is at least one, and
// writes it exactly with trailing zeros dropped. So 1500 ns becomes "1.5 µs", while 1000001 ns
// keeps all six decimals as "1.000001 ms".
TEST_P(FormatNanosecondsTest, ExactInTheLargestUnitThatKeepsItAtLeastOne) {
    EXPECT_EQ(FormatNanoseconds(GetParam().ns), GetParam().text);
}

// Negative values keep their sign, and the unit is chosen by magnitude (-250 stays in ns). The
// int64 minimum, whose magnitude has no positive int64, still prints to the last nanosecond.
INSTANTIATE_TEST_SUITE_P(
    Durations, FormatNanosecondsTest,
    ::testing::Values(DurationCase{0, "0 ns"}, DurationCase{999, "999 ns"}, DurationCase{1000, "1 µs"},
                      DurationCase{1500, "1.5 µs"}, DurationCase{1'000'001, "1.000001 ms"},
                      DurationCase{12'886'359'600, "12.8863596 s"}, DurationCase{-250, "-250 ns"},
                      DurationCase{std::numeric_limits<std::int64_t>::min(), "-9223372036.854775808 s"}));

// Channel slot i gets name names[i], and the expected line maps slots 0 to 11 to D0-D7, E, DI, CS1
// and CS2. RW gets CaptureChannel::None, so the Channels line leaves it out.
CaptureSummary TwoHalfSummary() {
    CaptureSummary summary;
    summary.format = "sigrok session";
    const char* names[] = {"LA0", "LA1", "LA2", "LA3", "LA4", "LA5", "LA6", "LA7", "LA8", "RS", "CS1", "CS2"};
    for (unsigned i = 0; i < std::size(names); ++i) {
        summary.channels[i] = CaptureChannel{i, names[i]};
    }
    summary.channels[static_cast<std::size_t>(BusSignal::RW)] = CaptureChannel{CaptureChannel::None, {}};
    // 200,000,000 samples at 25 MHz last 200e6 / 25e6 = 8 s, which agrees with lengthNs and
    // appears as "(8 s)" on the Capture line.
    summary.samples = 200'000'000;
    summary.sampleRateHz = 25'000'000;
    summary.lengthNs = 8'000'000'000;
    summary.changes = 1;
    // The counts follow the Latched line's order: display on/off, set page, set Y, start line,
    // unknown instruction, data bytes. A changes count of 1 gives the singular "1 change".
    summary.latched = LatchCounts{2, 16, 16, 1, 1, 1024};
    return summary;
}

TEST(SummaryLines, SayWhatWasReadWhatWasLatchedAndThatTheTimingWasKept) {
    EXPECT_EQ(
        SummaryLines(TwoHalfSummary()),
        (std::vector<std::string>{
            "Capture: sigrok session, 200000000 samples at 25 MHz (8 s), 1 change of the module's signals",
            "Channels: D0=LA0, D1=LA1, D2=LA2, D3=LA3, D4=LA4, D5=LA5, D6=LA6, D7=LA7, E=LA8, DI=RS, "
            "CS1=CS1, CS2=CS2; chip selects active high",
            "Latched: 2 display on/off, 16 set page, 16 set Y, 1 start line, 1 unknown instruction, 1024 "
            "data bytes",
            "Timing: every write cycle kept to the controller's minimum times",
        }));
}

// Record takes a rule, a measured time and when it happened. For EHigh the worst value kept is the
// smaller 80 ns, while the first time stays at 2500 ns, shown as 2.5 µs. Each broken rule adds its
// own line.
TEST(SummaryLines, NameEachBrokenRuleWithItsWorstValueCountAndFirstTime) {
    CaptureSummary summary = TwoHalfSummary();
    summary.timing.Record(TimingRule::EHigh, 300, 2'500);
    summary.timing.Record(TimingRule::EHigh, 80, 12'345'678);
    summary.timing.Record(TimingRule::DataSetup, 0, 1'000'000'000);
    const std::vector<std::string> lines = SummaryLines(summary);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Timing: E high lasted 80 ns where 450 ns is the minimum, 2 times, first at 2.5 µs");
    EXPECT_EQ(
        lines[4],
        "Timing: data setup before E fell lasted 0 ns where 200 ns is the minimum, 1 time, first at 1 s");
}

// A sample rate of 0 makes the Capture line say "with no sample rate" and drop the length.
// displayOnAssumed is {left, right}, so {false, true} names only the right half.
TEST(SummaryLines, SayWhichHalvesAreTakenAsOnAndWhenTimingWasNotChecked) {
    CaptureSummary summary = TwoHalfSummary();
    summary.sampleRateHz = 0;
    summary.lengthNs = 0;
    summary.timing.checked = false;
    summary.selects = SelectPolarity::ActiveLow;
    summary.displayOnAssumed = {false, true};
    const std::vector<std::string> lines = SummaryLines(summary);
    // The Display line sits between Latched and Timing, which makes five lines.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(
        lines[0],
        "Capture: sigrok session, 200000000 samples with no sample rate, 1 change of the module's signals");
    EXPECT_TRUE(lines[1].ends_with("; chip selects active low")) << lines[1];
    EXPECT_EQ(lines[3], "Display: the right half is taken as on; the capture never switches it on or off");
    EXPECT_EQ(lines[4], "Timing: not checked, as the capture gives no sample rate");

    summary.displayOnAssumed = {true, true};
    EXPECT_EQ(SummaryLines(summary)[3],
              "Display: both halves are taken as on; the capture never switches them on or off");
}

// Holds that ended in the very sample in which E fell, at 25 MHz, once with E high too short as well.
TEST(SummaryLines, SayOnceThatHoldsLongerSamplesCannotMeasureWereNotChecked) {
    CaptureSummary summary = TwoHalfSummary();
    // At 25 MHz a sample is 1e9 / 25e6 = 40 ns, longer than the 10 ns hold limit. Two unmeasured
    // hold rules still produce a single note.
    summary.timing.RecordUnmeasured(TimingRule::DataHold, 25'000'000);
    summary.timing.RecordUnmeasured(TimingRule::AddressHold, 25'000'000);
    const std::string note = "hold times not checked: 40 ns samples are longer than the 10 ns limit";
    const std::string clean = "Timing: every time measured kept to the controller's minimum; " + note;
    EXPECT_EQ(SummaryLines(summary).back(), clean);
    EXPECT_EQ(ShortSummaryLines(summary).back(), clean);

    // Once a rule is broken, the full summary gives it its own line and leaves the note alone on
    // the last line. The short form puts the count and first time in parentheses and appends the
    // note after "; ".
    summary.timing.Record(TimingRule::EHigh, 80, 2'500);
    const std::vector<std::string> lines = SummaryLines(summary);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "Timing: E high lasted 80 ns where 450 ns is the minimum, 1 time, first at 2.5 µs");
    EXPECT_EQ(lines[4], "Timing: " + note);
    EXPECT_EQ(ShortSummaryLines(summary).back(),
              "Timing: E high lasted 80 ns where 450 ns is the minimum (1 time, first at 2.5 µs); " + note);
}

// The short form has no Channels line and puts every broken rule on one Timing line, each
// separated by "; ".
TEST(ShortSummaryLines, PutTheWholeTimingVerdictOnOneLine) {
    CaptureSummary summary = TwoHalfSummary();
    const std::string captureLine =
        "Capture: sigrok session, 200000000 samples at 25 MHz (8 s), 1 change of the module's signals";
    const std::string latchedLine =
        "Latched: 2 display on/off, 16 set page, 16 set Y, 1 start line, 1 unknown instruction, 1024 data "
        "bytes";
    EXPECT_EQ(ShortSummaryLines(summary),
              (std::vector<std::string>{captureLine, latchedLine,
                                        "Timing: every write cycle kept to the controller's minimum times"}));

    summary.timing.Record(TimingRule::EHigh, 300, 2'500);
    summary.timing.Record(TimingRule::EHigh, 80, 12'345'678);
    summary.timing.Record(TimingRule::DataSetup, 0, 1'000'000'000);
    EXPECT_EQ(ShortSummaryLines(summary),
              (std::vector<std::string>{
                  captureLine, latchedLine,
                  "Timing: E high lasted 80 ns where 450 ns is the minimum (2 times, first at 2.5 µs); data "
                  "setup before E fell lasted 0 ns where 200 ns is the minimum (1 time, first at 1 s)"}));

    // With checked false, the Timing line says only "not checked", even though violations are
    // still recorded.
    summary.timing.checked = false;
    EXPECT_EQ(ShortSummaryLines(summary)[2], "Timing: not checked, as the capture gives no sample rate");
}

}  // namespace
}  // namespace lcd::testing
