// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ControllerExpectations.h"
#include "ModuleDriver.h"
#include "module/ModuleModel.h"

namespace lcd::testing {
namespace {

// One row of the decode table: a bus sequence to run on a fresh model, the registers each half
// must end with, and the RAM bytes it must have written. With the defaults, no RAM byte may change
// and no instruction may be counted as unknown.
struct DecodeCase {
    std::string name;
    std::function<void(ModuleDriver&)> drive;
    Registers left;
    Registers right;
    std::vector<RamCell> written = {};  // every other RAM byte keeps its power-up value
    std::uint64_t unknownInstructions = 0;
};

// GoogleTest prints a failing parameter through PrintTo; printing the name keeps it from dumping
// the raw bytes of the struct and its std::function.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}
// Used as the name generator of each instantiation below, so every row's name must be unique
// within its suite and made only of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& row) {
    return row.param.name;
}

constexpr Registers PowerUp{false, 0, 0, 0};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// The snapshot is taken before driving so that the RAM expectation starts from the model's own
// power-up pattern, not from zeros; any write outside the listed cells then shows up as a
// mismatch.
TEST_P(DecodeTest, ControllersEndInTheExpectedStateWithNoStrayRamWrites) {
    const DecodeCase& c = GetParam();
    ModuleModel model;
    const ModuleSnapshot before = model.Snapshot();
    ModuleDriver driver(model);
    c.drive(driver);
    const ModuleSnapshot after = model.Snapshot();

    ExpectControllers(before, after, c.left, c.right, c.written, c.unknownInstructions);
}

// Operand decoding worked by hand: 0x3F on, 0x3E off; set Y is 0x40 | Y, so 0x65 gives 37, 0x7F
// gives 63 and 0x4A gives 10; set page is 0xB8 | page, so 0xBB gives 3, 0xBD gives 5 and 0xBF
// gives 7; start line is 0xC0 | line, so 0xEA gives 42, 0xC1 gives 1 and 0xFF gives 63.
INSTANTIATE_TEST_SUITE_P(
    Instructions, DecodeTest,
    ::testing::Values(
        DecodeCase{
            "DisplayOnLeft", [](ModuleDriver& d) { d.Instruction(0x3F, Left); }, {true, 0, 0, 0}, PowerUp},
        DecodeCase{
            "DisplayOnRight", [](ModuleDriver& d) { d.Instruction(0x3F, Right); }, PowerUp, {true, 0, 0, 0}},
        DecodeCase{"DisplayOnBoth",
                   [](ModuleDriver& d) { d.Instruction(0x3F, Both); },
                   {true, 0, 0, 0},
                   {true, 0, 0, 0}},
        DecodeCase{"DisplayOffOneHalf",
                   [](ModuleDriver& d) {
                       // Both halves switch on first, so the expected left registers show that
                       // display off returns that half to the power-up values while the right one
                       // stays on.
                       d.Instruction(0x3F, Both);
                       d.Instruction(0x3E, Left);
                   },
                   PowerUp,
                   {true, 0, 0, 0}},
        DecodeCase{
            "SetYLeft", [](ModuleDriver& d) { d.Instruction(0x65, Left); }, {false, 0, 37, 0}, PowerUp},
        DecodeCase{"SetYRightHighest",
                   [](ModuleDriver& d) { d.Instruction(0x7F, Right); },
                   PowerUp,
                   {false, 0, 63, 0}},
        DecodeCase{"SetYBoth",
                   [](ModuleDriver& d) { d.Instruction(0x4A, Both); },
                   {false, 0, 10, 0},
                   {false, 0, 10, 0}},
        DecodeCase{
            "SetPageLeft", [](ModuleDriver& d) { d.Instruction(0xBB, Left); }, {false, 3, 0, 0}, PowerUp},
        DecodeCase{
            "SetPageRight", [](ModuleDriver& d) { d.Instruction(0xBD, Right); }, PowerUp, {false, 5, 0, 0}},
        DecodeCase{"SetPageBoth",
                   [](ModuleDriver& d) { d.Instruction(0xBF, Both); },
                   {false, 7, 0, 0},
                   {false, 7, 0, 0}},
        DecodeCase{
            "StartLineLeft", [](ModuleDriver& d) { d.Instruction(0xEA, Left); }, {false, 0, 0, 42}, PowerUp},
        DecodeCase{
            "StartLineRight", [](ModuleDriver& d) { d.Instruction(0xC1, Right); }, PowerUp, {false, 0, 0, 1}},
        DecodeCase{"StartLineBoth",
                   [](ModuleDriver& d) { d.Instruction(0xFF, Both); },
                   {false, 0, 0, 63},
                   {false, 0, 0, 63}},
        DecodeCase{"NeitherSelectedChangesNothing",
                   [](ModuleDriver& d) {
                       // Every kind of transaction, the unknown 0x00 included, goes to no half:
                       // both halves keep their power-up registers and the unknown count stays at
                       // its default of 0.
                       d.Instruction(0x3F, Neither);
                       d.Instruction(0xBB, Neither);
                       d.Instruction(0x45, Neither);
                       d.Instruction(0xC7, Neither);
                       d.DataByte(0x55, Neither);
                       d.Instruction(0x00, Neither);
                   },
                   PowerUp, PowerUp}),
    CaseName);

// A data byte lands at the current page and Y, and Y then advances by one; here 0xBA and 0x45 put
// the byte at page 2, Y 5, and leave Y at 6.
INSTANTIATE_TEST_SUITE_P(DataWrites, DecodeTest,
                         ::testing::Values(DecodeCase{"LeftAtPageAndY",
                                                      [](ModuleDriver& d) {
                                                          d.Instruction(0xBA, Left);
                                                          d.Instruction(0x45, Left);
                                                          d.DataByte(0xA5, Left);
                                                      },
                                                      {false, 2, 6, 0},
                                                      PowerUp,
                                                      {{0, 2, 5, 0xA5}}},
                                           DecodeCase{"RightAtPowerUpAddress",
                                                      [](ModuleDriver& d) { d.DataByte(0x81, Right); },
                                                      PowerUp,
                                                      {false, 0, 1, 0},
                                                      {{1, 0, 0, 0x81}}},
                                           DecodeCase{"BothTakeTheSameByte",
                                                      [](ModuleDriver& d) {
                                                          // One transaction to both halves writes the same
                                                          // byte at page 1, Y 10 in each, and both Y registers
                                                          // advance to 11.
                                                          d.Instruction(0xB9, Both);
                                                          d.Instruction(0x4A, Both);
                                                          d.DataByte(0x3C, Both);
                                                      },
                                                      {false, 1, 11, 0},
                                                      {false, 1, 11, 0},
                                                      {{0, 1, 10, 0x3C}, {1, 1, 10, 0x3C}}},
                                           DecodeCase{"YWrapsFrom63To0WithinThePage",
                                                      [](ModuleDriver& d) {
                                                          // Page 4, Y 62: the three bytes land at Y 62, 63 and
                                                          // then 0, because Y wraps within the page while the
                                                          // page stays 4, so Y ends at 1.
                                                          d.Instruction(0xBC, Right);
                                                          d.Instruction(0x7E, Right);
                                                          d.DataByte(0x01, Right);
                                                          d.DataByte(0x02, Right);
                                                          d.DataByte(0x03, Right);
                                                      },
                                                      PowerUp,
                                                      {false, 4, 1, 0},
                                                      {{1, 4, 62, 0x01}, {1, 4, 63, 0x02}, {1, 4, 0, 0x03}}},
                                           DecodeCase{"OnlyTheLowByteOfAWordWriteReachesThePins",
                                                      [](ModuleDriver& d) {
                                                          // Raw register writes whose high bytes (0x01, 0xFF)
                                                          // must be dropped: only 0xA5 reaches the data lines,
                                                          // so left RAM at page 0, Y 0 takes 0xA5 and Y
                                                          // becomes 1. 0x0100 raises E and 0x0101 drops it
                                                          // again.
                                                          d.Control(0x0101);
                                                          d.Data(0xFFA5);
                                                          d.Control(0x0100);
                                                          d.Control(0x0101);
                                                      },
                                                      {false, 0, 1, 0},
                                                      PowerUp,
                                                      {{0, 0, 0, 0xA5}}}),
                         CaseName);

// These rows pin the latch to the fall of E: the data, D/I and select levels present at the fall
// are what count, whatever they were at the rise.
INSTANTIATE_TEST_SUITE_P(
    FallingEdge, DecodeTest,
    ::testing::Values(DecodeCase{"RisingEdgeAloneDoesNothing",
                                 [](ModuleDriver& d) {
                                     // E rises with 0x11 on the data lines but never falls again,
                                     // so nothing is latched and both halves stay at power-up.
                                     d.Control(0x01);
                                     d.Data(0x11);
                                     d.Control(0x00);
                                 },
                                 PowerUp, PowerUp},
                      DecodeCase{"DataChangedWhileEHighIsWhatIsTaken",
                                 [](ModuleDriver& d) {
                                     // 0x11 stands at the rise and 0x22 at the fall; the expected
                                     // RAM cell holds 0x22, so a model that sampled at the rise
                                     // would fail here.
                                     d.Control(0x01);
                                     d.Data(0x11);
                                     d.Control(0x00);
                                     d.Data(0x22);
                                     d.Control(0x01);
                                 },
                                 {false, 0, 1, 0},
                                 PowerUp,
                                 {{0, 0, 0, 0x22}}},
                      DecodeCase{"InstructionLevelOnDIAtTheFallWins",
                                 [](ModuleDriver& d) {
                                     d.Control(0x01);
                                     d.Data(0x3F);
                                     d.Control(0x00);  // E rises with D/I high (data)
                                     d.Control(0x08);  // D/I drops to instruction while E is high
                                     // E falls while D/I is at instruction, so 0x3F is taken as
                                     // display on for the left half instead of being written to
                                     // RAM.
                                     d.Control(0x09);
                                 },
                                 {true, 0, 0, 0},
                                 PowerUp},
                      DecodeCase{"SelectAtTheFallWins",
                                 [](ModuleDriver& d) {
                                     d.Control(0x09);
                                     d.Data(0xBE);
                                     d.Control(0x08);  // E rises with the left controller selected
                                     d.Control(0x0E);  // the right one instead while E is high
                                     // E falls with only the right half selected, so the right
                                     // half takes 0xBE as set page 6 and the left half, selected
                                     // at the rise, keeps its power-up registers.
                                     d.Control(0x0F);
                                 },
                                 PowerUp,
                                 {false, 6, 0, 0}}),
    CaseName);

// The four bytes lie outside display on/off (0x3E, 0x3F), set Y (0x40-0x7F), set page (0xB8-0xBF)
// and start line (0xC0-0xFF). Each changes no register and adds one to the unknown count, giving
// 4.
INSTANTIATE_TEST_SUITE_P(Unknown, DecodeTest,
                         ::testing::Values(DecodeCase{"EachGapInTheInstructionSetIsCounted",
                                                      [](ModuleDriver& d) {
                                                          for (std::uint8_t byte : {0x00, 0x3D, 0x80, 0xB7}) {
                                                              d.Instruction(byte, Left);
                                                          }
                                                      },
                                                      PowerUp,
                                                      PowerUp,
                                                      {},
                                                      4},
                                           DecodeCase{"OneTransactionToBothCountsOnce",
                                                      [](ModuleDriver& d) { d.Instruction(0x3D, Both); },
                                                      PowerUp,
                                                      PowerUp,
                                                      {},
                                                      1},
                                           DecodeCase{"NotCountedWhenNoControllerIsSelected",
                                                      [](ModuleDriver& d) { d.Instruction(0x3D, Neither); },
                                                      PowerUp,
                                                      PowerUp,
                                                      {},
                                                      0}),
                         CaseName);

// A fresh model: both halves off at address zero, with RAM holding more than 100 distinct byte
// values that differ between the halves and repeat exactly from one model to the next.
TEST(PowerUp, DisplaysOffAddressesZeroAndRamHoldsAFixedVariedPattern) {
    ModuleModel model;
    const ModuleSnapshot snapshot = model.Snapshot();
    for (const ControllerState& state : snapshot.controllers) {
        EXPECT_FALSE(state.displayOn);
        EXPECT_EQ(state.page, 0);
        EXPECT_EQ(state.y, 0);
        EXPECT_EQ(state.startLine, 0);
        // Garbage a person can see once the display is switched on: many different byte values.
        const std::set<std::uint8_t> distinct(state.ram.begin(), state.ram.end());
        EXPECT_GT(distinct.size(), 100u);
    }
    EXPECT_NE(snapshot.controllers[0].ram, snapshot.controllers[1].ram);
    // A second, independent model yields the same controller states, so the power-up pattern is
    // fixed, not random.
    EXPECT_EQ(ModuleModel().Snapshot().controllers, snapshot.controllers);
    // Every pixel is dark although RAM holds garbage, because both halves start off; ASSERT stops
    // at the first lit pixel instead of reporting up to 8192 failures.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_FALSE(snapshot.PixelOn(x, y)) << x << "," << y;
        }
    }
}

// PowerCycle resets every controller register and all RAM to the fresh state but keeps the
// counters: the one unknown instruction (0x00 to the left) and the step count survive.
TEST(PowerUp, PowerCycleRestoresThePowerUpStateAndKeepsTheCounters) {
    ModuleModel model;
    const ModuleSnapshot fresh = model.Snapshot();
    ModuleDriver driver(model);
    driver.Instruction(0x3F, Both);
    driver.Instruction(0xC5, Both);
    driver.Instruction(0xBA, Both);
    driver.DataByte(0x77, Both);
    driver.Instruction(0x00, Left);
    model.PowerCycle();
    const ModuleSnapshot cycled = model.Snapshot();
    EXPECT_EQ(cycled.controllers, fresh.controllers);
    EXPECT_EQ(cycled.latched.unknownInstructions, 1u);
    EXPECT_EQ(cycled.stepCount, 4u * 5 + 4);
}

// Control(0x09) holds E low with an instruction to the left half; 0x08 raises E with 0x3F on the
// data lines. Only the fall that follows makes a controller act, so only then does the count
// advance.
TEST(ChangeCount, AdvancesWhenAControllerActsAndNotForOtherWrites) {
    ModuleModel model;
    ModuleDriver driver(model);
    const std::uint64_t start = model.ChangeCount();
    driver.Control(0x09);
    driver.Data(0x3F);
    driver.Control(0x08);
    EXPECT_EQ(model.ChangeCount(), start) << "no falling edge yet";
    driver.Control(0x09);
    const std::uint64_t afterEdge = model.ChangeCount();
    EXPECT_GT(afterEdge, start);
    driver.Instruction(0x3E, Neither);
    EXPECT_EQ(model.ChangeCount(), afterEdge) << "no controller selected";
    EXPECT_EQ(model.Snapshot().changeCount, afterEdge);
    // A power cycle changes the controllers, so it advances the count too.
    model.PowerCycle();
    EXPECT_GT(model.ChangeCount(), afterEdge);
}

// One row of the latch table: a sequence and the per-kind transaction counts it must leave, in the
// field order given above the instantiation.
struct LatchCase {
    std::string name;
    std::function<void(ModuleDriver&)> drive;
    LatchCounts expected;
};

void PrintTo(const LatchCase& c, std::ostream* os) {
    *os << c.name;
}
std::string LatchCaseName(const ::testing::TestParamInfo<LatchCase>& row) {
    return row.param.name;
}

class LatchCountTest : public ::testing::TestWithParam<LatchCase> {};

// Each falling edge that reaches at least one half counts once under its kind; a transaction to
// both halves is still one, and one to neither half is none.
TEST_P(LatchCountTest, EachTransactionCountsOnceByWhatItWas) {
    ModuleModel model;
    ModuleDriver driver(model);
    GetParam().drive(driver);
    EXPECT_EQ(model.Snapshot().latched, GetParam().expected);
}

// Fields: display on/off, set Y, set page, start line, unknown, data bytes.
INSTANTIATE_TEST_SUITE_P(Kinds, LatchCountTest,
                         ::testing::Values(LatchCase{"EveryKindOnceToOneHalf",
                                                     [](ModuleDriver& d) {
                                                         // One transaction of each kind: 0x3E on/off, 0x7F
                                                         // set Y, 0xB8 set page, 0xC0 start line, 0x80
                                                         // unknown, and a data byte, spread over both halves.
                                                         d.Instruction(0x3E, Left);
                                                         d.Instruction(0x7F, Right);
                                                         d.Instruction(0xB8, Left);
                                                         d.Instruction(0xC0, Right);
                                                         d.Instruction(0x80, Left);
                                                         d.DataByte(0x00, Right);
                                                     },
                                                     {1, 1, 1, 1, 1, 1}},
                                           LatchCase{"BothHalvesAtOnceCountOnce",
                                                     [](ModuleDriver& d) {
                                                         // One display-on and two data bytes, each sent to
                                                         // both halves, count as 1 and 2, not 2 and 4.
                                                         d.Instruction(0x3F, Both);
                                                         d.DataByte(0x12, Both);
                                                         d.DataByte(0x34, Both);
                                                     },
                                                     {1, 0, 0, 0, 0, 2}},
                                           LatchCase{"NoHalfSelectedIsNoTransaction",
                                                     [](ModuleDriver& d) {
                                                         d.Instruction(0x3F, Neither);
                                                         d.DataByte(0x12, Neither);
                                                     },
                                                     {0, 0, 0, 0, 0, 0}},
                                           LatchCase{"TheEdgesOfEachKindCountNotTheWrites",
                                                     [](ModuleDriver& d) {
                                                         // Four set-Y edges (0x40 to 0x43), two set-page
                                                         // edges even though they repeat the same value, and
                                                         // one start line sent to both halves give 4, 2 and
                                                         // 1.
                                                         for (std::uint8_t y = 0x40; y < 0x44; ++y) {
                                                             d.Instruction(y, Left);
                                                         }
                                                         d.Instruction(0xBF, Right);
                                                         d.Instruction(0xBF, Right);
                                                         d.Instruction(0xFF, Both);
                                                     },
                                                     {0, 4, 2, 1, 0, 0}}),
                         LatchCaseName);

// Traffic before AssumeRunning: after it, both halves hold zeroed RAM, display on and addresses
// zero, marked as assumed on, while the latch counts from before (one unknown 0x00, one data byte)
// are kept.
TEST(CapturePowerUp, RamBlankDisplaysTakenAsOnAddressesZeroCountsKept) {
    ModuleModel model;
    ModuleDriver driver(model);
    driver.Instruction(0x00, Left);
    driver.DataByte(0x55, Right);
    model.AssumeRunning(StepTimes::Exact());
    const ModuleSnapshot snapshot = model.Snapshot();
    for (const ControllerState& state : snapshot.controllers) {
        EXPECT_EQ(state, (ControllerState{true, 0, 0, 0, {}}));
    }
    EXPECT_EQ(snapshot.displayOnAssumed, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(snapshot.latched, (LatchCounts{0, 0, 0, 0, 1, 1}));
}

// Only an on/off instruction that reaches a half ends the assumption for that half: 0x3E to the
// right ends it there, 0x3F to neither reaches nothing, and set Y to the left is another kind.
// PowerCycle clears both flags.
TEST(CapturePowerUp, AnOnOffInstructionEndsTheAssumptionForTheHalfItReaches) {
    ModuleModel model;
    model.AssumeRunning(StepTimes::Exact());
    ModuleDriver driver(model);
    driver.Instruction(0x3E, Right);
    driver.Instruction(0x3F, Neither);
    driver.Instruction(0x40, Left);
    const ModuleSnapshot snapshot = model.Snapshot();
    EXPECT_EQ(snapshot.displayOnAssumed, (std::array<bool, 2>{true, false}));
    EXPECT_TRUE(snapshot.controllers[0].displayOn);
    EXPECT_FALSE(snapshot.controllers[1].displayOn);

    model.PowerCycle();
    EXPECT_EQ(model.Snapshot().displayOnAssumed, (std::array<bool, 2>{false, false}));
}

// A capture that begins with E high: the levels it begins with stand with no edge and no change, so the
// fall that follows is a latch, and neither the rise nor the changes that never happened break a rule.
TEST(CapturePowerUp, TakenLevelsMakeNoEdgeOrChange) {
    ModuleModel model;
    ModuleDriver driver(model);
    // AssumeRunning starts here, so the port's last levels before it are an instruction to the
    // left half with E low.
    driver.Control(0x09);  // E low, an instruction to the left half, before the capture
    model.AssumeRunning(StepTimes::Exact());
    // CS2 alone, with D/I and E clear, selects the right half for an instruction.
    constexpr std::uint8_t RightInstruction = PinLevels::CS2;
    // TakeLevels sets E high and switches the select without an edge, so no rise is recorded and
    // the left half's selection changes nothing.
    model.TakeLevels(PinLevels{0xBB, RightInstruction | PinLevels::E});        // set page 3 with E high
    model.PinsSet(PinLevels{0xBB, RightInstruction}, LineGroup::Control, 50);  // E falls 50 ns later
    const ModuleSnapshot snapshot = model.Snapshot();
    // The fall 50 ns later latches 0xBB as set page 3 on the right half only; that half stays on
    // because the capture assumption already set it on.
    EXPECT_EQ(snapshot.latched, (LatchCounts{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(snapshot.controllers[1], (ControllerState{true, 3, 0, 0, {}}));
    EXPECT_FALSE(snapshot.timing.AnyViolation()) << snapshot.timing.Verdict();
}

// After something else drove the pins (a capture's replay), the port's own levels come back: taking E low
// again is no falling edge, so the right half does not take the 0x3E (display off) that stands on the
// data lines; the port's clock, which stands before the other one's last edge, breaks no rule; and the
// next transaction is latched as usual.
TEST(TakeLevels, LevelsSetElsewhereMakeNoEdgeAndTheTimingMeasuresAfresh) {
    ModuleModel model;
    ModuleDriver driver(model);
    driver.Instruction(0x3F, Both);
    // Moving the driver's clock far ahead stands in for another source driving the pins; the
    // port's own clock is later reset to 0.
    driver.now = 1'000'000'000;    // the other driver's time
    driver.Control(Right | 0x09);  // an instruction to the right half
    driver.Data(0x3E);
    driver.Control(Right | 0x08);  // E high
    ASSERT_FALSE(model.Snapshot().timing.AnyViolation());
    const LatchCounts before = model.Snapshot().latched;

    // The port's levels come back with E low; since TakeLevels makes no edge, the 0x3E standing on
    // the data lines is never latched.
    model.TakeLevels(PinLevels{0x3E, LinesOf(Right | 0x09)});  // E low
    driver.now = 0;
    ModuleSnapshot snapshot = model.Snapshot();
    EXPECT_EQ(snapshot.latched, before);
    EXPECT_TRUE(snapshot.controllers[1].displayOn);

    // With the port's clock back at 0, earlier than the last edge seen, this transaction still
    // latches set page 1 on the right, counts once, and raises no timing violation because
    // TakeLevels restarts the timing measurement.
    driver.Instruction(0xB9, Right);
    snapshot = model.Snapshot();
    EXPECT_EQ(snapshot.controllers[1].page, 1);
    EXPECT_EQ(snapshot.latched.setPage, before.setPage + 1);
    EXPECT_FALSE(snapshot.timing.AnyViolation()) << snapshot.timing.Verdict();
}

}  // namespace
}  // namespace lcd::testing
