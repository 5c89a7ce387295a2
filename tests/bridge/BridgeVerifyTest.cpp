// SPDX-License-Identifier: GPL-3.0-or-later
// The module check through the tool's transport on the simulated board, a fault put between the board's
// pins and the module: it passes on a whole module and names each fault with the Arduino pin to check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BridgeSession.h"

namespace lcd::testing {
namespace {

// The wiring the Arduino KS0108 libraries document for the Uno, written out here again.
const char* const DataPin[8] = {"8", "9", "10", "11", "4", "5", "6", "7"};

std::string Line(int line) {
    return "DB" + std::to_string(line) + " (Arduino pin " + DataPin[line] + ")";
}

struct FaultCase {
    WiringFault fault;
    std::string finding;
};

std::vector<FaultCase> FaultCases() {
    std::vector<FaultCase> cases;
    for (std::uint8_t line = 0; line < 8; ++line) {
        const std::string db = "DB" + std::to_string(line);
        cases.push_back({{FaultKind::DataLow, line, 0},
                         db + " reads 0 wherever 1 was written: check the wire to " + Line(line) +
                             " (open, or shorted to ground)"});
        cases.push_back({{FaultKind::DataHigh, line, 0},
                         db + " reads 1 wherever 0 was written: check the wire to " + Line(line) +
                             " (open, or shorted to +5 V)"});
    }
    for (std::uint8_t line = 0; line < 8; ++line) {
        for (std::uint8_t other = line + 1; other < 8; ++other) {
            cases.push_back({{FaultKind::DataSwapped, line, other},
                             "DB" + std::to_string(line) + " and DB" + std::to_string(other) +
                                 " are swapped: check the wires to " + Line(line) + " and " + Line(other)});
        }
    }
    cases.push_back({{FaultKind::Cs1Open, 0, 0},
                     "the left controller never answers: check the wire to CS1 "
                     "(Arduino pin A0)"});
    cases.push_back({{FaultKind::Cs2Open, 0, 0},
                     "the right controller never answers: check the wire to CS2 "
                     "(Arduino pin A1)"});
    return cases;
}

class ModuleCheck : public BridgeSession {
  protected:
    ModuleVerdict Verify(WiringFault fault) {
        pins.reset();  // its board lets go of it before another takes its place
        pins = std::make_unique<ModuleOnThePins>(board, fault);
        Open();
        session.SetDelayText("0");
        const RunReport report = session.Run(VerifyCommand{});
        EXPECT_EQ(report.outcome, RunOutcome::Done) << report.error;
        EXPECT_TRUE(report.verdict.has_value());
        return report.verdict.value_or(ModuleVerdict{});
    }
};

TEST_F(ModuleCheck, PassesOnAWholeModuleAndLeavesItClearedAndOn) {
    const ModuleVerdict verdict = Verify(CorrectWiring);
    EXPECT_TRUE(verdict.whole);
    EXPECT_EQ(verdict.findings,
              std::vector<std::string>{"the module is whole: both controllers answer, their "
                                       "display follows on and off, and every byte of their "
                                       "RAM reads back as written"});
    const ModuleSnapshot module = pins->Snapshot();
    EXPECT_EQ(module.VisiblePages(), PageBuffer{});
    EXPECT_TRUE(module.controllers[0].displayOn && module.controllers[1].displayOn);
    EXPECT_EQ(module.latched.reads, 2u * (2 + 5 * 8 * 65))
        << "each half: two statuses, five passes of 8 pages";
}

class ModuleCheckOfAFault : public ModuleCheck, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ModuleCheckOfAFault, NamesTheFaultAndTheArduinoPin) {
    const ModuleVerdict verdict = Verify(GetParam().fault);
    EXPECT_FALSE(verdict.whole);
    EXPECT_EQ(verdict.findings, std::vector<std::string>{GetParam().finding});
}

INSTANTIATE_TEST_SUITE_P(Wirings, ModuleCheckOfAFault, ::testing::ValuesIn(FaultCases()),
                         [](const auto& row) {
                             std::string name = FaultName(row.param.fault);
                             std::erase(name, '-');
                             return name;
                         });

TEST_F(ModuleCheck, NamesADeadControllerWhenNeitherAnswers) {
    const ModuleVerdict verdict = Verify(WiringFault{FaultKind::EOpen, 0, 0});
    EXPECT_FALSE(verdict.whole);
    ASSERT_FALSE(verdict.findings.empty());
    EXPECT_EQ(verdict.findings.front(),
              "neither controller answers: check the wires to E (Arduino pin A4) and "
              "R/W (Arduino pin A2), and the module's supply");
}

// At a Delay of 6 ms, 64 reads in a row keep the board busy for 1.15 s, longer than the host waits for a
// silent board: the host must not take the board's work for silence.
TEST_F(BridgeSession, ReadsAPageInARowAtALongDelay) {
    Open();
    TDLPortIO& port = session.Port();
    port.StepAfterNs(6000, StepRole::Opens);
    const PinLevels reading{0x00, PinLevels::CS1 | PinLevels::DI | PinLevels::RW};
    std::vector<std::uint8_t> bytes;
    EXPECT_NO_THROW(bytes = port.ReadPins(reading, 64));
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_FALSE(port.Opened()->Lost());
}

}  // namespace
}  // namespace lcd::testing
