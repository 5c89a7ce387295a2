// SPDX-License-Identifier: GPL-3.0-or-later
// The wiring check run once with every wiring listening: the correct one and each single fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "commands/WiringCheck.h"
#include "module/FaultReplay.h"

namespace lcd::testing {
namespace {

using Pictures = std::vector<PageBuffer>;  // one per step

class WiringCheckTest : public BusFixture {
  protected:
    WiringCheckTest() {
        pins.Attach(wirings);
        RunWiringCheck(bus, [this](std::size_t step) {
            steps.push_back(step);
            const std::vector<PageBuffer> images = wirings.Images();
            pictures.resize(images.size());
            for (std::size_t i = 0; i < images.size(); ++i) {
                pictures[i].push_back(images[i]);
            }
        });
    }

    const Pictures& Of(const std::string& name) const {
        const WiringFault fault = *ParseFault(name);
        if (fault == CorrectWiring) {
            return pictures[0];
        }
        const auto& faults = AllFaults();
        return pictures[static_cast<std::size_t>(std::find(faults.begin(), faults.end(), fault) -
                                                 faults.begin()) +
                        1];
    }

    static std::string NameOf(std::size_t wiring) {
        return wiring == 0 ? "none" : FaultName(AllFaults()[wiring - 1]);
    }

    EveryWiring wirings;
    std::vector<std::size_t> steps;
    std::vector<Pictures> pictures;  // [0] the correct wiring, [i + 1] AllFaults()[i]
};

// The pictures of a correct module, built here by hand: step k of the data-line picture on row k of
// every page across columns 16k-16k+15.
TEST_F(WiringCheckTest, ACorrectModuleShowsWhatTheLabelsSay) {
    ASSERT_EQ(steps, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(WiringCheckSteps().size(), 3u);
    const Pictures& correct = Of("none");

    // Halves: text on the top page of each half, from its first column; nothing below.
    for (const int column : {0, 64}) {
        EXPECT_NE(correct[0][static_cast<std::size_t>(column)], 0) << column;
    }
    for (std::size_t i = 128; i < correct[0].size(); ++i) {
        ASSERT_EQ(correct[0][i], 0) << "page " << i / 128 << " column " << i % 128;
    }

    PageBuffer staircase{};
    for (int page = 0; page < 8; ++page) {
        for (int column = 0; column < 128; ++column) {
            staircase[static_cast<std::size_t>(page * 128 + column)] =
                static_cast<std::uint8_t>(1u << (column / 16));
        }
    }
    EXPECT_EQ(correct[1], staircase);

    // TOP has moved from page 0 to page 4, in both halves alike.
    for (std::size_t i = 0; i < correct[2].size(); ++i) {
        const std::size_t page = i / 128;
        if (page != 4) {
            ASSERT_EQ(correct[2][i], 0) << "page " << page << " column " << i % 128;
        }
    }
    for (std::size_t column = 0; column < 64; ++column) {
        EXPECT_EQ(correct[2][4 * 128 + column], correct[2][4 * 128 + 64 + column]) << column;
    }
    EXPECT_NE(correct[2][4 * 128], 0);
}

// Swapped selects and active-low ones both send each half's writes to the other; only the instruction
// to both controllers at once tells them apart: with active-low selects it reaches neither.
TEST_F(WiringCheckTest, OnlyTheInstructionToBothHalvesTellsSwappedFromActiveLowSelects) {
    const Pictures& swapped = Of("cs-swapped");
    const Pictures& activeLow = Of("cs-active-low");
    EXPECT_EQ(swapped[0], activeLow[0]);
    EXPECT_EQ(swapped[1], activeLow[1]);
    EXPECT_NE(swapped[2], activeLow[2]);
    EXPECT_NE(activeLow[2][0], 0) << "TOP must have stayed on the top page";
    EXPECT_EQ(activeLow[2][4 * 128], 0);
}

TEST_F(WiringCheckTest, EveryFaultIsToldApartExceptThoseThatKeepTheDisplayDark) {
    // Worked out from the wires: the display-on instruction 0x3F needs d0-d5 high and d6-d7 low, an E
    // that rises and a D/I that can be low. These ten can never switch a controller on.
    const std::set<std::string> dark = {"d0-low", "d1-low",  "d2-low",  "d3-low", "d4-low",
                                        "d5-low", "d6-high", "d7-high", "e-open", "di-stuck-high"};
    ASSERT_EQ(pictures.size(), AllFaults().size() + 1);
    for (std::size_t a = 0; a < pictures.size(); ++a) {
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            const bool bothDark = dark.count(NameOf(a)) && dark.count(NameOf(b));
            EXPECT_EQ(pictures[a] == pictures[b], bothDark) << NameOf(a) << " and " << NameOf(b);
        }
    }
    for (const std::string& name : dark) {
        for (const PageBuffer& picture : Of(name)) {
            EXPECT_EQ(picture, PageBuffer{}) << name;
        }
    }
}

TEST(NextStep, ANextGivenBeforeTheWaitIsKeptForItAndTakenByIt) {
    NextStep next;
    StopSignal stop;
    next.Allow();
    next.Wait(stop);
    EXPECT_FALSE(next.Waiting());
    stop.RequestStop();
    EXPECT_THROW(next.Wait(stop), CommandStopped) << "the first Next must have been used up";
    EXPECT_FALSE(next.Waiting());
}

TEST(NextStep, AStopEndsTheWait) {
    NextStep next;
    StopSignal stop;
    stop.RequestStop();
    EXPECT_THROW(next.Wait(stop), CommandStopped);
}

}  // namespace
}  // namespace lcd::testing
