// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModuleDriver.h"
#include "module/BusRecorder.h"
#include "module/FaultReplay.h"
#include "module/ModuleModel.h"
#include "module/WiringLayer.h"

namespace lcd::testing {
namespace {

std::vector<std::vector<std::string>> GroupNames(const std::vector<FaultGroup>& groups) {
    std::vector<std::vector<std::string>> names;
    for (const FaultGroup& group : groups) {
        names.emplace_back();
        for (const WiringFault fault : group.faults) {
            names.back().push_back(FaultName(fault));
        }
    }
    return names;
}

bool HalfLit(const PageBuffer& image, int half) {
    for (int page = 0; page < 8; ++page) {
        for (int x = half * 64; x < half * 64 + 64; ++x) {
            if (image[static_cast<std::size_t>(page * 128 + x)] != 0) {
                return true;
            }
        }
    }
    return false;
}

// Display on to the left controller, then to the right one: nothing else. Worked out by hand: 0x3F
// arrives intact when the stuck or swapped line carries the level 0x3F already has there (d0-d5 high,
// d6/d7 low, swaps within d0-d5, d6-d7); it arrives as something else, and both halves stay dark, for
// d0-d5 low, d6/d7 high and every swap of a line of d0-d5 with d6 or d7; no E edge, or no instruction at
// all, also leaves them dark. Swapped or active-low selects still reach both halves; an open select
// leaves its half dark.
TEST(FaultReplay, DisplayOnGroupsTheFaultsAsTheWiresDictate) {
    BusRecorder recorder;
    ModuleDriver driver(recorder);
    driver.Instruction(0x3F, Left);
    driver.Instruction(0x3F, Right);

    const std::vector<FaultGroup> groups = ReplayAllWirings(TraceOf(recorder));

    const std::vector<std::vector<std::string>> expected = {
        {"none",   "d0-high", "d1-high", "d2-high", "d3-high",    "d4-high",       "d5-high",
         "d6-low", "d7-low",  "d0-d1",   "d0-d2",   "d0-d3",      "d0-d4",         "d0-d5",
         "d1-d2",  "d1-d3",   "d1-d4",   "d1-d5",   "d2-d3",      "d2-d4",         "d2-d5",
         "d3-d4",  "d3-d5",   "d4-d5",   "d6-d7",   "cs-swapped", "cs-active-low", "di-stuck-low"},
        {"d0-low", "d1-low", "d2-low", "d3-low", "d4-low", "d5-low",        "d6-high",     "d7-high",
         "d0-d6",  "d0-d7",  "d1-d6",  "d1-d7",  "d2-d6",  "d2-d7",         "d3-d6",       "d3-d7",
         "d4-d6",  "d4-d7",  "d5-d6",  "d5-d7",  "e-open", "di-stuck-high", "e-di-swapped"},
        {"cs1-open"},
        {"cs2-open"},
    };
    EXPECT_EQ(GroupNames(groups), expected);
    ASSERT_EQ(groups.size(), 4u);
    // Power-up RAM shows where a half is on.
    EXPECT_TRUE(HalfLit(groups[0].image, 0) && HalfLit(groups[0].image, 1));
    EXPECT_EQ(groups[1].image, PageBuffer{});
    EXPECT_TRUE(!HalfLit(groups[2].image, 0) && HalfLit(groups[2].image, 1));
    EXPECT_TRUE(HalfLit(groups[3].image, 0) && !HalfLit(groups[3].image, 1));
}

// A previous command that ended with a data write left control 0x01 and its last byte on the port. With
// E and D/I swapped, E is high from the start, and the first instruction write takes that byte, 0x3F,
// as display on: the left half lights. Started from the idle instruction state, it stays dark.
TEST(FaultReplay, StartsFromTheRegistersTheRecordingBeganWith) {
    BusRecorder recorder;
    ModuleDriver driver(recorder);
    driver.DataByte(0x3F, Left);
    recorder.Clear();
    driver.Instruction(0xB8, Left);
    const WiringFault swapped = *ParseFault("e-di-swapped");

    const ReplayTrace afterData = TraceOf(recorder);
    ASSERT_EQ(afterData.start, (PinLevels{0x3F, LinesOf(0x01)}));
    const PageBuffer lit = ReplayImage(afterData, swapped);
    EXPECT_TRUE(HalfLit(lit, 0));
    EXPECT_FALSE(HalfLit(lit, 1));

    ReplayTrace fromIdle = afterData;
    fromIdle.start = IdleLevels;
    EXPECT_EQ(ReplayImage(fromIdle, swapped), PageBuffer{});
}

// Each replay starts from a module just switched on: a second replay does not see the first one's RAM.
TEST(FaultReplay, EveryReplayStartsFromPowerUp) {
    BusRecorder recorder;
    ModuleDriver driver(recorder);
    driver.Instruction(0x3F, Left);
    driver.Instruction(0xB8, Left);
    driver.Instruction(0x40, Left);
    driver.DataByte(0xFF, Left);
    const PageBuffer first = ReplayImage(TraceOf(recorder), CorrectWiring);
    EXPECT_EQ(first[0], 0xFF);
    EXPECT_EQ(ReplayImage(TraceOf(recorder), CorrectWiring), first);
    EXPECT_EQ(ReplayImage(TraceOf(recorder), *ParseFault("d0-low"))[0], 0x00) << "0x3F became 0x3E: dark";
    EXPECT_EQ(ReplayImage(TraceOf(recorder), *ParseFault("d1-low"))[0], 0x00);
    EXPECT_EQ(ReplayImage(TraceOf(recorder), *ParseFault("d7-low"))[0], 0x7F);
}

TEST(FaultReplay, GroupByImageKeepsTheCorrectWiringFirst) {
    std::vector<PageBuffer> images(AllFaults().size() + 1);
    images[0][0] = 1;
    images[3][0] = 1;  // AllFaults()[2], d1-low, looks right
    images[5][5] = 2;  // d2-low alone
    const std::vector<FaultGroup> groups = GroupByImage(images);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(GroupNames(groups)[0], (std::vector<std::string>{"none", "d1-low"}));
    EXPECT_EQ(GroupNames(groups)[1].front(), "d0-low");
    EXPECT_EQ(GroupNames(groups)[1].size(), AllFaults().size() - 2);
    EXPECT_EQ(GroupNames(groups)[2], (std::vector<std::string>{"d2-low"}));
}

// The live module, rewired after a command, shows that command through the new wiring: here set page
// 6 (0xBE) arriving as display off (0x3E) with d7-low, then the correct wiring again.
TEST(FaultReplay, RewiringALiveModuleReplaysTheLastCommand) {
    ModuleModel model;
    WiringLayer wiring(model);
    BusRecorder recorder;
    ModuleDriver toModule(wiring);
    ModuleDriver toRecorder(recorder);
    for (ModuleDriver* driver : {&toModule, &toRecorder}) {
        driver->Instruction(0x3F, Left);
        driver->Instruction(0xBE, Left);
        driver->Instruction(0x40, Left);
        driver->DataByte(0x81, Left);
    }
    ASSERT_TRUE(model.Snapshot().controllers[0].displayOn);
    ASSERT_EQ(model.Snapshot().controllers[0].ram[6 * 64], 0x81);

    RewireAndReplay(wiring, model, *ParseFault("d7-low"), TraceOf(recorder));
    EXPECT_EQ(wiring.Fault(), ParseFault("d7-low"));
    ModuleSnapshot rewired = model.Snapshot();
    EXPECT_FALSE(rewired.controllers[0].displayOn);
    EXPECT_EQ(rewired.controllers[0].ram[0], 0x01) << "page 0 was never left, and 0x81 lost bit 7";
    EXPECT_FALSE(rewired.timing.AnyViolation());

    RewireAndReplay(wiring, model, CorrectWiring, TraceOf(recorder));
    rewired = model.Snapshot();
    EXPECT_TRUE(rewired.controllers[0].displayOn);
    EXPECT_EQ(rewired.controllers[0].ram[6 * 64], 0x81);
    // The next command starts from the registers the port holds: a data byte goes where Y now points.
    toModule.DataByte(0x7E, Left);
    EXPECT_EQ(model.Snapshot().controllers[0].ram[6 * 64 + 1], 0x7E);
}

// A capture that begins in the middle of an instruction to the left half, set page 1 (0xB9) with E high,
// then sends 0xFF as data to it; the display was switched on before the capture began.
constexpr std::uint8_t E = PinLevels::E;
constexpr std::uint8_t DI = PinLevels::DI;
constexpr std::uint8_t CS1 = PinLevels::CS1;
const std::vector<RecordedStep> MidwayCaptureSteps = {
    {100, {0xB9, CS1}, LineGroup::Control},           // E falls: set page 1
    {200, {0xB9, CS1 | DI}, LineGroup::Control},      // data to the left half
    {300, {0xFF, CS1 | DI}, LineGroup::Data},         //
    {400, {0xFF, CS1 | DI | E}, LineGroup::Control},  // E rises
    {900, {0xFF, CS1 | DI}, LineGroup::Control},      // E falls: 0xFF at page 1, Y 0
};

ReplayTrace MidwayCapture() {
    return ReplayTrace{MidwayCaptureSteps, PinLevels{0xB9, CS1 | E}, true};
}

// Page 1, column 0 lit, or column 64 when the selects are swapped; nothing else.
PageBuffer ColumnOfPage1(std::size_t column) {
    PageBuffer image{};
    image[128 + column] = 0xFF;
    return image;
}

TEST(FaultReplay, ACapturesRecordingReplaysOnAModulePoweredUpAsTheCaptureStarted) {
    EXPECT_EQ(ReplayImage(MidwayCapture(), CorrectWiring), ColumnOfPage1(0));
    EXPECT_EQ(ReplayImage(MidwayCapture(), *ParseFault("cs-swapped")), ColumnOfPage1(64));
    EXPECT_EQ(ReplayImage(MidwayCapture(), *ParseFault("cs1-open")), PageBuffer{});
    ReplayTrace asCommand = MidwayCapture();
    asCommand.fromCapture = false;
    EXPECT_EQ(ReplayImage(asCommand, CorrectWiring), PageBuffer{}) << "switched on with both halves off";

    const std::vector<FaultGroup> groups = ReplayAllWirings(MidwayCapture());
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0].image, ColumnOfPage1(0));
}

TEST(FaultReplay, RewiringALiveModuleAfterACaptureReplaysTheCapture) {
    ModuleModel model;
    WiringLayer wiring(model);
    RewireAndReplay(wiring, model, *ParseFault("cs-swapped"), MidwayCapture());
    EXPECT_EQ(model.Snapshot().VisiblePages(), ColumnOfPage1(64));
    RewireAndReplay(wiring, model, CorrectWiring, MidwayCapture());
    const ModuleSnapshot snapshot = model.Snapshot();
    EXPECT_EQ(snapshot.VisiblePages(), ColumnOfPage1(0));
    EXPECT_EQ(snapshot.displayOnAssumed, (std::array<bool, 2>{true, true}));
    EXPECT_FALSE(snapshot.timing.AnyViolation()) << "the replay's timing results are dropped";
}

}  // namespace
}  // namespace lcd::testing
