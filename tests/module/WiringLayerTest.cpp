// SPDX-License-Identifier: GPL-3.0-or-later
// Each wiring fault on a short bus sequence, with what the two controllers end up holding worked out by
// hand from the wires: the faults bend instructions, move writes between halves and shift the moment of
// the latch, which no transform of the finished picture could do.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControllerExpectations.h"
#include "ModuleDriver.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd::testing {
namespace {

struct FaultCase {
    std::string fault;
    std::function<void(ModuleDriver&)> drive;
    Registers left;
    Registers right;
    std::vector<RamCell> written = {};  // every other RAM byte keeps its power-up value
    std::uint64_t unknownInstructions = 0;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.fault;
}
std::string CaseName(const ::testing::TestParamInfo<FaultCase>& row) {
    std::string name;
    for (const char c : row.param.fault) {
        name += c == '-' ? '_' : c;
    }
    return name;
}

// Where every case starts: both halves switched on through the correct wiring, page, Y and start line 0.
constexpr Registers On{true, 0, 0, 0};

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, ControllersHoldWhatTheFaultyWiresDeliver) {
    const FaultCase& c = GetParam();
    const std::optional<WiringFault> fault = ParseFault(c.fault);
    ASSERT_TRUE(fault.has_value()) << c.fault;
    ModuleModel model;
    WiringLayer wiring(model);
    ModuleDriver driver(wiring);
    driver.Instruction(0x3F, Both);
    const ModuleSnapshot before = model.Snapshot();
    wiring.SetFault(*fault);
    c.drive(driver);
    const ModuleSnapshot after = model.Snapshot();

    ExpectControllers(before, after, c.left, c.right, c.written, c.unknownInstructions);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfFault, FaultTest,
    ::
        testing::
            Values(FaultCase{"none",
                             [](ModuleDriver& d) {
                                 d.Instruction(0x45, Left);
                                 d.DataByte(0xFF, Left);
                             },
                             {true, 0, 6, 0},
                             On,
                             {{0, 0, 5, 0xFF}}},
                   // Bit 3 of every byte is lost on its way in.
                   FaultCase{"d3-low",
                             [](ModuleDriver& d) { d.DataByte(0xFF, Left); },
                             {true, 0, 1, 0},
                             On,
                             {{0, 0, 0, 0xF7}}},
                   FaultCase{"d3-high",
                             [](ModuleDriver& d) { d.DataByte(0x00, Left); },
                             {true, 0, 1, 0},
                             On,
                             {{0, 0, 0, 0x08}}},
                   // Display on (0x3F) arrives as display off (0x3E).
                   FaultCase{"d0-low",
                             [](ModuleDriver& d) { d.Instruction(0x3F, Both); },
                             {false, 0, 0, 0},
                             {false, 0, 0, 0}},
                   // Set Y 1 (0x41) arrives as set Y 3 (0x43).
                   FaultCase{
                       "d1-high", [](ModuleDriver& d) { d.Instruction(0x41, Right); }, On, {true, 0, 3, 0}},
                   // Set Y 5 (0x45) arrives as 0x05, which is no instruction; a byte 0x40 as
                   // 0x00.
                   FaultCase{"d6-low",
                             [](ModuleDriver& d) {
                                 d.Instruction(0x45, Left);
                                 d.DataByte(0x40, Left);
                             },
                             {true, 0, 1, 0},
                             On,
                             {{0, 0, 0, 0x00}},
                             1},
                   // Set page 1 (0xB9) arrives as start line 57 (0xF9).
                   FaultCase{
                       "d6-high", [](ModuleDriver& d) { d.Instruction(0xB9, Left); }, {true, 0, 0, 57}, On},
                   // Set page 7 (0xBF) arrives as display on (0x3F), set page 6 (0xBE) as
                   // display off (0x3E).
                   FaultCase{
                       "d7-low", [](ModuleDriver& d) { d.Instruction(0xBE, Right); }, On, {false, 0, 0, 0}},
                   // Set Y 5 (0x45) arrives as start line 5 (0xC5).
                   FaultCase{
                       "d7-high", [](ModuleDriver& d) { d.Instruction(0x45, Left); }, {true, 0, 0, 5}, On},
                   // Set Y 4 (0x44) arrives as set Y 32 (0x60); a byte 0x04 lights row 5
                   // instead of row 2.
                   FaultCase{"d2-d5",
                             [](ModuleDriver& d) {
                                 d.Instruction(0x44, Left);
                                 d.DataByte(0x04, Left);
                             },
                             {true, 0, 33, 0},
                             On,
                             {{0, 0, 32, 0x20}}},
                   FaultCase{"d0-d7",
                             [](ModuleDriver& d) { d.DataByte(0x01, Right); },
                             On,
                             {true, 0, 1, 0},
                             {{1, 0, 0, 0x80}}},
                   // The left half's Y address and data both land in the right half.
                   FaultCase{"cs-swapped",
                             [](ModuleDriver& d) {
                                 d.Instruction(0x45, Left);
                                 d.DataByte(0xAA, Left);
                             },
                             On,
                             {true, 0, 6, 0},
                             {{1, 0, 5, 0xAA}}},
                   // Both selects high selects neither; both low selects both; one half's
                   // writes reach the other.
                   FaultCase{"cs-active-low",
                             [](ModuleDriver& d) {
                                 d.Instruction(0x45, Both);
                                 d.Instruction(0x46, Neither);
                                 d.DataByte(0xAA, Right);
                             },
                             {true, 0, 7, 0},
                             {true, 0, 6, 0},
                             {{0, 0, 6, 0xAA}}},
                   FaultCase{"cs1-open",
                             [](ModuleDriver& d) {
                                 d.DataByte(0xAA, Left);
                                 d.DataByte(0x55, Both);
                             },
                             On,
                             {true, 0, 1, 0},
                             {{1, 0, 0, 0x55}}},
                   FaultCase{"cs2-open",
                             [](ModuleDriver& d) {
                                 d.DataByte(0xAA, Right);
                                 d.DataByte(0x55, Both);
                             },
                             {true, 0, 1, 0},
                             On,
                             {{0, 0, 0, 0x55}}},
                   FaultCase{"e-open",
                             [](ModuleDriver& d) {
                                 d.Instruction(0x3E, Both);
                                 d.DataByte(0xFF, Left);
                             },
                             On, On},
                   // A data byte 0x45 is taken as set Y 5.
                   FaultCase{"di-stuck-low",
                             [](ModuleDriver& d) { d.DataByte(0x45, Left); },
                             {true, 0, 5, 0},
                             On,
                             {}},
                   // Set page 1 (0xB9) is stored as a data byte.
                   FaultCase{
                       "di-stuck-high",
                       [](ModuleDriver& d) { d.Instruction(0xB9, Left); },
                       {true, 0, 1, 0},
                       On,
                       {{0, 0, 0, 0xB9}}},
                   // The data write raises E and leaves it high; the next instruction's first
                   // control write lowers it with D/I low, so the byte still on the data lines
                   // (0x47) is taken as set Y 7, and the set page that follows never latches.
                   FaultCase{
                       "e-di-swapped",
                       [](ModuleDriver& d) {
                           d.DataByte(0x47, Left);
                           d.Instruction(0xB9, Left);
                       },
                       {true, 0, 7, 0},
                       On}),
    CaseName);

// Every data-line fault on one data byte to the left half: the byte the controller stores at page 0,
// column 0.
TEST(WiringLayer, EveryDataLineFaultBendsADataByte) {
    struct Row {
        const char* fault;
        std::uint8_t sent;
        std::uint8_t stored;
    };
    const Row rows[] = {
        {"d0-low", 0xFF, 0xFE},  {"d1-low", 0xFF, 0xFD},  {"d2-low", 0xFF, 0xFB},  {"d3-low", 0xFF, 0xF7},
        {"d4-low", 0xFF, 0xEF},  {"d5-low", 0xFF, 0xDF},  {"d6-low", 0xFF, 0xBF},  {"d7-low", 0xFF, 0x7F},
        {"d0-high", 0x00, 0x01}, {"d1-high", 0x00, 0x02}, {"d2-high", 0x00, 0x04}, {"d3-high", 0x00, 0x08},
        {"d4-high", 0x00, 0x10}, {"d5-high", 0x00, 0x20}, {"d6-high", 0x00, 0x40}, {"d7-high", 0x00, 0x80},
        {"d0-d1", 0x01, 0x02},   {"d0-d2", 0x01, 0x04},   {"d0-d3", 0x01, 0x08},   {"d0-d4", 0x01, 0x10},
        {"d0-d5", 0x01, 0x20},   {"d0-d6", 0x01, 0x40},   {"d0-d7", 0x01, 0x80},   {"d1-d2", 0x02, 0x04},
        {"d1-d3", 0x02, 0x08},   {"d1-d4", 0x02, 0x10},   {"d1-d5", 0x02, 0x20},   {"d1-d6", 0x02, 0x40},
        {"d1-d7", 0x02, 0x80},   {"d2-d3", 0x04, 0x08},   {"d2-d4", 0x04, 0x10},   {"d2-d5", 0x04, 0x20},
        {"d2-d6", 0x04, 0x40},   {"d2-d7", 0x04, 0x80},   {"d3-d4", 0x08, 0x10},   {"d3-d5", 0x08, 0x20},
        {"d3-d6", 0x08, 0x40},   {"d3-d7", 0x08, 0x80},   {"d4-d5", 0x10, 0x20},   {"d4-d6", 0x10, 0x40},
        {"d4-d7", 0x10, 0x80},   {"d5-d6", 0x20, 0x40},   {"d5-d7", 0x20, 0x80},   {"d6-d7", 0x40, 0x80},
    };
    for (const Row& row : rows) {
        ModuleModel model;
        WiringLayer wiring(model, *ParseFault(row.fault));
        ModuleDriver driver(wiring);
        driver.DataByte(row.sent, Left);
        EXPECT_EQ(model.Snapshot().controllers[0].ram[0], row.stored) << row.fault;
    }
}

// Rewiring while the port holds a data write's idle state (control 0x01: E low, D/I high) under
// e-di-swapped puts E high at once, and the next instruction's first write then latches.
TEST(WiringLayer, RewiringSetsThePinsAtOnce) {
    ModuleModel model;
    WiringLayer wiring(model);
    ModuleDriver driver(wiring);
    driver.Instruction(0x3F, Left);
    driver.DataByte(0x47, Left);
    wiring.SetFault(*ParseFault("e-di-swapped"));
    EXPECT_EQ(wiring.Fault(), ParseFault("e-di-swapped"));
    driver.Instruction(0xB8, Left);
    EXPECT_EQ(model.Snapshot().controllers[0].y, 7) << "0x47 must have been taken as set Y 7";
}

}  // namespace
}  // namespace lcd::testing
