// SPDX-License-Identifier: GPL-3.0-or-later
// Frames sent as the difference from what the module holds: the bus carries exactly the hand-worked
// transactions, and the module shows exactly every frame, whatever the sequence.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "BusFixture.h"
#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/StopSignal.h"
#include "commands/FrameSender.h"
#include "module/ModuleModel.h"

namespace lcd::testing {
namespace {

// Every page of a whole frame: page and column instructions to both halves (4 x 5) and 128 bytes (x 4).
constexpr std::size_t WholeFrameWrites = 8 * (4 * 5 + 128 * 4);

std::size_t At(int page, int column) {
    return static_cast<std::size_t>(page * 128 + column);
}

class FrameSenderTest : public BusFixture {
  protected:
    FrameSenderTest() {
        pins.Attach(module);
        LCDDisplayOn(bus);
        SetLCDStartLine(bus, 0);
        recorder.writes.clear();
    }

    std::size_t WritesOfSending(FrameSender& sender, const PageBuffer& frame) {
        recorder.writes.clear();
        sender.Send(bus, frame);
        return recorder.writes.size();
    }

    PageBuffer Shown() const { return module.Snapshot().VisiblePages(); }

    ModuleModel module;
};

TEST_F(FrameSenderTest, TheFirstFrameGoesOutWholeAndEachNextAsItsChangedRuns) {
    FrameSender sender;
    PageBuffer blank{};
    EXPECT_EQ(WritesOfSending(sender, blank), WholeFrameWrites);
    // After a whole frame both controllers stand on page 7 with Y wrapped to 0.

    PageBuffer second = blank;
    for (const int column : {10, 11, 12, 14, 17}) {  // 13 stays: one unchanged byte inside a run
        second[At(0, column)] = 0xFF;
    }
    for (int column = 60; column <= 67; ++column) {  // across the middle: a run for each controller
        second[At(0, column)] = 0x0F;
    }
    second[At(3, 127)] = 0x80;
    std::vector<PortWrite> expected;
    // Left, page 0: Set page, Set Y 10, columns 10-14 (13 sent as it is: 4 writes < a Set Y's 5); a gap of
    // two (8 writes > 5) is a Set Y 17 and column 17; a gap of 42 a Set Y 60 and columns 60-63:
    // 5 + 5 + 20 + 5 + 4 + 5 + 16 = 60 writes.
    Append(expected, InstructionWrites(0xB8, Left));
    Append(expected, InstructionWrites(0x40 | 10, Left));
    for (const std::uint8_t byte : {0xFF, 0xFF, 0xFF, 0x00, 0xFF}) {
        Append(expected, DataWrites(byte, Left));
    }
    Append(expected, InstructionWrites(0x40 | 17, Left));
    Append(expected, DataWrites(0xFF, Left));
    Append(expected, InstructionWrites(0x40 | 60, Left));
    for (int i = 0; i < 4; ++i) {
        Append(expected, DataWrites(0x0F, Left));
    }
    // Right, page 0: Set page; Y stands at 0 already: 5 + 16 = 21 writes.
    Append(expected, InstructionWrites(0xB8, Right));
    for (int i = 0; i < 4; ++i) {
        Append(expected, DataWrites(0x0F, Right));
    }
    // Right, page 3: Set page, Set Y 63, one byte: 14 writes.
    Append(expected, InstructionWrites(0xB8 | 3, Right));
    Append(expected, InstructionWrites(0x40 | 63, Right));
    Append(expected, DataWrites(0x80, Right));
    ASSERT_EQ(expected.size(), 60u + 21u + 14u);
    EXPECT_EQ(WritesOfSending(sender, second), expected.size());
    EXPECT_EQ(recorder.writes, expected);
    EXPECT_EQ(Shown(), second);

    PageBuffer third = second;
    third[At(0, 1)] = 0x02;   // left Y wrapped to 0: column 0 is sent again rather than a Set Y
    third[At(0, 30)] = 0x03;  // a new run: Set Y 30
    third[At(3, 64)] = 0x01;  // right stands on page 3 with Y wrapped to 0: the byte alone
    expected.clear();
    Append(expected, DataWrites(0x00, Left));
    Append(expected, DataWrites(0x02, Left));
    Append(expected, InstructionWrites(0x40 | 30, Left));
    Append(expected, DataWrites(0x03, Left));
    Append(expected, DataWrites(0x01, Right));
    ASSERT_EQ(expected.size(), 8u + 9u + 4u);
    EXPECT_EQ(WritesOfSending(sender, third), expected.size());
    EXPECT_EQ(recorder.writes, expected);
    EXPECT_EQ(Shown(), third);

    EXPECT_EQ(WritesOfSending(sender, third), 0u) << "an unchanged frame sends nothing";
}

TEST_F(FrameSenderTest, WholeFramesAndForgettingSendEveryByte) {
    PageBuffer frame{};
    frame[At(5, 70)] = 0x55;
    FrameSender whole(true);
    EXPECT_EQ(WritesOfSending(whole, frame), WholeFrameWrites);
    EXPECT_EQ(WritesOfSending(whole, frame), WholeFrameWrites);

    FrameSender sender;
    EXPECT_EQ(WritesOfSending(sender, frame), WholeFrameWrites);
    sender.Forget();
    frame[At(5, 71)] = 0xAA;
    EXPECT_EQ(WritesOfSending(sender, frame), WholeFrameWrites);
    EXPECT_EQ(Shown(), frame);
}

// Asks for a stop once a given number of port writes has gone by, as the Stop button would at any moment.
class StopAfterWrites : public PinListener {
  public:
    StopAfterWrites(StopSignal& stop, std::size_t writes) : stop_(stop), left_(writes) {}
    void PinsSet(PinLevels, LineGroup, std::int64_t) override {
        if (left_ > 0 && --left_ == 0) {
            stop_.RequestStop();
        }
    }

  private:
    StopSignal& stop_;
    std::size_t left_;
};

TEST_F(FrameSenderTest, AStoppedFrameLeavesWholeBytesAndTheNextGoesOutWhole) {
    PageBuffer before{};
    PageBuffer after{};
    for (std::size_t i = 0; i < after.size(); ++i) {
        after[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0xC3 : 0);
    }
    FrameSender sender;
    sender.Send(bus, before);
    // A stop a thousand writes into the difference: in the middle of some transaction.
    StopAfterWrites stopper(stop, 1002);
    pins.Attach(stopper);
    recorder.writes.clear();
    EXPECT_THROW(sender.Send(bus, after), CommandStopped);
    pins.Detach(stopper);

    const auto lastControl =
        std::find_if(recorder.writes.rbegin(), recorder.writes.rend(),
                     [](const PortWrite& write) { return write.address == ControlRegister; });
    ASSERT_NE(lastControl, recorder.writes.rend());
    EXPECT_EQ(lastControl->value & 0x01, 0x01) << "E ends low";
    const PageBuffer shown = Shown();
    std::size_t fromAfter = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(shown[i] == before[i] || shown[i] == after[i]) << "byte " << i;
        fromAfter += shown[i] != before[i] ? 1 : 0;
    }
    EXPECT_GT(fromAfter, 0u);
    EXPECT_LT(fromAfter, 342u) << "the frame was cut short";

    stop.Clear();
    EXPECT_EQ(WritesOfSending(sender, after), WholeFrameWrites);
    EXPECT_EQ(Shown(), after);
}

enum class Change { Everything, FewBits, Runs, Nothing, MovingBlock };

struct SequenceCase {
    const char* name;
    Change change;
    unsigned seed;
};

class FrameSequenceTest : public FrameSenderTest, public ::testing::WithParamInterface<SequenceCase> {
  protected:
    PageBuffer NextFrame(const PageBuffer& last, int index) {
        PageBuffer frame = last;
        switch (GetParam().change) {
            case Change::Everything:
                for (std::uint8_t& byte : frame) {
                    byte = Byte();
                }
                break;
            case Change::FewBits:
                for (int i = 0, flips = Between(1, 40); i < flips; ++i) {
                    frame[static_cast<std::size_t>(Between(0, 1023))] ^=
                        static_cast<std::uint8_t>(1u << Between(0, 7));
                }
                break;
            case Change::Runs:
                for (int i = 0, runs = Between(1, 12); i < runs; ++i) {
                    const int page = Between(0, 7);
                    const int from = Between(0, 127);
                    for (int column = from, to = std::min(127, from + Between(0, 70)); column <= to;
                         ++column) {
                        // Some bytes of a run keep their value, leaving gaps of every length.
                        if (Between(0, 3) != 0) {
                            frame[At(page, column)] = Byte();
                        }
                    }
                }
                break;
            case Change::Nothing:
                break;
            case Change::MovingBlock:
                frame = PageBuffer{};
                for (int page = 2; page <= 4; ++page) {
                    for (int column = 0; column < 16; ++column) {
                        frame[At(page, (index * 3 + column) % 128)] = 0xFF;
                    }
                }
                break;
        }
        return frame;
    }

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Between(0, 255)); }

    std::mt19937 random{GetParam().seed};
};

TEST_P(FrameSequenceTest, TheModuleShowsEveryFrameExactlyAndNeverCostsMoreThanAWholeOne) {
    FrameSender sender;
    PageBuffer frame{};
    for (std::uint8_t& byte : frame) {
        byte = Byte();
    }
    for (int index = 0; index < 60; ++index) {
        const std::size_t writes = WritesOfSending(sender, frame);
        ASSERT_EQ(Shown(), frame) << "frame " << index;
        ASSERT_LE(writes, WholeFrameWrites) << "frame " << index;
        frame = NextFrame(frame, index);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, FrameSequenceTest,
                         ::testing::Values(SequenceCase{"Everything", Change::Everything, 1},
                                           SequenceCase{"FewBits", Change::FewBits, 2},
                                           SequenceCase{"FewBitsAgain", Change::FewBits, 3},
                                           SequenceCase{"Runs", Change::Runs, 4},
                                           SequenceCase{"RunsAgain", Change::Runs, 5},
                                           SequenceCase{"Nothing", Change::Nothing, 6},
                                           SequenceCase{"MovingBlock", Change::MovingBlock, 7}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
