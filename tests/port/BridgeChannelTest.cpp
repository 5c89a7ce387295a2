// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/BridgeChannel.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <numeric>
#include <string>

#include "BridgeFrames.h"
#include "ScriptedBoard.h"

namespace lcd::testing {
namespace {

using namespace std::chrono_literals;
using frames::Bytes;

// Builds a channel over the board and returns the kind and text of the BridgeError that Connect
// throws. If Connect returns instead, ADD_FAILURE has already marked the test failed, so the kind
// returned then matters to no caller.
bridge::BridgeError::Kind ConnectFails(ScriptedBoard& board, std::string& message) {
    bridge::BridgeChannel channel(board);
    try {
        channel.Connect();
    } catch (const bridge::BridgeError& error) {
        message = error.what();
        return error.kind();
    }
    ADD_FAILURE() << "Connect did not fail";
    return bridge::BridgeError::Kind::Silent;
}

// Connect's one expected write: a single 0x00 byte, then the HELLO frame's bytes.
Bytes ZeroAndHello() {
    Bytes bytes{0x00};
    bytes.insert(bytes.end(), frames::Hello.begin(), frames::Hello.end());
    return bytes;
}

// greetsAfterReset queues a greeting before the host writes anything, as a board reset by the
// opening would send one unprompted.
struct GreetingCase {
    const char* name;
    bool greetsAfterReset;
};

class BridgeChannelGreeting : public ::testing::TestWithParam<GreetingCase> {};

// Whether or not the opening reset the board, the greeting taken answers a HELLO sent after a 0x00.
TEST_P(BridgeChannelGreeting, TakesTheGreetingThatAnswersItsHello) {
    ScriptedBoard board;
    if (GetParam().greetsAfterReset) {
        board.Answer(frames::Greeting);
    }
    // Every write is answered with a fresh greeting. In the reset case two greetings are then
    // queued, and Connect must take the one that follows its HELLO.
    board.onWrite = [&board](const Bytes&) { board.Answer(frames::Greeting); };
    bridge::BridgeChannel channel(board);
    const bridge::Greeting greeting = channel.Connect();
    EXPECT_EQ(greeting.version, 1);
    // The held step, the version and the 1023 credits all come from the greeting frame's payload.
    EXPECT_EQ(greeting.held, (bridge::Step{0x00, LineCS1}));
    EXPECT_EQ(channel.Credits(), 1023u);
    EXPECT_EQ(board.written, std::vector<Bytes>{ZeroAndHello()});
    // No queued answer is left unread, so in the reset case the stale first greeting was read and
    // passed over.
    EXPECT_TRUE(board.chunks.empty());
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Boards, BridgeChannelGreeting,
                         ::testing::Values(GreetingCase{"ResetByTheOpening", true},
                                           GreetingCase{"NotReset", false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The greeting arrives unprompted, but nothing answers the HELLO. Bytes without a reply to HELLO
// count as a board that stopped answering, not as a silent one.
TEST(BridgeChannel, SaysABoardThatGreetsButIgnoresHelloDoesNotAnswer) {
    ScriptedBoard board;
    board.Answer(frames::Greeting);
    std::string message;
    EXPECT_EQ(ConnectFails(board, message), bridge::BridgeError::Kind::StoppedAnswering);
    EXPECT_EQ(message, "the board greeted but does not answer");
}

// The two kinds differ only in whether any bytes came back at all: none gives Silent, and text
// that is no greeting gives NotABridge.
TEST(BridgeChannel, TellsASilentBoardFromOneRunningSomethingElse) {
    ScriptedBoard silent;
    std::string message;
    EXPECT_EQ(ConnectFails(silent, message), bridge::BridgeError::Kind::Silent);
    EXPECT_EQ(message, "the board does not answer");

    ScriptedBoard chatty;
    chatty.Answer({'R', 'e', 'a', 'd', 'y', '\r', '\n'});
    EXPECT_EQ(ConnectFails(chatty, message), bridge::BridgeError::Kind::NotABridge);
    EXPECT_EQ(message, "the board answers but runs no ks0108 bridge (or at another baud rate)");
}

// With 1000 chunks of dots queued, Connect must stop reading before it reaches the end of them, so
// its search for a greeting is bounded.
TEST(BridgeChannel, GivesUpOnABoardThatNeverStopsTalkingWithoutAGreeting) {
    ScriptedBoard board;
    for (int i = 0; i < 1000; ++i) {
        board.Answer({'.', '.', '.', '.'});
    }
    std::string message;
    EXPECT_EQ(ConnectFails(board, message), bridge::BridgeError::Kind::NotABridge);
    EXPECT_LT(board.reads, 1000);
}

// The version-2 greeting is a well-formed frame, so the error names both the firmware's version
// and this tool's.
TEST(BridgeChannel, NamesBothVersionsWhenTheFirmwareSpeaksAnother) {
    ScriptedBoard board;
    board.Answer(frames::GreetingVersion2);
    std::string message;
    EXPECT_EQ(ConnectFails(board, message), bridge::BridgeError::Kind::WrongVersion);
    EXPECT_EQ(message,
              "the board runs ks0108 bridge firmware of protocol version 2, this tool speaks version 1");
}

// A board that greets when it is greeted; what the host wrote to it so far is forgotten.
void Connect(ScriptedBoard& board, bridge::BridgeChannel& channel) {
    // onWrite is set only while connecting and is cleared afterwards, and written is emptied, so a
    // test's own hooks and byte counts see only what it sends later.
    board.onWrite = [&board](const Bytes&) { board.Answer(frames::Greeting); };
    channel.Connect();
    board.onWrite = nullptr;
    board.written.clear();
}

// With 134-byte frames, seven fit in 1023 bytes (938). An eighth would make 1072, so one credit
// (room up to 1151) must be read before it is written.
TEST(BridgeChannel, NeverSendsMoreThanTheBoardHasRoomFor) {
    ScriptedBoard board;
    bridge::BridgeChannel channel(board);
    Connect(board, channel);
    // The board has room for 1023 bytes, and makes room for 128 more with each credit the host reads.
    for (int i = 0; i < 30; ++i) {
        board.Answer(frames::Credit128);
    }
    board.onWrite = [&board](const Bytes&) {
        // handedOver also counts the greeting read during Connect, so subtracting one gives the
        // number of credit frames read so far.
        const std::size_t creditsRead = board.handedOver - 1;
        EXPECT_LE(board.BytesWritten(), 1023 + 128 * creditsRead);
    };
    const Bytes run(BRIDGE_MAX_RUN, 0x11);
    for (int i = 0; i < 30; ++i) {
        channel.Send(bridge::EncodeData(LineCS1, run));
    }
    // The total shows that each frame was written once and whole, with no bytes dropped or
    // repeated.
    EXPECT_EQ(board.BytesWritten(), 30 * (BRIDGE_MAX_RUN + 6u));  // kind, selects, CRC, COBS code, 0x00
    EXPECT_LT(board.handedOver, 31u) << "the host read credits it did not need yet";
}

// No credits are queued, so only the 1023 bytes of room announced in the greeting are ever
// available.
TEST(BridgeChannel, SaysTheBoardStoppedAnsweringWhenNoRoomComes) {
    ScriptedBoard board;
    bridge::BridgeChannel channel(board);
    Connect(board, channel);
    const Bytes run(BRIDGE_MAX_RUN, 0x11);
    try {
        for (int i = 0; i < 9; ++i) {
            channel.Send(bridge::EncodeData(LineCS1, run));
        }
        FAIL() << "9 frames of 134 bytes went into 1023 bytes of room";
    } catch (const bridge::BridgeError& error) {
        EXPECT_EQ(error.kind(), bridge::BridgeError::Kind::StoppedAnswering);
        EXPECT_EQ(std::string(error.what()), "the board stopped answering");
    }
    // Seven frames (938 bytes) fit, and the eighth waits for room that never comes, so neither it
    // nor the ninth is written.
    EXPECT_EQ(board.written.size(), 7u);
}

// An ERROR frame waiting when Finish reads is raised as BoardReported, with the board's error code
// turned into the text checked below.
TEST(BridgeChannel, PassesOnWhatTheBoardReports) {
    ScriptedBoard board;
    bridge::BridgeChannel channel(board);
    Connect(board, channel);
    board.Answer(frames::ErrorDamaged);
    try {
        channel.Finish(100ms);
        FAIL() << "the error went unnoticed";
    } catch (const bridge::BridgeError& error) {
        EXPECT_EQ(error.kind(), bridge::BridgeError::Kind::BoardReported);
        EXPECT_EQ(std::string(error.what()),
                  "the board received a damaged frame (a wrong baud rate or a bad cable)");
    }
}

// A greeting after the connection is set up means the board started over, so Finish raises
// Restarted rather than skipping it.
TEST(BridgeChannel, NoticesABoardThatRestarted) {
    ScriptedBoard board;
    bridge::BridgeChannel channel(board);
    Connect(board, channel);
    board.Answer(frames::Greeting);
    try {
        channel.Finish(100ms);
        FAIL() << "the second greeting went unnoticed";
    } catch (const bridge::BridgeError& error) {
        EXPECT_EQ(error.kind(), bridge::BridgeError::Kind::Restarted);
    }
}

// Bytes that never end a frame (a floating line, a crashed board) are no answer, however long they go on.
TEST(BridgeChannel, GivesUpOnABoardThatTalksWithoutEndingAFrame) {
    // 0xFF never ends a frame, so the channel keeps gathering one frame without end.
    ScriptedBoard board;
    bridge::BridgeChannel channel(board);
    Connect(board, channel);
    for (int i = 0; i < 1000; ++i) {
        board.Answer(Bytes(256, 0xFF));
    }
    try {
        channel.Finish(100ms);
        FAIL() << "the endless frame went unnoticed";
    } catch (const bridge::BridgeError& error) {
        EXPECT_EQ(error.kind(), bridge::BridgeError::Kind::Garbled);
    }
    // Fewer than 10 reads shows that it stops long before the 1000 queued chunks run out.
    EXPECT_LT(board.reads, 10);
}

// Finish is expected to send a SYNC with tag 0 and to wait for the DONE that carries the same tag.
TEST(BridgeChannel, FinishesOnItsOwnDoneAndHandsOverReadBytes) {
    ScriptedBoard board;
    bridge::BridgeChannel channel(board);
    Connect(board, channel);
    // Tags count from 0: an earlier DONE (tag 7) is passed over.
    board.onWrite = [&board](const Bytes& frame) {
        // The READ frame is answered with three data bytes, which AwaitRead must hand back
        // unchanged.
        if (frame == bridge::EncodeRead(LineCS1, 3)) {
            board.Answer(frames::ReadData00_7F_80);
        } else if (frame == bridge::EncodeSync(0)) {
            // The DONE with tag 7 comes first and must be passed over. Only Done0 ends Finish.
            board.Answer(frames::Done7);
            board.Answer(frames::Done0);
        }
    };
    channel.Send(bridge::EncodeRead(LineCS1, 3));
    EXPECT_EQ(channel.AwaitRead(), (Bytes{0x00, 0x7F, 0x80}));
    channel.Finish(100ms);
    // Both DONE frames were consumed, so Finish read up to its own DONE and stopped there.
    EXPECT_TRUE(board.chunks.empty());
}

}  // namespace
}  // namespace lcd::testing
