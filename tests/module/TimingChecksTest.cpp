// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BusTransactions.h"
#include "module/ModuleModel.h"

namespace lcd::testing {
namespace {

struct TimedWrite {
    std::uint16_t address;
    std::uint8_t value;
    std::int64_t atNs;
};

TimedWrite Control(std::uint8_t value, std::int64_t atNs) {
    return {ControlRegister, value, atNs};
}
TimedWrite Data(std::uint8_t value, std::int64_t atNs) {
    return {DataRegister, value, atNs};
}

void Feed(RegisterFeed& feed, const std::vector<TimedWrite>& writes) {
    for (const TimedWrite& write : writes) {
        feed.Write(write.address, write.value, write.atNs);
    }
}

// One data write to the left controller whose critical interval lasts d ns; every other interval is a
// relaxed 5 us, or sits exactly at its own limit.
struct RuleCase {
    std::string name;
    TimingRule rule;
    std::int64_t limitNs;
    std::function<std::vector<TimedWrite>(std::int64_t d)> writes;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}
std::string CaseName(const ::testing::TestParamInfo<RuleCase>& row) {
    return row.param.name;
}

const RuleCase RuleCases[] = {
    {"EHigh", TimingRule::EHigh, 450,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000),
                            Control(0x01, 10000 + d)};
     }},
    {"ELow", TimingRule::ELow, 450,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0),     Data(0x55, 5000),         Control(0x00, 10000),
                            Control(0x01, 15000), Control(0x00, 15000 + d), Control(0x01, 20000 + d)};
     }},
    {"ECycle", TimingRule::ECycle, 1000,
     [](std::int64_t d) {
         // E high 450 and E low d - 450: both at or above their own limits for d >= 900.
         return std::vector{Control(0x01, 0),     Data(0x55, 5000),         Control(0x00, 10000),
                            Control(0x01, 10450), Control(0x00, 10000 + d), Control(0x01, 15000 + d)};
     }},
    {"DISetup", TimingRule::AddressSetup, 140,
     [](std::int64_t d) {
         // Idle is an instruction; the control write at 5000 makes D/I high for data.
         return std::vector{Data(0x55, 0), Control(0x01, 5000), Control(0x00, 5000 + d),
                            Control(0x01, 10000 + d)};
     }},
    {"SelectSetup", TimingRule::AddressSetup, 140,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0), Data(0x55, 5000), Control(0x07, 10000),
                            Control(0x06, 10000 + d), Control(0x07, 15000 + d)};
     }},
    {"DataSetup", TimingRule::DataSetup, 200,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0), Control(0x00, 5000), Data(0x55, 10000),
                            Control(0x01, 10000 + d)};
     }},
    // E falls at 10500; the next byte, D/I or select follows d ns later.
    {"DataHold", TimingRule::DataHold, 10,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000), Control(0x01, 10500),
                            Data(0xAA, 10500 + d)};
     }},
    {"DIHold", TimingRule::AddressHold, 10,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000), Control(0x01, 10500),
                            Control(0x09, 10500 + d)};
     }},
    {"SelectHold", TimingRule::AddressHold, 10,
     [](std::int64_t d) {
         return std::vector{Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000), Control(0x01, 10500),
                            Control(0x03, 10500 + d)};
     }},
};

class TimingRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TimingRuleTest, CaughtOneNanosecondUnderTheLimit) {
    const RuleCase& c = GetParam();
    ModuleModel model;
    RegisterFeed feed(model);
    Feed(feed, c.writes(c.limitNs - 1));
    const TimingReport report = model.Snapshot().timing;
    for (std::size_t i = 0; i < TimingRuleCount; ++i) {
        const auto rule = static_cast<TimingRule>(i);
        SCOPED_TRACE(report[rule].name);
        EXPECT_EQ(report[rule].count, rule == c.rule ? 1u : 0u);
    }
    EXPECT_EQ(report[c.rule].worstNs, c.limitNs - 1);
    EXPECT_EQ(report[c.rule].limitNs, c.limitNs);
    EXPECT_TRUE(report.AnyViolation());
}

TEST_P(TimingRuleTest, QuietAtTheLimit) {
    const RuleCase& c = GetParam();
    ModuleModel model;
    RegisterFeed feed(model);
    Feed(feed, c.writes(c.limitNs));
    const TimingReport report = model.Snapshot().timing;
    EXPECT_FALSE(report.AnyViolation()) << report.Verdict();
    EXPECT_EQ(report.Verdict(), "");
}

INSTANTIATE_TEST_SUITE_P(Rules, TimingRuleTest, ::testing::ValuesIn(RuleCases), CaseName);

// E high for 80, 120 and 80 ns: the worst of the three is named, with the number of times.
std::vector<TimedWrite> ThreeShortPulsesOfEHigh() {
    return {Control(0x01, 0),     Data(0x55, 5000),     Control(0x00, 10000), Control(0x01, 10080),
            Control(0x00, 20000), Control(0x01, 20120), Control(0x00, 30000), Control(0x01, 30080)};
}

TEST(TimingReport, VerdictNamesTheRuleItsWorstValueAndLimitAndAsksForMoreDelay) {
    ModuleModel model;
    RegisterFeed feed(model);
    Feed(feed, ThreeShortPulsesOfEHigh());
    EXPECT_EQ(model.Snapshot().timing.Verdict(),
              "E high lasted 80 ns where 450 ns is the minimum (3 times); raise the Delay.");

    Feed(feed, {Control(0x00, 40000), Data(0x66, 44900), Control(0x01, 45000)});
    EXPECT_EQ(
        model.Snapshot().timing.Verdict(),
        "E high lasted 80 ns where 450 ns is the minimum (3 times); "
        "data setup before E fell lasted 100 ns where 200 ns is the minimum (1 time); raise the Delay.");
}

TEST(TimingReport, KeepsTheTimeOfTheEdgeThatFirstBrokeARule) {
    ModuleModel model;
    RegisterFeed feed(model);
    // E high for 120 ns, falling at 10120, then for 80 ns, falling at 20080: the first is not the worst.
    Feed(feed, {Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000), Control(0x01, 10120),
                Control(0x00, 20000), Control(0x01, 20080)});
    const TimingRuleResult eHigh = model.Snapshot().timing[TimingRule::EHigh];
    EXPECT_EQ(eHigh.count, 2u);
    EXPECT_EQ(eHigh.worstNs, 80);
    EXPECT_EQ(eHigh.firstNs, 10120);
}

TEST(TimingReport, WritesWithoutTimeBreakNoRuleUntilTheChecksAreReset) {
    ModuleModel model;
    RegisterFeed feed(model);
    model.AssumeRunning(StepTimes::Untimed());
    Feed(feed, ThreeShortPulsesOfEHigh());
    EXPECT_FALSE(model.Snapshot().timing.AnyViolation());
    EXPECT_FALSE(model.Snapshot().timing.checked);

    model.ResetTimingChecks();
    EXPECT_TRUE(model.Snapshot().timing.checked);
    Feed(feed, {Control(0x00, 40000), Control(0x01, 40300)});
    EXPECT_EQ(model.Snapshot().timing[TimingRule::EHigh].count, 1u);
}

TEST(TimingReport, ACaptureStartsItsOwnTimeAndChecksAfresh) {
    ModuleModel model;
    RegisterFeed feed(model);
    Feed(feed, ThreeShortPulsesOfEHigh());
    model.AssumeRunning(StepTimes::Exact());
    EXPECT_FALSE(model.Snapshot().timing.AnyViolation()) << "the results of another clock are gone";
    EXPECT_TRUE(model.Snapshot().timing.checked);
    // The capture's clock starts near 0, before the last edge of the writes before it: no edge of those
    // may take part in a measurement. It begins with data to the left half, E low.
    model.TakeLevels(PinLevels{0x00, LinesOf(0x01)});
    RegisterFeed capture(model);
    Feed(capture, {Control(0x01, 0), Data(0x00, 0), Control(0x00, 1000), Control(0x01, 1100)});
    const TimingReport report = model.Snapshot().timing;
    EXPECT_EQ(report[TimingRule::EHigh].count, 1u);
    EXPECT_EQ(report[TimingRule::EHigh].worstNs, 100);
    EXPECT_EQ(report[TimingRule::ELow].count, 0u);
    EXPECT_EQ(report[TimingRule::ECycle].count, 0u);
}

TEST(TimingReport, ResetForgetsCountsAndWorstValues) {
    ModuleModel model;
    RegisterFeed feed(model);
    Feed(feed, ThreeShortPulsesOfEHigh());
    const std::uint64_t changes = model.ChangeCount();
    model.ResetTimingChecks();
    EXPECT_FALSE(model.Snapshot().timing.AnyViolation());
    EXPECT_GT(model.ChangeCount(), changes) << "the view must learn that the verdict changed";

    Feed(feed, {Control(0x00, 40000), Control(0x01, 40300)});
    EXPECT_EQ(model.Snapshot().timing[TimingRule::EHigh].count, 1u);
    EXPECT_EQ(model.Snapshot().timing[TimingRule::EHigh].worstNs, 300);
}

TEST(TimingReport, AHoldLastsUntilTheFirstChangeAfterEFellOrUntilERisesAgain) {
    ModuleModel model;
    RegisterFeed feed(model);
    // E falls at 10500; the byte changes 30 ns later and again 5 ns after that, which ends no hold. The
    // next E pulse rises at 11000 and the byte changes 5 ns later, with E high: no hold is open.
    Feed(feed, {Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000), Control(0x01, 10500),
                Data(0xAA, 10530), Data(0x55, 10535), Control(0x00, 11000), Data(0xAA, 11005)});
    const TimingReport report = model.Snapshot().timing;
    EXPECT_EQ(report[TimingRule::DataHold].count, 0u) << report.Verdict();
    EXPECT_EQ(report[TimingRule::AddressHold].count, 0u) << report.Verdict();
}

// The levels as a capture's samples show them: data to the left controller, E high or low.
PinLevels LeftData(std::uint8_t byte, bool eHigh) {
    return PinLevels{byte,
                     static_cast<std::uint8_t>(PinLevels::DI | PinLevels::CS1 | (eHigh ? PinLevels::E : 0))};
}

// 0x55 with E high from 1000 to 2000 ns; as E falls at 2000, in the same step, the byte becomes 0xAA and
// D/I and the select go low.
void FallWithEveryLineInOneStep(ModuleModel& model) {
    model.TakeLevels(LeftData(0x55, false));
    model.PinsSet(LeftData(0x55, true), LineGroup::Control, 1000);
    model.PinsSet(PinLevels{0xAA, 0}, LineGroup::Both, 2000);
}

struct SameStepCase {
    const char* name;
    StepTimes times;
    std::string note;  // empty: the holds broke, at 0 ns
};

void PrintTo(const SameStepCase& c, std::ostream* os) {
    *os << c.name;
}

// The samples' period against the 10 ns limit: 40 ns at 25 MHz, 41.67 at 24 MHz, 10.1 at 99 MHz; 10 ns at
// 100 MHz and 1 ns at 1 GHz are within it.
const SameStepCase SameStepCases[] = {
    {"BusSteps", StepTimes::Exact(), ""},
    {"At1GHz", StepTimes::OfSamples(1'000'000'000), ""},
    {"At100MHz", StepTimes::OfSamples(100'000'000), ""},
    {"At99MHz", StepTimes::OfSamples(99'000'000),
     "hold times not checked: 10.1 ns samples are longer than the 10 ns limit"},
    {"At25MHz", StepTimes::OfSamples(25'000'000),
     "hold times not checked: 40 ns samples are longer than the 10 ns limit"},
    {"At24MHz", StepTimes::OfSamples(24'000'000),
     "hold times not checked: 41.7 ns samples are longer than the 10 ns limit"},
};

class SameStepHoldTest : public ::testing::TestWithParam<SameStepCase> {};

TEST_P(SameStepHoldTest, IsBrokenAt0NsUnlessTheSamplesAreLongerThanTheLimit) {
    const SameStepCase& c = GetParam();
    ModuleModel model;
    model.AssumeRunning(c.times);
    FallWithEveryLineInOneStep(model);
    const TimingReport report = model.Snapshot().timing;
    EXPECT_EQ(report.UnmeasuredHoldsNote(), c.note);
    const std::uint64_t broken = c.note.empty() ? 1 : 0;
    for (const TimingRule rule : {TimingRule::DataHold, TimingRule::AddressHold}) {
        EXPECT_EQ(report[rule].count, broken) << report[rule].name;
        EXPECT_EQ(report[rule].worstNs, 0) << report[rule].name;
    }
    EXPECT_EQ(report.AnyViolation(), c.note.empty()) << report.Verdict();
    EXPECT_EQ(report.unmeasuredHolds.count, c.note.empty() ? 0u : 2u);
    // What stood while E was high is what the controller took.
    EXPECT_EQ(model.Snapshot().controllers[0].ram[0], 0x55);
}

INSTANTIATE_TEST_SUITE_P(Rates, SameStepHoldTest, ::testing::ValuesIn(SameStepCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TimingReport, TheBusStepsAreTimedExactlyAgainOnceTheChecksAreReset) {
    ModuleModel model;
    model.AssumeRunning(StepTimes::OfSamples(25'000'000));
    model.ResetTimingChecks();
    FallWithEveryLineInOneStep(model);
    const TimingReport report = model.Snapshot().timing;
    EXPECT_EQ(report[TimingRule::DataHold].count, 1u);
    EXPECT_EQ(report.UnmeasuredHoldsNote(), "");
}

TEST(TimingReport, RewritingTheSameDataIsNoChangeOfTheLines) {
    ModuleModel model;
    RegisterFeed feed(model);
    // The byte goes out again just before E falls, but the lines stay where they were.
    Feed(feed,
         {Control(0x01, 0), Data(0x55, 5000), Control(0x00, 10000), Data(0x55, 10400), Control(0x01, 10500)});
    EXPECT_FALSE(model.Snapshot().timing.AnyViolation()) << model.Snapshot().timing.Verdict();
}

}  // namespace
}  // namespace lcd::testing
