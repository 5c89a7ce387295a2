// SPDX-License-Identifier: GPL-3.0-or-later
// The bus's reads (R/W high, the module's byte on D0-D7 while E is high) and a transport that keeps the
// Delay itself: the bus then never waits and stamps each step with the transport's times.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "bus/PinReader.h"
#include "bus/StepPacer.h"
#include "bus/StrToInt.h"

namespace lcd::testing {
namespace {

constexpr std::uint8_t E = PinLevels::E;
constexpr std::uint8_t DI = PinLevels::DI;
constexpr std::uint8_t CS1 = PinLevels::CS1;
constexpr std::uint8_t CS2 = PinLevels::CS2;
constexpr std::uint8_t RW = PinLevels::RW;

// Hands out the bytes it is given, in order, and keeps what it was asked.
class ScriptedReader : public PinReader {
  public:
    std::string CannotRead() const override { return refusal; }
    std::vector<std::uint8_t> ReadPins(PinLevels levels, std::uint32_t count) override {
        asked.push_back({levels, count});
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t i = 0; i < count; ++i) {
            bytes.push_back(answers.front());
            answers.pop_front();
        }
        return bytes;
    }

    struct Asked {
        PinLevels levels;
        std::uint32_t count;
        bool operator==(const Asked&) const = default;
    };
    std::deque<std::uint8_t> answers;
    std::vector<Asked> asked;
    std::string refusal;
};

// Gives every step a time of its own: 1000 ns for a first step, 100 for the rest, 10 for a read's E fall,
// plus the Delay; keeps the Delays and roles it was handed.
class ScriptedPacer : public StepPacer {
  public:
    bool PacesSteps() const override { return paces; }
    std::int64_t StepAfterNs(std::int32_t delayMicroseconds, StepRole role) override {
        delays.push_back(delayMicroseconds);
        roles.push_back(role);
        if (afterStep) {
            afterStep(delays.size());
        }
        const std::int64_t cost = role == StepRole::Opens ? 1000 : role == StepRole::Continues ? 100 : 10;
        return cost + delayMicroseconds * 1000;
    }
    void Drain() override { ++drains; }

    bool paces = true;
    std::function<void(std::size_t steps)> afterStep;
    std::vector<std::int32_t> delays;
    std::vector<StepRole> roles;
    int drains = 0;
};

class BusReads : public BusFixture {
  protected:
    BusReads() { bus.ReadWith(&reader); }
    ScriptedReader reader;
};

TEST_F(BusReads, AStatusReadIsThreeStepsWithTheModulesByteWhileEIsHigh) {
    reader.answers = {0xA0};
    EXPECT_EQ(bus.ReadLCDStatus(DisplayHalf::Right), 0xA0);
    EXPECT_EQ(reader.asked, (std::vector<ScriptedReader::Asked>{{{0x00, CS2 | RW}, 1}}));
    EXPECT_EQ(recorder.steps,
              (std::vector<PinLevels>{{0x00, CS2 | RW}, {0xA0, CS2 | RW | E}, {0xA0, CS2 | RW}}));
}

TEST_F(BusReads, DataReadsComeInOneBatchAndTheNextWriteDrivesTheBussOwnByteAgain) {
    const std::uint8_t written = 0x5A;
    bus.CurrentColumn = 0;
    bus.WriteLCDData(&written, 1);
    recorder.steps.clear();
    reader.answers = {0x11, 0x22};
    std::uint8_t read[2] = {};
    bus.ReadLCDData(DisplayHalf::Left, read, 2);
    EXPECT_EQ(read[0], 0x11);
    EXPECT_EQ(read[1], 0x22);
    EXPECT_EQ(reader.asked, (std::vector<ScriptedReader::Asked>{{{0x5A, CS1 | DI | RW}, 2}}));
    bus.WriteLCDCommand(0xB8, DisplayHalf::Left);
    EXPECT_EQ(recorder.steps, (std::vector<PinLevels>{
                                  {0x5A, CS1 | DI | RW},  // the bus lets go: the pins keep their levels
                                  {0x11, CS1 | DI | RW | E},
                                  {0x11, CS1 | DI | RW},
                                  {0x11, CS1 | DI | RW},
                                  {0x22, CS1 | DI | RW | E},
                                  {0x22, CS1 | DI | RW},
                                  {0x5A, CS1},  // R/W low: the bus drives its own byte again
                                  {0xB8, CS1},
                                  {0xB8, CS1 | E},
                                  {0xB8, CS1},
                                  {0x00, CS1},
                              }));
    // The parallel port would write both its registers for that first step of the write.
    const std::vector<PortWrite> instruction(recorder.writes.end() - 6, recorder.writes.end());
    EXPECT_EQ(instruction, (std::vector<PortWrite>{Data(0x5A), Control(0x09), Data(0xB8), Control(0x08),
                                                   Control(0x09), Data(0x00)}));
}

TEST_F(BusReads, APortThatCannotReadRefusesBeforeAnyStep) {
    reader.refusal = "reading the module back needs the Arduino bridge";
    EXPECT_EQ(bus.CannotRead(), "reading the module back needs the Arduino bridge");
    try {
        bus.ReadLCDStatus(DisplayHalf::Left);
        FAIL() << "the read went ahead";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "reading the module back needs the Arduino bridge");
    }
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_TRUE(reader.asked.empty());
}

TEST(BusReadsWithoutReader, SaysNothingCanRead) {
    RecordedBus recorded;
    EXPECT_EQ(recorded.bus.CannotRead(), "nothing here can read the module's pins");
    EXPECT_THROW(recorded.bus.ReadLCDStatus(DisplayHalf::Left), std::runtime_error);
}

class PacedBusTest : public BusFixture {
  protected:
    PacedBusTest() {
        bus.PaceWith(&pacer);
        bus.ReadWith(&reader);
    }
    ScriptedPacer pacer;
    ScriptedReader reader;
};

TEST_F(PacedBusTest, NeitherWaitsNorReadsTheClockAndStampsTheTransportsTimes) {
    delay.SetText(" 2 ");
    bus.WriteLCDCommand(0x3F, DisplayHalf::Left);
    reader.answers = {0x00};
    bus.ReadLCDStatus(DisplayHalf::Left);
    EXPECT_EQ(counter.Reads(), 0);
    EXPECT_EQ(pacer.delays, std::vector<std::int32_t>(8, 2));
    EXPECT_EQ(pacer.roles, (std::vector<StepRole>{StepRole::Opens, StepRole::Continues, StepRole::Continues,
                                                  StepRole::Continues, StepRole::Continues, StepRole::Opens,
                                                  StepRole::Continues, StepRole::EndsRead}));
    // 3000 ns for a first step at a Delay of 2 us, 2100 for the others, 2010 for the read's E fall.
    EXPECT_EQ(recorder.timestamps,
              (std::vector<std::int64_t>{3000, 5100, 7200, 9300, 11400, 14400, 16500, 18510}));
}

TEST_F(PacedBusTest, ConvertsTheDelayTextBeforeEveryStepSoABadTextFailsAtTheFirst) {
    delay.SetText("1,5");
    EXPECT_THROW(bus.WriteLCDCommand(0x3F, DisplayHalf::Left), ConversionError);
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_TRUE(pacer.delays.empty());
}

TEST_F(PacedBusTest, FinishesAStoppedTransactionAtOneMicrosecond) {
    delay.SetText("100");
    const std::uint8_t bytes[2] = {0x01, 0x02};
    bus.CurrentColumn = 0;
    pacer.afterStep = [&](std::size_t steps) {
        if (steps == 2) {
            stop.RequestStop();
        }
    };
    EXPECT_THROW(bus.WriteLCDData(bytes, 2), CommandStopped);
    EXPECT_EQ(pacer.delays, (std::vector<std::int32_t>{100, 100, 1, 1}));
    EXPECT_EQ(recorder.steps.size(), 4u) << "the byte under way went out whole, the next not at all";
}

TEST_F(PacedBusTest, FinishDrainsThePacerOnlyWhileItPaces) {
    bus.Finish();
    EXPECT_EQ(pacer.drains, 1);
    pacer.paces = false;
    bus.Finish();
    EXPECT_EQ(pacer.drains, 1);
}

TEST_F(PacedBusTest, APacerThatDoesNotPaceLeavesTheWaitingToTheBus) {
    pacer.paces = false;
    bus.WriteLCDCommand(0x3F, DisplayHalf::Left);
    EXPECT_TRUE(pacer.delays.empty());
    EXPECT_EQ(recorder.timestamps.size(), 5u);
    EXPECT_GT(counter.Reads(), 0);
}

}  // namespace
}  // namespace lcd::testing
