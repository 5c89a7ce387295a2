// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge's firmware, as built, in a simulated ATmega328P: what its pins do for the host's frames, and
// when.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BridgeFrames.h"
#include "SimulatedBoard.h"
#include "port/BridgeChannel.h"

namespace lcd::testing {
namespace {

using namespace std::chrono_literals;
using Pin = SimulatedBoard::Pin;

constexpr std::uint64_t Step = BRIDGE_CYCLES_STEP;    // 1 us
constexpr std::uint64_t Write = BRIDGE_CYCLES_WRITE;  // 73 cycles, 4.56 us

// The controller's minimum times, in nanoseconds, and a count of 62.5 ns cycles in nanoseconds.
constexpr double EHighNs = 450, ELowNs = 450, CycleNs = 1000, DataSetupNs = 200, AddressSetupNs = 140,
                 HoldNs = 10;
double Ns(std::uint64_t cycles) {
    return static_cast<double>(cycles) * 1000.0 / SimulatedBoard::CyclesPerMicrosecond;
}

bool IsData(Pin pin) {
    return pin <= Pin::DB7;
}
bool IsAddress(Pin pin) {
    return pin == Pin::DI || pin == Pin::CS1 || pin == Pin::CS2 || pin == Pin::RW;
}

class BridgeBoard : public ::testing::Test {
  protected:
    void SetUp() override {
        greeting = channel.Connect();
        board.ClearChanges();
    }

    // The steps, as the display bus would make them, through the host's encoder; returns once the board
    // has carried them out.
    void Carry(const std::vector<bridge::Step>& steps) {
        for (const bridge::Step step : steps) {
            encoder.AddStep(step);
        }
        Finish();
    }
    void Finish() {
        encoder.Flush();
        channel.Send(encoder.TakeFrames());
        channel.Finish(1000ms);
    }
    void SetDelay(std::uint32_t microseconds) {
        encoder.SetDelay(microseconds);
        Finish();
        board.ClearChanges();
    }
    // Instructions and data bytes as the display bus sends them, from the levels the encoder holds.
    void Instruction(std::uint8_t selects, std::uint8_t value) {
        for (const bridge::Step step : InstructionSteps(encoder.Held().data, selects, value)) {
            encoder.AddStep(step);
        }
    }
    void Data(std::uint8_t selects, std::uint8_t byte) {
        for (const bridge::Step step : DataSteps(encoder.Held().data, selects, byte)) {
            encoder.AddStep(step);
        }
    }

    std::vector<bridge::Step> LevelsSeen() const {
        std::vector<bridge::Step> levels;
        for (const SimulatedBoard::Levels& group : board.LevelsAfterChanges()) {
            levels.push_back(group.levels);
        }
        return levels;
    }

    std::vector<std::uint64_t> Edges(Pin pin, bool rising) const {
        std::vector<std::uint64_t> cycles;
        for (const SimulatedBoard::PinChange& change : board.Changes()) {
            if (change.pin == pin && change.level == rising) {
                cycles.push_back(change.cycle);
            }
        }
        return cycles;
    }

    SimulatedBoard board{LCD_BRIDGE_FIRMWARE};
    bridge::BridgeChannel channel{board};
    bridge::Greeting greeting;
    bridge::Encoder encoder{bridge::PowerUpLevels};
};

TEST_F(BridgeBoard, GreetsWithItsVersionItsRoomAndThePowerUpLevels) {
    EXPECT_EQ(greeting.version, BRIDGE_PROTOCOL_VERSION);
    EXPECT_EQ(greeting.credits, 1023);
    EXPECT_EQ(greeting.held, (bridge::Step{0x00, LineCS1}));
    EXPECT_EQ(board.LevelsNow(), (bridge::Step{0x00, LineCS1}));
}

TEST_F(BridgeBoard, GivesTheLevelsOfTheParallelPortsStepsForAnInstructionAndDataBytes) {
    Instruction(LineCS1, 0x3F);
    Data(LineCS2, 0x81);
    Data(LineCS2, 0x00);
    Data(LineCS2, 0x7E);
    Finish();
    // Each step that changes a pin, in order; a step that repeats the levels (a write's first, whose
    // lines are set already) changes none.
    const std::uint8_t left = LineCS1, right = LineCS2 | LineDI;
    EXPECT_EQ(LevelsSeen(), (std::vector<bridge::Step>{{0x3F, left},
                                                       {0x3F, left | LineE},
                                                       {0x3F, left},
                                                       {0x00, left},
                                                       {0x00, right},
                                                       {0x81, right},
                                                       {0x81, right | LineE},
                                                       {0x81, right},
                                                       {0x00, right},
                                                       {0x00, right | LineE},
                                                       {0x00, right},
                                                       {0x7E, right},
                                                       {0x7E, right | LineE},
                                                       {0x7E, right}}));
}

// A page's worth of writes at a Delay: the addressing, then data bytes to both halves.
class BridgeBoardTiming : public BridgeBoard, public ::testing::WithParamInterface<std::uint32_t> {
  protected:
    std::uint64_t Delay() const { return GetParam() * SimulatedBoard::CyclesPerMicrosecond; }
    void SendAPage() {
        SetDelay(GetParam());
        Instruction(LineCS1, 0xB9);
        Instruction(LineCS2, 0xB9);
        Instruction(LineCS1, 0x40);
        Instruction(LineCS2, 0x40);
        for (int column = 0; column < 128; ++column) {
            Data(column < 64 ? LineCS1 : LineCS2, static_cast<std::uint8_t>(column * 37));
        }
        Finish();
    }
};

TEST_P(BridgeBoardTiming, KeepsEveryMinimumTimeOfTheController) {
    SendAPage();
    const std::vector<SimulatedBoard::PinChange>& changes = board.Changes();
    std::uint64_t lastFall = 0, lastRise = 0, lastData = 0, lastAddress = 0;
    bool eHigh = false;
    int pulses = 0;
    for (const SimulatedBoard::PinChange& change : changes) {
        if (change.pin == Pin::E && change.level) {
            if (pulses > 0) {
                EXPECT_GE(Ns(change.cycle - lastFall), ELowNs) << "E low before the rise at " << change.cycle;
                EXPECT_GE(Ns(change.cycle - lastRise), CycleNs) << "cycle ending at " << change.cycle;
            }
            EXPECT_GE(Ns(change.cycle - lastData), DataSetupNs)
                << "data setup for the rise at " << change.cycle;
            EXPECT_GE(Ns(change.cycle - lastAddress), AddressSetupNs)
                << "address setup for the rise at " << change.cycle;
            lastRise = change.cycle;
            eHigh = true;
            ++pulses;
        } else if (change.pin == Pin::E) {
            EXPECT_GE(Ns(change.cycle - lastRise), EHighNs) << "E high until " << change.cycle;
            lastFall = change.cycle;
            eHigh = false;
        } else {
            EXPECT_FALSE(eHigh) << "a line changed while E was high, at " << change.cycle;
            EXPECT_GE(Ns(change.cycle - lastFall), HoldNs) << "hold after the fall at " << lastFall;
            (IsData(change.pin) ? lastData : lastAddress) = change.cycle;
            EXPECT_TRUE(IsData(change.pin) || IsAddress(change.pin));
        }
    }
    EXPECT_EQ(pulses, 4 + 128);
    EXPECT_EQ(board.Overruns(), 0u);
}

TEST_P(BridgeBoardTiming, KeepsTheDocumentedTimeOfEveryStepWithinAFrame) {
    SendAPage();
    const std::vector<std::uint64_t> rises = Edges(Pin::E, true);
    const std::vector<std::uint64_t> falls = Edges(Pin::E, false);
    ASSERT_EQ(rises.size(), 4u + 128u);
    ASSERT_EQ(falls.size(), rises.size());
    for (std::size_t i = 0; i < rises.size(); ++i) {
        EXPECT_EQ(falls[i] - rises[i], Step + Delay()) << "E high, write " << i;
    }
    // Within a frame (the instructions; then each half's 64 bytes) a write starts after the Delay and 73
    // cycles from the last step of the one before, and each of its steps comes after the Delay and 16. E
    // rises on a write's third step; it falls on the fourth, the last but one of an instruction's.
    const std::uint64_t afterData = Write + Delay() + 2 * (Step + Delay());
    const std::uint64_t afterInstruction = (Step + Delay()) + afterData;
    for (std::size_t i = 1; i < rises.size(); ++i) {
        const bool sameFrame = i < 4 || (i > 4 && i != 4 + 64);
        const std::uint64_t low = rises[i] - falls[i - 1];
        const std::uint64_t expected = i <= 4 ? afterInstruction : afterData;
        if (sameFrame) {
            EXPECT_EQ(low, expected) << "E low before write " << i;
        } else {
            EXPECT_GE(low, expected) << "E low before write " << i << ", the first of its frame";
        }
    }
    // D0-D3 change on the data write's second step, D4-D7 one cycle later; E rises a step after.
    for (const SimulatedBoard::PinChange& change : board.Changes()) {
        if (IsData(change.pin)) {
            const auto rise = std::upper_bound(rises.begin(), rises.end(), change.cycle);
            ASSERT_NE(rise, rises.end());
            const std::uint64_t setup = change.pin <= Pin::DB3 ? Step + Delay() : Step + Delay() - 1;
            if (*rise - change.cycle <= Step + Delay()) {
                EXPECT_EQ(*rise - change.cycle, setup) << "setup of a data pin changed at " << change.cycle;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, BridgeBoardTiming, ::testing::Values(0u, 1u, 3u, 40u),
                         [](const auto& row) { return std::to_string(row.param) + "us"; });

// The transactions the module latched: on each fall of E with R/W low, the selects, D/I and D0-D7.
std::vector<bridge::Step> Latched(const SimulatedBoard& board) {
    std::vector<bridge::Step> latched;
    bridge::Step before;
    for (const SimulatedBoard::Levels& group : board.LevelsAfterChanges()) {
        if ((before.lines & LineE) != 0 && (group.levels.lines & LineE) == 0 &&
            (before.lines & LineRW) == 0) {
            latched.push_back(before);
        }
        before = group.levels;
    }
    return latched;
}

TEST_F(BridgeBoard, TakesAFullScreenInOneBurstWithoutLosingAByte) {
    std::vector<bridge::Step> expected;
    for (std::uint8_t page = 0; page < 8; ++page) {
        for (const std::uint8_t value : {std::uint8_t(0xB8 | page), std::uint8_t{0x40}}) {
            Instruction(LineCS1, value);
            Instruction(LineCS2, value);
            expected.push_back({value, LineCS1 | LineE});
            expected.push_back({value, LineCS2 | LineE});
        }
        for (int column = 0; column < 128; ++column) {
            const auto byte = static_cast<std::uint8_t>(page * 41 + column * 7);
            const std::uint8_t selects = column < 64 ? LineCS1 : LineCS2;
            Data(selects, byte);
            expected.push_back({byte, static_cast<std::uint8_t>(selects | LineDI | LineE)});
        }
        // Each page's frames go as soon as the page is made, as a command sends them.
        channel.Send(encoder.TakeFrames());
    }
    Finish();
    EXPECT_EQ(Latched(board), expected);
    EXPECT_GT(board.BytesSent(), std::uint64_t{BRIDGE_CREDITS}) << "the burst never had to wait for room";
    EXPECT_EQ(board.Overruns(), 0u);
}

TEST_F(BridgeBoard, KeepsItsDelayWithoutLosingBytesThatComeMeanwhile) {
    SetDelay(100);
    const std::vector<std::uint8_t> bytes(300, 0x5A);
    for (const std::uint8_t byte : bytes) {
        Data(LineCS1, byte);
    }
    Finish();
    EXPECT_EQ(Latched(board).size(), bytes.size());
    EXPECT_EQ(board.Overruns(), 0u);
    const std::vector<std::uint64_t> rises = Edges(Pin::E, true);
    const std::vector<std::uint64_t> falls = Edges(Pin::E, false);
    EXPECT_EQ(falls.front() - rises.front(), Step + 100 * SimulatedBoard::CyclesPerMicrosecond);
}

TEST_F(BridgeBoard, AnswersADamagedFrameWithAnErrorAndWritesNothingTillGreetedAgain) {
    bridge::Frame damaged = bridge::EncodeData(LineCS1, std::vector<std::uint8_t>{0x55, 0x66});
    damaged[3] ^= 0x04;  // a bit of the first data byte, as a bad line would flip it
    board.Write(damaged, 0ms);
    try {
        channel.Finish(100ms);
        FAIL() << "the damaged frame went unnoticed";
    } catch (const bridge::BridgeError& error) {
        EXPECT_EQ(error.kind(), bridge::BridgeError::Kind::BoardReported);
        EXPECT_EQ(std::string(error.what()),
                  "the board received a damaged frame (a wrong baud rate or a bad cable)");
    }
    // Whole frames after it are not carried out either, until a HELLO.
    board.Write(bridge::EncodeData(LineCS1, std::vector<std::uint8_t>{0x77}), 0ms);
    board.RunFor(20000);
    EXPECT_TRUE(board.Changes().empty());

    bridge::BridgeChannel again(board, bridge::BridgeWaits{10ms, 10ms, 100ms});
    EXPECT_EQ(again.Connect().held, (bridge::Step{0x00, LineCS1}));
    again.Send(bridge::EncodeData(LineCS1, std::vector<std::uint8_t>{0x77}));
    again.Finish(100ms);
    EXPECT_EQ(Latched(board), (std::vector<bridge::Step>{{0x77, LineCS1 | LineDI | LineE}}));
}

struct RefusedCase {
    const char* name;
    std::vector<std::uint8_t> payload;  // kind first
    std::string message;
};

class BridgeBoardRefusal : public BridgeBoard, public ::testing::WithParamInterface<RefusedCase> {};

// A frame whose CRC holds but which the board does not take: it says so, and nothing reaches the pins.
TEST_P(BridgeBoardRefusal, RefusesTheFrameWhole) {
    std::vector<std::uint8_t> plain = GetParam().payload;
    const std::uint16_t crc = bridge::Crc(plain);
    plain.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    plain.push_back(static_cast<std::uint8_t>(crc >> 8));
    // COBS by hand: none of these frames holds a zero before its CRC.
    ASSERT_EQ(std::count(plain.begin(), plain.end(), 0), 0);
    std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(plain.size() + 1)};
    frame.insert(frame.end(), plain.begin(), plain.end());
    frame.push_back(0x00);
    board.Write(frame, 0ms);
    try {
        channel.Finish(100ms);
        FAIL() << "the frame was taken";
    } catch (const bridge::BridgeError& error) {
        EXPECT_EQ(error.kind(), bridge::BridgeError::Kind::BoardReported);
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
    EXPECT_TRUE(board.Changes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BridgeBoardRefusal,
    ::testing::Values(
        RefusedCase{"UnknownKind",
                    {0x3C, 0x01},
                    "the board refused a frame of kind 60 (its firmware may be of another version)"},
        // Its second step raises E and D/I together; its first would have been fine.
        RefusedCase{"EWithAnotherLine",
                    {BRIDGE_STEPS, 0x11, LineCS1, 0x11, LineCS1 | LineE | LineDI},
                    "the board refused step 1 of a frame: it changes E together with another line"},
        RefusedCase{"SelectsWithR/W",
                    {BRIDGE_DATA, LineCS1 | LineRW, 0x11},
                    "the board refused a frame of kind 5 (its firmware may be of another version)"},
        RefusedCase{"DelayTooLong",
                    {BRIDGE_DELAY, 0xFF, 0xFF, 0x02, 0x01},
                    "the board refused a frame of kind 2 (its firmware may be of another version)"},
        RefusedCase{"ReadOfTooMany",
                    {BRIDGE_READ, LineCS1, 0x41},
                    "the board refused a frame of kind 6 (its firmware may be of another version)"}),
    [](const auto& row) {
        std::string name = row.param.name;
        name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
        return name;
    });

TEST_F(BridgeBoard, ReadsWhatTheModuleDrivesWhileEIsHighAndThenDrivesAgain) {
    std::vector<std::uint8_t> linesSeen;
    board.SetModule([&linesSeen](std::uint8_t lines) {
        linesSeen.push_back(lines);
        return static_cast<std::uint8_t>((lines & LineDI) != 0 ? 0x3C : 0xA7);
    });
    Data(LineCS2, 0x0F);
    encoder.AddRead(LineCS2 | LineDI, 2);
    encoder.AddRead(LineCS1, 1);
    Data(LineCS1, 0xF0);
    encoder.Flush();
    channel.Send(encoder.TakeFrames());
    EXPECT_EQ(channel.AwaitRead(), (std::vector<std::uint8_t>{0x3C, 0x3C}));
    EXPECT_EQ(channel.AwaitRead(), (std::vector<std::uint8_t>{0xA7}));
    channel.Finish(100ms);
    EXPECT_EQ(linesSeen,
              (std::vector<std::uint8_t>{LineCS2 | LineDI | LineRW | LineE, LineCS2 | LineDI | LineRW | LineE,
                                         LineCS1 | LineRW | LineE}));
    // The data write after the reads drives D0-D7 again, with its own byte.
    EXPECT_EQ(Latched(board), (std::vector<bridge::Step>{{0x0F, LineCS2 | LineDI | LineE},
                                                         {0xF0, LineCS1 | LineDI | LineE}}));
}

TEST(BridgeBoardSlowFirmware, TalksAtItsOwnRate) {
    SimulatedBoard board(LCD_BRIDGE_FIRMWARE_SLOW, BRIDGE_SLOW_BAUD);
    bridge::BridgeChannel channel(board);
    EXPECT_EQ(channel.Connect().version, BRIDGE_PROTOCOL_VERSION);
    channel.Send(bridge::EncodeData(LineCS2, std::vector<std::uint8_t>(64, 0x42)));
    channel.Finish(100ms);
    EXPECT_EQ(board.CyclesPerByte(), 320u);
    EXPECT_EQ(board.Overruns(), 0u);
    EXPECT_EQ(Latched(board).size(), 64u);
}

}  // namespace
}  // namespace lcd::testing
