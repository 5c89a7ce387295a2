// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge transport's reads as the bus makes them, and a stop in the middle of one: the board has made
// a read's steps already, so the transport only times them; a stop must not leave it timing the next
// command's steps as a read's.
#include <gtest/gtest.h>

#include <memory>

#include "BridgeFrames.h"
#include "ScriptedBoard.h"
#include "port/BridgeTransport.h"

namespace lcd::testing {
namespace {

TEST(BridgeTransportRead, AStoppedReadLeavesTheNextCommandItsOwnDelay) {
    auto link = std::make_unique<ScriptedBoard>();
    ScriptedBoard& board = *link;
    board.onWrite = [&board](const Bytes& frame) {
        if (frame == Bytes{0x00, 0x04, 0x01, 0x0E, 0x1E, 0x00}) {  // 0x00, HELLO
            board.Answer(frames::Greeting);
        } else if (frame == Bytes{0x06, 0x06, 0x0A, 0x03, 0x01, 0x20, 0x00}) {  // READ 3 of data, CS2
            board.Answer(frames::ReadData00_7F_80);
        } else if (frame == Bytes{0x02, 0x07, 0x03, 0xB0, 0xBD, 0x00}) {  // SYNC, tag 0
            board.Answer(frames::Done0);
        }
    };
    BridgeTransport transport("/dev/ttyACM0", std::move(link));

    // Three reads of display data from the right controller; a stop comes after the first read's steps.
    const PinLevels reading{0x00, PinLevels::CS2 | PinLevels::DI | PinLevels::RW};
    transport.StepAfterNs(0, StepRole::Opens);
    ASSERT_EQ(transport.ReadPins(reading, 3), (Bytes{0x00, 0x7F, 0x80}));
    transport.StepAfterNs(0, StepRole::Continues);
    transport.StepAfterNs(0, StepRole::EndsRead);
    transport.Drain();  // the command ends on the pins

    // The next command, at a Delay of 1000 us, takes that Delay with its first step.
    board.written.clear();
    transport.StepAfterNs(1000, StepRole::Opens);
    EXPECT_EQ(board.written, std::vector<Bytes>{frames::Delay1000});
}

}  // namespace
}  // namespace lcd::testing
