// SPDX-License-Identifier: GPL-3.0-or-later
// The module check on the virtual module alone (--port none), behind the wirings of the fault gallery, and
// its verdict on bytes read by hand; on the parallel port, which cannot read, it writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NoPortSystemCalls.h"
#include "SteppingCounter.h"
#include "bus/DelaySource.h"
#include "bus/DisplayBus.h"
#include "bus/PinReader.h"
#include "bus/StopSignal.h"
#include "commands/ModuleCheck.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"
#include "session/ModuleVerdict.h"
#include "session/Session.h"

namespace lcd::testing {
namespace {

class VerifyTest : public ::testing::Test {
  protected:
    // Runs the module check at Delay 0 and demands that it ends Done with a verdict. If the
    // verdict is missing, an empty ModuleVerdict is returned, so the caller's expectations fail on
    // its contents instead of the test throwing.
    ModuleVerdict Verify() {
        session.SetDelayText("0");
        const RunReport report = session.Run(VerifyCommand{});
        EXPECT_EQ(report.outcome, RunOutcome::Done) << report.error;
        EXPECT_TRUE(report.verdict.has_value());
        return report.verdict.value_or(ModuleVerdict{});
    }

    NoPortSystemCalls noPort;
    // With 1000 ns between port writes every timing limit holds, as in SessionTest, so a wrong
    // verdict comes from the wiring and not from timing.
    SteppingCounter counter{1000};
    Session session{noPort, counter};
};

// Beyond the single passing finding, the check must leave the module as it found a fresh one: all
// visible pages zero and both controllers' displays on.
TEST_F(VerifyTest, PassesOnTheVirtualModuleAndLeavesItClearedAndOn) {
    const ModuleVerdict verdict = Verify();
    EXPECT_TRUE(verdict.whole);
    EXPECT_EQ(verdict.findings,
              std::vector<std::string>{"the module is whole: both controllers answer, their "
                                       "display follows on and off, and every byte of their "
                                       "RAM reads back as written"});
    const ModuleSnapshot module = session.Module().Snapshot();
    EXPECT_EQ(module.VisiblePages(), PageBuffer{});
    EXPECT_TRUE(module.controllers[0].displayOn && module.controllers[1].displayOn);
}

// `fault` is the name ParseFault reads, such as "d2-d5". `finding` is the one sentence the verdict
// must hold for it.
struct Miswired {
    const char* fault;
    std::string finding;
};

class VerifyMiswired : public VerifyTest, public ::testing::WithParamInterface<Miswired> {};

// With no board to name, the module's own pin is the wire to check.
TEST_P(VerifyMiswired, NamesTheFault) {
    // The fault is dereferenced unchecked, so every name in the table below must be one ParseFault
    // accepts.
    session.Rewire(*ParseFault(GetParam().fault));
    const ModuleVerdict verdict = Verify();
    EXPECT_FALSE(verdict.whole);
    EXPECT_EQ(verdict.findings, std::vector<std::string>{GetParam().finding});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VerifyMiswired,
    ::testing::Values(
        Miswired{"d3-low",
                 "DB3 reads 0 wherever 1 was written: check the wire to DB3 (open, or shorted to ground)"},
        Miswired{"d0-high",
                 "DB0 reads 1 wherever 0 was written: check the wire to DB0 (open, or shorted to +5 V)"},
        Miswired{"d2-d5", "DB2 and DB5 are swapped: check the wires to DB2 and DB5"},
        Miswired{"d0-d1", "DB0 and DB1 are swapped: check the wires to DB0 and DB1"},
        Miswired{"d6-d7", "DB6 and DB7 are swapped: check the wires to DB6 and DB7"},
        Miswired{"cs2-open", "the right controller never answers: check the wire to CS2"},
        Miswired{"di-stuck-high", "D/I stays high: check the wire to D/I (open, or shorted to +5 V)"}),
    [](const auto& row) {
        // GoogleTest names may hold only letters, digits and underscores, so the hyphens are
        // dropped: "di-stuck-high" becomes "distuckhigh".
        std::string name = row.param.fault;
        std::erase(name, '-');
        return name;
    });

// The check's reads from a whole module, to spoil by hand.
std::vector<CheckRead> ReadsOfAWholeModule() {
    // A fault-free module behind its wiring layer: writes reach it through the bus, and reads are
    // answered by the same wiring. The verdict can then be judged on bytes altered by hand.
    ModuleModel module;
    WiringLayer wiring(module);
    class Reader : public PinReader {
      public:
        explicit Reader(WiringLayer& wiring) : wiring_(wiring) {}
        std::string CannotRead() const override { return {}; }
        std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) override {
            return wiring_.Answers(levels, count);
        }

      private:
        WiringLayer& wiring_;
    } reader(wiring);
    FixedDelayText delay("0");
    StopSignal stop;
    SteppingCounter counter{1000};
    DisplayBus bus(wiring, delay, stop, counter);
    // Without a reader the bus cannot read back. `reader` is a local that outlives RunModuleCheck,
    // which is the only code that uses it.
    bus.ReadWith(&reader);
    return RunModuleCheck(bus);
}

// Spoils three pattern reads so that one bit differs in only a few places. No line is stuck or
// swapped everywhere, so the verdict must fall back to counting forgotten bytes.
TEST(ModuleVerdict, AModuleThatForgetsAFewBytesIsNoneOfTheFaults) {
    std::vector<CheckRead> reads = ReadsOfAWholeModule();
    ASSERT_EQ(JudgeModuleCheck(reads).whole, true);
    int spoilt = 0;
    for (CheckRead& read : reads) {
        // Only left-half pattern reads of 0x55 on page 5 at Y 0 to 2 that count (counts != 0) are
        // altered. Clearing bit 0 turns 0x55 into 0x54.
        if (read.kind == CheckRead::Kind::Pattern && read.counts != 0 && read.page == 5 && read.y < 3 &&
            read.written == 0x55 && read.half == DisplayHalf::Left) {
            read.byte = 0x54;
            ++spoilt;
        }
    }
    // Exactly three must match, one for each Y. Otherwise the expected "3 of 5120" would test
    // nothing.
    ASSERT_EQ(spoilt, 3);
    EXPECT_EQ(
        JudgeModuleCheck(reads).findings,
        std::vector<std::string>{"the module answers but forgets: 3 of 5120 bytes read back differ from "
                                 "what was written (its RAM or its supply; or a Delay too short for it)"});
}

TEST(ModuleVerdict, TwoLinesThatNeverDifferAreShortedTogether) {
    std::vector<CheckRead> reads = ReadsOfAWholeModule();
    for (CheckRead& read : reads) {
        // DB1 and DB2 shorted: either pulls the other low.
        const bool low = (read.byte & 0x06) != 0x06;
        read.byte = static_cast<std::uint8_t>(low ? read.byte & ~0x06 : read.byte);
    }
    // The lookup names the board pin for a module pin, and the finding puts it in parentheses
    // after the pin. Pins it returns nothing for are named alone.
    const ModuleVerdict verdict = JudgeModuleCheck(reads, [](std::string_view pin) {
        return pin == "DB1"   ? std::string("Arduino pin 9")
               : pin == "DB2" ? std::string("Arduino pin 10")
                              : "";
    });
    EXPECT_FALSE(verdict.whole);
    EXPECT_EQ(verdict.findings,
              std::vector<std::string>{"DB1 and DB2 always read alike: check the wires to DB1 "
                                       "(Arduino pin 9) and DB2 (Arduino pin 10) for a short "
                                       "between them"});
}

// Opening the parallel port succeeds here (no failure returned). The check must still refuse,
// because this port cannot read.
TEST(ModuleVerdictOnTheParallelPort, SaysReadingNeedsTheBridgeAndWritesNothing) {
    Parport0SystemCalls parport;
    SteppingCounter counter{1000};
    Session session(parport, counter);
    ASSERT_FALSE(session.OpenPort());
    session.SetDelayText("0");
    // Register writes are counted before and after the run, to show that the refused check touched
    // no register.
    const int writesBefore = parport.registerWrites;
    const RunReport report = session.Run(VerifyCommand{});
    EXPECT_EQ(report.outcome, RunOutcome::Failed);
    EXPECT_EQ(report.error,
              "reading the module back needs the Arduino bridge (--port bridge): the port at "
              "0x378 through /dev/parport0 only writes, its R/W tied to ground");
    EXPECT_EQ(report.portWrites, 0u);
    EXPECT_EQ(parport.registerWrites, writesBefore);
    EXPECT_FALSE(report.verdict.has_value());
}

}  // namespace
}  // namespace lcd::testing
