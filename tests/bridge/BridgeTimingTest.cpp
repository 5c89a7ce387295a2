// SPDX-License-Identifier: GPL-3.0-or-later
// The pins' times through the tool's transport: a full screen at Delay 0 and 1 keeps every minimum time of
// the controller, and the bus trace the tool keeps says when each step came, as the simulated pins show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "BridgeSession.h"

namespace lcd::testing {
namespace {

using Pin = SimulatedBoard::Pin;

// The controller's minimum times, in nanoseconds.
constexpr std::int64_t EHighNs = 450, ELowNs = 450, CycleNs = 1000, DataSetupNs = 200, AddressSetupNs = 140,
                       HoldNs = 10;
// A step writes its pins within five cycles of its time (the first), so a pin may change up to four after it.
constexpr std::int64_t StepSpreadNs = 5 * 1000 / SimulatedBoard::CyclesPerMicrosecond;

std::int64_t Ns(std::uint64_t cycle) {
    return static_cast<std::int64_t>(cycle * 1000 / SimulatedBoard::CyclesPerMicrosecond);
}

// The shortest of each time the pins kept, in nanoseconds.
struct Shortest {
    std::int64_t eHigh = std::numeric_limits<std::int64_t>::max();
    std::int64_t eLow = eHigh, cycle = eHigh, dataSetup = eHigh, addressSetup = eHigh, hold = eHigh;
};

Shortest ShortestTimes(const std::vector<SimulatedBoard::PinChange>& changes, int& pulses) {
    Shortest shortest;
    std::int64_t lastFall = -1, lastRise = -1, lastData = -1, lastAddress = -1;
    for (const SimulatedBoard::PinChange& change : changes) {
        const std::int64_t now = Ns(change.cycle);
        if (change.pin == Pin::E && change.level) {
            if (lastFall >= 0) {
                shortest.eLow = std::min(shortest.eLow, now - lastFall);
                shortest.cycle = std::min(shortest.cycle, now - lastRise);
            }
            shortest.dataSetup = std::min(shortest.dataSetup, now - lastData);
            shortest.addressSetup = std::min(shortest.addressSetup, now - lastAddress);
            lastRise = now;
            ++pulses;
        } else if (change.pin == Pin::E) {
            shortest.eHigh = std::min(shortest.eHigh, now - lastRise);
            lastFall = now;
        } else {
            if (lastFall >= 0) {
                shortest.hold = std::min(shortest.hold, now - lastFall);
            }
            (change.pin <= Pin::DB7 ? lastData : lastAddress) = now;
        }
    }
    return shortest;
}

class PinTimes : public BridgeSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(PinTimes, KeepEveryMinimumTimeOfTheControllerForAFullScreen) {
    Open();
    pins = nullptr;  // the pins' changes alone, from here on
    board.ClearChanges();
    RunBoth(DrawPictureCommand{}, GetParam());
    int pulses = 0;
    const Shortest shortest = ShortestTimes(board.Changes(), pulses);
    EXPECT_EQ(pulses, 8 * (4 + 128));
    EXPECT_GE(shortest.eHigh, EHighNs);
    EXPECT_GE(shortest.eLow, ELowNs);
    EXPECT_GE(shortest.cycle, CycleNs);
    EXPECT_GE(shortest.dataSetup, DataSetupNs);
    EXPECT_GE(shortest.addressSetup, AddressSetupNs);
    EXPECT_GE(shortest.hold, HoldNs);
    RecordProperty("ShortestEHighNs", std::to_string(shortest.eHigh));
    RecordProperty("ShortestELowNs", std::to_string(shortest.eLow));
    RecordProperty("ShortestCycleNs", std::to_string(shortest.cycle));
    RecordProperty("ShortestDataSetupNs", std::to_string(shortest.dataSetup));
    RecordProperty("ShortestAddressSetupNs", std::to_string(shortest.addressSetup));
    RecordProperty("ShortestHoldNs", std::to_string(shortest.hold));
}

// Each step that changed a pin, in the trace and on the pins, and the time from the one before: the same
// levels in the same order; every gap on the pins at least the trace's (within the spread of a step's pin
// writes), and longer only where a frame began (the board may wait for a frame's bytes).
TEST_P(PinTimes, AgreeWithTheTraceTheToolKeeps) {
    Open();
    const std::uint64_t framesBefore = kernel.Link().FrameEnds();
    RunBoth(DrawPictureCommand{}, GetParam());
    const std::uint64_t frames = kernel.Link().FrameEnds() - framesBefore;

    std::vector<RecordedStep> trace;
    PinLevels levels = session.Recorder().StartLevels();
    for (const RecordedStep& step : session.Recorder().Steps()) {
        if (step.levels != levels) {
            trace.push_back(step);
            levels = step.levels;
        }
    }
    std::vector<SimulatedBoard::Levels> seen = board.LevelsAfterChanges();
    ASSERT_GE(seen.size(), trace.size());
    seen.erase(seen.begin(), seen.end() - static_cast<std::ptrdiff_t>(trace.size()));
    std::uint64_t late = 0;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        ASSERT_EQ((PinLevels{seen[i].levels.data, seen[i].levels.lines}), trace[i].levels) << "step " << i;
        if (i == 0) {
            continue;
        }
        const std::int64_t onThePins = Ns(seen[i].cycle) - Ns(seen[i - 1].cycle);
        const std::int64_t inTheTrace = trace[i].timestampNs - trace[i - 1].timestampNs;
        EXPECT_GE(onThePins, inTheTrace - StepSpreadNs) << "step " << i << " came early";
        late += onThePins > inTheTrace + StepSpreadNs;
    }
    EXPECT_LE(late, frames) << "steps came later than the trace says other than where a frame began";
    EXPECT_GT(trace.size(), 8u * (4 * 4 + 128 * 3)) << "each instruction and data byte changed its pins";
}

INSTANTIATE_TEST_SUITE_P(Delays, PinTimes, ::testing::Values("0", "1"),
                         [](const auto& row) { return std::string("Delay") + row.param; });

}  // namespace
}  // namespace lcd::testing
