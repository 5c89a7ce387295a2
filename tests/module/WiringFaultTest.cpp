// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "BusTransactions.h"

#include <set>
#include <string>

#include "module/WiringFault.h"

namespace lcd::testing {
namespace {

// AllFaults must list each wiring fault exactly once, each with a distinct name that ParseFault
// turns back into the same fault, and none of them equal to CorrectWiring.
TEST(WiringFault, EveryFaultOnceWithItsOwnNameThatParsesBack) {
    // 8 lines x 2 stuck levels, 8 * 7 / 2 swapped pairs, 8 control faults.
    ASSERT_EQ(AllFaults().size(), 16u + 28u + 8u);
    // A name already in the set makes insert's second member false, so any two faults sharing a
    // name fail here.
    std::set<std::string> names;
    for (const WiringFault fault : AllFaults()) {
        const std::string name = FaultName(fault);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(ParseFault(name), fault) << name;
        EXPECT_NE(fault, CorrectWiring) << name;
    }
    // These four checks fix the list's order: the 16 stuck lines come first from index 0, then the
    // 28 pairs in ascending order from 16 to 16 + 28 - 1 = 43, then the control faults up to the
    // last entry.
    EXPECT_EQ(FaultName(AllFaults().front()), "d0-low");
    EXPECT_EQ(FaultName(AllFaults()[16]), "d0-d1");
    EXPECT_EQ(FaultName(AllFaults()[43]), "d6-d7");
    EXPECT_EQ(FaultName(AllFaults().back()), "e-di-swapped");
}

TEST(WiringFault, NamesParse) {
    struct Row {
        const char* name;
        WiringFault fault;
    };
    const Row rows[] = {
        {"none", CorrectWiring},
        {"d3-low", {FaultKind::DataLow, 3, 0}},
        {"d7-high", {FaultKind::DataHigh, 7, 0}},
        {"d2-d5", {FaultKind::DataSwapped, 2, 5}},
        {"d5-d2", {FaultKind::DataSwapped, 2, 5}},
        {"cs-swapped", {FaultKind::CsSwapped, 0, 0}},
        {"cs-active-low", {FaultKind::CsActiveLow, 0, 0}},
        {"cs1-open", {FaultKind::Cs1Open, 0, 0}},
        {"cs2-open", {FaultKind::Cs2Open, 0, 0}},
        {"e-open", {FaultKind::EOpen, 0, 0}},
        {"di-stuck-low", {FaultKind::DiStuckLow, 0, 0}},
        {"di-stuck-high", {FaultKind::DiStuckHigh, 0, 0}},
        {"e-di-swapped", {FaultKind::EDiSwapped, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseFault(row.name), row.fault) << row.name;
    }
    EXPECT_EQ(FaultName({FaultKind::DataSwapped, 2, 5}), "d2-d5");
}

// The refused names cover a line number above 7, a line swapped with itself, a missing or misspelt
// suffix, a capital letter, a trailing space and an unknown prefix.
TEST(WiringFault, OtherNamesAreRefused) {
    for (const char* name : {"", "d8-low", "d3-d3", "d3", "d3-lo", "D3-low", "d3-d8", "d-low", "cs", "e-di",
                             "none ", "d10-low", "x3-low"}) {
        // A refused name must give an empty optional, not a guessed fault.
        EXPECT_FALSE(ParseFault(name).has_value()) << '"' << name << '"';
    }
}

TEST(WiringFault, AdviceNamesTheWire) {
    struct Row {
        const char* name;
        const char* advice;
    };
    const Row rows[] = {
        {"d3-low", "data line 3 (pin 5 of the port, DB3 of the module) is open or shorted to ground"},
        {"d0-high", "data line 0 (pin 2 of the port, DB0 of the module) is open or shorted to +5 V"},
        {"d2-d5", "data lines 2 and 5 are swapped: port pin 4 must go to DB2, pin 7 to DB5"},
        {"cs1-open", "CS1 (port pin 14 to the module's CS1) is open: the left half never takes a write"},
        {"e-di-swapped", "E and D/I are swapped: port pin 1 must go to E, pin 17 to D/I"},
    };
    for (const Row& row : rows) {
        // Each row's name must parse, because the optional is dereferenced without a check.
        EXPECT_EQ(FaultAdvice(*ParseFault(row.name)), row.advice);
    }
}

// The module's control pins through each wiring, for a few control values the port writes, worked out from
// the connector: bit 0 inverted to E, bit 3 inverted to D/I, bit 1 inverted to pin 14, bit 2 straight to
// pin 16.
TEST(WiringFault, ControlPins) {
    struct Pins {
        bool e, di, cs1, cs2;
    };
    struct Row {
        const char* fault;
        std::uint8_t control;
        Pins pins;
    };
    // Worked example for "none" with 0x08: bit 0 is 0, so E is high; bit 3 is 1, so D/I is low;
    // bit 1 is 0, so CS1 is high; bit 2 is 0, so CS2 is low.
    const Row rows[] = {
        {"none", 0x08, {true, false, true, false}},
        {"none", 0x07, {false, true, false, true}},
        {"cs-swapped", 0x00, {true, true, false, true}},
        {"cs-swapped", 0x04, {true, true, true, true}},
        {"cs-active-low", 0x04, {true, true, false, false}},
        {"cs-active-low", 0x02, {true, true, true, true}},
        {"cs1-open", 0x04, {true, true, false, true}},
        {"cs2-open", 0x04, {true, true, true, false}},
        {"e-open", 0x08, {false, false, true, false}},
        {"di-stuck-low", 0x00, {true, false, true, false}},
        {"di-stuck-high", 0x09, {false, true, true, false}},
        {"e-di-swapped", 0x01, {true, false, true, false}},
        {"e-di-swapped", 0x08, {false, true, true, false}},
        {"d3-low", 0x08, {true, false, true, false}},
    };
    for (const Row& row : rows) {
        // The expected pins are packed into a mask of PinLevels bits, and data is held at 0x00 on
        // both sides, so a row compares only the four control pins.
        const auto lines = static_cast<std::uint8_t>(
            (row.pins.e ? PinLevels::E : 0) | (row.pins.di ? PinLevels::DI : 0) |
            (row.pins.cs1 ? PinLevels::CS1 : 0) | (row.pins.cs2 ? PinLevels::CS2 : 0));
        EXPECT_EQ(Wired(*ParseFault(row.fault), PinLevels{0x00, LinesOf(row.control)}),
                  (PinLevels{0x00, lines}))
            << row.fault << " " << int{row.control};
    }
}

TEST(WiringFault, DataPins) {
    struct Row {
        const char* fault;
        std::uint8_t data;
        std::uint8_t pins;
    };
    // Under d0-d7, 0x01 comes out as 0x80, but 0x81 stays the same because both swapped bits are
    // equal; likewise 0x24 passes through d2-d5 unchanged.
    const Row rows[] = {
        {"none", 0xA5, 0xA5},    {"d3-low", 0xFF, 0xF7}, {"d3-low", 0x00, 0x00},
        {"d7-high", 0x00, 0x80}, {"d0-d7", 0x01, 0x80},  {"d0-d7", 0x81, 0x81},
        {"d2-d5", 0x24, 0x24},   {"d2-d5", 0x04, 0x20},  {"cs-swapped", 0x5A, 0x5A},
    };
    for (const Row& row : rows) {
        // Control is held at IdleLevels.lines, so only the data byte differs between rows.
        EXPECT_EQ(Wired(*ParseFault(row.fault), PinLevels{row.data, IdleLevels.lines}).data, row.pins)
            << row.fault << " " << int{row.data};
    }
}

}  // namespace
}  // namespace lcd::testing
