// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BusTransactions.h"
#include "RecordingListener.h"
#include "bus/StopSignal.h"
#include "capture/CaptureError.h"
#include "capture/EdgeFeeder.h"

namespace lcd::testing {
namespace {

constexpr std::uint64_t OneGigahertz = 1'000'000'000;  // sample n at n ns

// D0-D7 on channels 0-7, E on 8, DI on 9, CS1 on 10, CS2 on 11; R/W not captured.
SampleLayout TwelveChannels(std::size_t unitSize = 2, SelectPolarity selects = SelectPolarity::ActiveHigh) {
    return SampleLayout{unitSize, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, CaptureChannel::None}, selects};
}

// count samples of unitSize bytes; from each given sample on, the channels hold the given bits (channel n
// is bit n), until the next.
std::vector<std::uint8_t> Samples(std::size_t unitSize, std::size_t count,
                                  const std::vector<std::pair<std::size_t, std::uint64_t>>& from) {
    std::vector<std::uint8_t> bytes(unitSize * count);
    std::uint64_t bits = 0;
    std::size_t next = 0;
    for (std::size_t s = 0; s < count; ++s) {
        if (next < from.size() && from[next].first == s) {
            bits = from[next++].second;
        }
        for (std::size_t b = 0; b < unitSize && b < 8; ++b) {
            bytes[s * unitSize + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        }
    }
    return bytes;
}

constexpr std::uint8_t E = PinLevels::E;
constexpr std::uint8_t DI = PinLevels::DI;
constexpr std::uint8_t CS1 = PinLevels::CS1;
constexpr std::uint8_t CS2 = PinLevels::CS2;

struct Step {
    PinLevels levels;
    LineGroup set;
    std::int64_t atNs;
    friend bool operator==(const Step&, const Step&) = default;
};
std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << step.levels << " (" << static_cast<int>(step.set) << ") at " << step.atNs;
}

class StepRecorder : public PinListener {
  public:
    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        steps.push_back({levels, set, timestampNs});
    }
    std::vector<Step> steps;
};

class EdgeFeederTest : public ::testing::Test {
  protected:
    EdgeFeeder Feeder(const SampleLayout& layout, std::uint64_t rateHz = OneGigahertz) {
        return EdgeFeeder(layout, SampleClock(rateHz), listener, [this](PinLevels levels, std::int64_t atNs) {
            ++preparations;
            start = {levels, LineGroup::Both, atNs};
            stepsWhenPrepared = listener.steps.size();
        });
    }

    StepRecorder listener;
    StopSignal stop;
    int preparations = 0;
    Step start{};
    std::size_t stepsWhenPrepared = 0;
};

TEST_F(EdgeFeederTest, TakesRWFromItsChannelWhenOneCarriesIt) {
    SampleLayout layout = TwelveChannels();
    layout.channel[static_cast<std::size_t>(BusSignal::RW)] = 12;
    EdgeFeeder feeder = Feeder(layout);
    feeder.Feed(Samples(2, 6,
                        {{0, 0x0400},    // CS1 high, E low
                         {2, 0x1400},    // R/W high: a read
                         {4, 0x15A0}}),  // E rises, the controller drives 0xA0
                stop);
    EXPECT_EQ(listener.steps, (std::vector<Step>{{{0x00, CS1 | PinLevels::RW}, LineGroup::Control, 2},
                                                 {{0xA0, CS1 | PinLevels::RW | E}, LineGroup::Both, 4}}));
}

TEST_F(EdgeFeederTest, HandsOverTheLevelsAsTheyStoodThenAStepForEachChange) {
    EdgeFeeder feeder = Feeder(TwelveChannels());
    feeder.Feed(Samples(2, 10,
                        {{0, 0x0400},    // CS1 high, an instruction, E low, data 0
                         {3, 0x043F},    // data 0x3F
                         {5, 0x053F},    // E rises
                         {7, 0x0400},    // E falls as the data lines clear
                         {8, 0x0A00}}),  // data for the right half
                stop);
    EXPECT_EQ(start, (Step{{0x00, CS1}, LineGroup::Both, 0}));
    EXPECT_EQ(listener.steps, (std::vector<Step>{{{0x3F, CS1}, LineGroup::Data, 3},
                                                 {{0x3F, CS1 | E}, LineGroup::Control, 5},
                                                 {{0x00, CS1}, LineGroup::Both, 7},
                                                 {{0x00, CS2 | DI}, LineGroup::Control, 8}}));
    EXPECT_EQ(preparations, 1);
    EXPECT_EQ(stepsWhenPrepared, 0u);
    EXPECT_EQ(feeder.Samples(), 10u);
    EXPECT_EQ(feeder.Changes(), 4u);
}

TEST_F(EdgeFeederTest, TimesComeFromTheSampleRate) {
    EdgeFeeder feeder = Feeder(TwelveChannels(), 25'000'000);  // 40 ns a sample
    feeder.Feed(Samples(2, 4, {{0, 0x0000}, {3, 0x0100}}), stop);
    EXPECT_EQ(start.atNs, 0);
    EXPECT_EQ(listener.steps, (std::vector<Step>{{{0x00, E}, LineGroup::Control, 120}}));
}

TEST_F(EdgeFeederTest, ActiveLowSelectsAreTakenInverted) {
    EdgeFeeder feeder = Feeder(TwelveChannels(2, SelectPolarity::ActiveLow));
    // CS1 low and CS2 high on the wires: the left half is selected, as CS1 high and CS2 low would be.
    feeder.Feed(Samples(2, 3, {{0, 0x0800}, {2, 0x0900}}), stop);
    EXPECT_EQ(start.levels, (PinLevels{0x00, CS1}));
    EXPECT_EQ(listener.steps, (std::vector<Step>{{{0x00, CS1 | E}, LineGroup::Control, 2}}));
}

TEST_F(EdgeFeederTest, NoChangeWritesNothingAndPreparesNothing) {
    EdgeFeeder feeder = Feeder(TwelveChannels());
    feeder.Feed(Samples(2, 100, {{0, 0x0A55}}), stop);
    feeder.Feed(Samples(2, 100, {{0, 0x0A55}}), stop);
    EXPECT_TRUE(listener.steps.empty());
    EXPECT_EQ(preparations, 0);
    EXPECT_EQ(feeder.Changes(), 0u);
    EXPECT_EQ(feeder.Samples(), 200u);
}

TEST_F(EdgeFeederTest, AChangeBetweenTwoPiecesIsFound) {
    EdgeFeeder feeder = Feeder(TwelveChannels());
    feeder.Feed(Samples(2, 40, {{0, 0x0000}}), stop);
    feeder.Feed(Samples(2, 40, {{0, 0x0100}}), stop);  // E rises at sample 40
    EXPECT_EQ(start.levels, (PinLevels{0x00, 0}));
    EXPECT_EQ(listener.steps, (std::vector<Step>{{{0x00, E}, LineGroup::Control, 40}}));
}

// The samples at which E toggles, picked around the 32-byte blocks and 8-byte words the search compares.
const std::vector<std::size_t> ToggleSamples{1, 2, 15, 16, 17, 31, 32, 33, 64, 100, 250, 251, 299};

struct ScanCase {
    std::size_t unitSize;
    std::size_t piece;  // samples handed over at a time
};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.unitSize << "-byte samples in pieces of " << c.piece;
}

class EdgeSearchTest : public ::testing::TestWithParam<ScanCase> {};

// E on the last channel of the sample, every other signal on channel 0, which stays low; every other
// channel flips at every sample and must be ignored.
TEST_P(EdgeSearchTest, FindsEveryChangeOfAUsedChannelAndNoOtherInAnySampleSize) {
    const std::size_t unit = GetParam().unitSize;
    const auto eChannel = static_cast<unsigned>(8 * unit - 1);
    SampleLayout layout{unit, {}, SelectPolarity::ActiveHigh};
    layout.channel.fill(0);
    layout.channel[static_cast<std::size_t>(BusSignal::RW)] = CaptureChannel::None;
    layout.channel[static_cast<std::size_t>(BusSignal::E)] = eChannel;
    constexpr std::size_t Count = 300;
    std::vector<std::uint8_t> bytes(unit * Count);
    bool e = false;
    std::size_t nextToggle = 0;
    for (std::size_t s = 0; s < Count; ++s) {
        if (nextToggle < ToggleSamples.size() && ToggleSamples[nextToggle] == s) {
            e = !e;
            ++nextToggle;
        }
        for (std::size_t b = 0; b < unit; ++b) {
            std::uint8_t byte = s % 2 ? 0xFE : 0x00;  // the unused channels' noise
            if (b == 0) {
                byte = static_cast<std::uint8_t>(byte & 0xFE);  // channel 0 stays low
            }
            if (b == unit - 1) {
                byte = static_cast<std::uint8_t>((byte & 0x7F) | (e ? 0x80 : 0x00));
            }
            if (unit == 1) {
                byte = static_cast<std::uint8_t>((s % 2 ? 0x7E : 0x00) | (e ? 0x80 : 0x00));
            }
            bytes[s * unit + b] = byte;
        }
    }

    RecordingListener listener;
    StopSignal stop;
    EdgeFeeder feeder(layout, SampleClock(OneGigahertz), listener, [](PinLevels, std::int64_t) {});
    for (std::size_t s = 0; s < Count; s += GetParam().piece) {
        const std::size_t n = std::min(GetParam().piece, Count - s);
        feeder.Feed(std::span(bytes).subspan(s * unit, n * unit), stop);
    }

    std::vector<std::int64_t> expected;
    for (std::size_t s : ToggleSamples) {
        expected.push_back(static_cast<std::int64_t>(s));
    }
    EXPECT_EQ(listener.timestamps, expected);
    EXPECT_EQ(feeder.Changes(), ToggleSamples.size());
    EXPECT_EQ(feeder.Samples(), Count);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, EdgeSearchTest,
                         ::testing::Values(ScanCase{1, 300}, ScanCase{2, 300}, ScanCase{3, 300},
                                           ScanCase{4, 300}, ScanCase{5, 300}, ScanCase{8, 300},
                                           ScanCase{9, 300}, ScanCase{16, 300}, ScanCase{2, 1},
                                           ScanCase{2, 7}, ScanCase{3, 16}, ScanCase{5, 33}));

TEST_F(EdgeFeederTest, AStopAskedForBeforeEndsItBeforeAnyWrite) {
    EdgeFeeder feeder = Feeder(TwelveChannels());
    stop.RequestStop();
    EXPECT_THROW(feeder.Feed(Samples(2, 4, {{0, 0x0000}, {2, 0x0100}}), stop), CommandStopped);
    EXPECT_TRUE(listener.steps.empty());
}

// A listener that asks for a stop once it has seen a given number of steps.
class StoppingListener : public StepRecorder {
  public:
    StoppingListener(StopSignal& stop, std::size_t after) : stop_(stop), after_(after) {}
    void PinsSet(PinLevels levels, LineGroup set, std::int64_t timestampNs) override {
        StepRecorder::PinsSet(levels, set, timestampNs);
        if (steps.size() == after_) {
            stop_.RequestStop();
        }
    }

  private:
    StopSignal& stop_;
    std::size_t after_;
};

TEST_F(EdgeFeederTest, AStopAskedForMidwayEndsALongPieceWithinAFewThousandChanges) {
    StoppingListener stopping(stop, 100);
    EdgeFeeder feeder(TwelveChannels(), SampleClock(OneGigahertz), stopping, [](PinLevels, std::int64_t) {});
    // E toggles at every one of 100000 samples: one step each.
    std::vector<std::uint8_t> bytes(2 * 100'000);
    for (std::size_t s = 0; s < 100'000; ++s) {
        bytes[2 * s + 1] = s % 2 ? 0x01 : 0x00;
    }
    EXPECT_THROW(feeder.Feed(bytes, stop), CommandStopped);
    EXPECT_GE(stopping.steps.size(), 100u);
    EXPECT_LE(stopping.steps.size(), 100u + 4096u);
}

TEST_F(EdgeFeederTest, PartOfASampleIsAnError) {
    EdgeFeeder feeder = Feeder(TwelveChannels());
    const std::vector<std::uint8_t> threeBytes{0, 0, 0};
    EXPECT_THROW(feeder.Feed(threeBytes, stop), CaptureError);
}

TEST_F(EdgeFeederTest, AChannelOutsideTheSampleIsAnError) {
    try {
        Feeder(TwelveChannels(1));
        FAIL() << "accepted";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), "channel 8 (E) lies outside its 1-byte samples");
    }
}

}  // namespace
}  // namespace lcd::testing
