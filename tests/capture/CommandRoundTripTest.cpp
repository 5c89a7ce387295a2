// SPDX-License-Identifier: GPL-3.0-or-later
// A command's own bus trace, saved by the bus recorder as the window and lcdctl save it, read back as a
// capture: the module must latch exactly what it latched while the command ran, with the same timing
// verdict.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LatchedTransactions.h"
#include "RecordedBus.h"
#include "ReplayFixture.h"
#include "commands/Commands.h"
#include "module/BusRecorder.h"
#include "replay/Transactions.h"

namespace lcd::testing {
namespace {

struct CommandCase {
    std::string name;
    std::function<void(DisplayBus&)> run;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandRoundTripTest : public ReplayFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandRoundTripTest, TheReplayedTraceLatchesWhatTheModuleLatched) {
    // The command, on a bus with no port and no delay whose clock moves 250 ns a reading: fast enough to
    // break timing rules, which the replay must find again.
    RecordedBus original;
    ModuleModel originalModule;
    BusRecorder recorder;
    LatchedTransactions originalTransactions;
    original.pins.Attach(originalModule);
    original.pins.Attach(recorder);
    original.pins.Attach(originalTransactions);
    GetParam().run(original.bus);
    const std::string trace = scratch.Path("trace.vcd");
    recorder.SaveVcd(trace);

    LatchedTransactions replayedTransactions;
    const CaptureSummary summary = ReplayInto(trace, {}, model, replayedTransactions, stop);

    ASSERT_FALSE(originalTransactions.Transactions().empty());
    EXPECT_EQ(replayedTransactions.Transactions(), originalTransactions.Transactions());
    const ModuleSnapshot before = originalModule.Snapshot();
    EXPECT_EQ(summary.latched, before.latched);
    EXPECT_EQ(model.Snapshot().controllers, before.controllers)
        << "every command here begins with Initialize LCD, which writes every RAM byte";
    // The trace's time 0 lies 1000 ns before the first write.
    const std::int64_t origin = recorder.Steps().front().timestampNs - 1000;
    ASSERT_TRUE(before.timing.AnyViolation()) << "the fast clock should break a rule";
    for (std::size_t i = 0; i < TimingRuleCount; ++i) {
        const TimingRuleResult& expected = before.timing.rules[i];
        const TimingRuleResult& replayed = summary.timing.rules[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(replayed.count, expected.count);
        if (expected.count > 0) {
            EXPECT_EQ(replayed.worstNs, expected.worstNs);
            EXPECT_EQ(replayed.firstNs, expected.firstNs - origin);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRoundTripTest,
                         ::testing::Values(CommandCase{"InitializeLCD",
                                                       [](DisplayBus& bus) { InitLCD(bus); }},
                                           CommandCase{"WriteText",
                                                       [](DisplayBus& bus) {
                                                           InitLCD(bus);
                                                           WriteText(bus, {"Hello", "½ °C", "", "x"}, false);
                                                           WriteText(bus, {"small"}, true);
                                                       }},
                                           CommandCase{"DrawPicture",
                                                       [](DisplayBus& bus) {
                                                           InitLCD(bus);
                                                           DrawPicture(bus);
                                                           ClearDisplay(bus);
                                                       }}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace lcd::testing
