// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/BridgeProtocol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "BridgeFrames.h"

namespace lcd::testing {
namespace {

using frames::Bytes;
using frames::Payload;

// "123456789" is the usual check input of CRC catalogues, so a match here ties bridge::Crc to the
// catalogued parameters rather than just to itself.
TEST(BridgeCrc, GivesTheCataloguesCheckValue) {
    const std::string text = "123456789";
    EXPECT_EQ(bridge::Crc(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              0x6F91);
}

// One frame-encoding case: the encoder's output next to the bytes expected on the wire,
// terminating 0x00 included.
struct EncodingCase {
    const char* name;
    bridge::Frame frame;
    Bytes expected;
};

class FrameEncoding : public ::testing::TestWithParam<EncodingCase> {};

// Frame and the expected bytes are compared whole, so a wrong COBS code, wrong check bytes or a
// missing terminator all fail the same way.
TEST_P(FrameEncoding, IsTheFrameWrittenOutByHand) {
    EXPECT_EQ(GetParam().frame, GetParam().expected);
}

// Zeros at both ends and in the middle, so COBS has to replace each of them with a code byte.
const std::uint8_t DataWithZeros[] = {0x00, 0x12, 0x00};
// The second step differs from the first only in E, which the encoder accepts as one step.
const bridge::Step TwoSteps[] = {{0x00, LineCS1}, {0x00, LineCS1 | LineE}};
// The same instruction byte to each controller, as two (lines, byte) pairs in one frame.
const bridge::Instruction PageOnBoth[] = {{LineCS1, 0xB8}, {LineCS2, 0xB8}};

// The naming lambda gives each case its name field, so a failure reports
// "Frames/FrameEncoding.Delay" rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameEncoding,
    ::testing::Values(EncodingCase{"Hello", bridge::EncodeHello(), frames::Hello},
                      EncodingCase{"Delay", bridge::EncodeDelay(1000), frames::Delay1000},
                      EncodingCase{"Sync", bridge::EncodeSync(0x42), frames::Sync42},
                      EncodingCase{"Steps",
                                   bridge::EncodeSteps(TwoSteps),
                                   {0x02, 0x03, 0x02, 0x04, 0x04, 0x05, 0x88, 0x19, 0x00}},
                      EncodingCase{"Instructions",
                                   bridge::EncodeInstructions(PageOnBoth),
                                   {0x08, 0x04, 0x04, 0xB8, 0x08, 0xB8, 0xF7, 0xD4, 0x00}},
                      // The zeros among the data become COBS codes: no 0x00 but the last.
                      EncodingCase{"DataWithZeros",
                                   bridge::EncodeData(LineCS2, DataWithZeros),
                                   {0x03, 0x05, 0x08, 0x02, 0x12, 0x03, 0x25, 0x55, 0x00}},
                      EncodingCase{"Read",
                                   bridge::EncodeRead(LineCS2 | LineDI, 2),
                                   {0x06, 0x06, 0x0A, 0x02, 0x88, 0x31, 0x00}}),
    [](const auto& row) { return std::string(row.param.name); });

// The test's comment gives MAX_RUN as 128 ("0x02 and 127 of the 0x07s"), so the frame is 1 + 2 +
// 128 + 2 + 1 = 134 bytes.
TEST(FrameEncoding, TheLongestDataFrameCostsTwoBytesMoreThanItsContent) {
    // COBS adds one byte to a block of up to 254, the 0x00 one more.
    const Bytes bytes(BRIDGE_MAX_RUN, 0x5A);
    // 0x5A bytes hold no zero, so the only 0x00 comes from the terminator and COBS needs a single
    // code byte.
    const bridge::Frame frame = bridge::EncodeData(LineCS1, bytes);
    Bytes expected{BRIDGE_DATA, LineCS1};
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    // Payload takes off COBS, the check bytes and the terminator, leaving the kind byte, the lines
    // byte and the data.
    const std::optional<Bytes> payload = Payload(frame);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, expected);
    // One COBS code byte, the kind and lines bytes, the data, two check bytes and the terminating
    // 0x00.
    EXPECT_EQ(frame.size(), 1 + 2 + BRIDGE_MAX_RUN + 2 + 1u);
    // A second 0x00 would mean the frame is split into two blocks, and the board would read it as
    // two frames.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 1);
}

// Each call breaks one limit and nothing else, so each throw is due to that limit alone.
TEST(FrameEncoding, RefusesWhatTheBoardWouldRefuse) {
    const Bytes none;
    // One byte over the longest run; for data, an empty run is refused too.
    const Bytes tooMany(BRIDGE_MAX_RUN + 1, 1);
    const std::vector<bridge::Step> tooManySteps(BRIDGE_MAX_STEPS + 1);
    const std::vector<bridge::Instruction> tooManyInstructions(BRIDGE_MAX_INSTRUCTIONS + 1);
    const bridge::Instruction withRW[] = {{LineRW, 0x3F}};
    // 0x20 is a line bit that none of the named lines use.
    const bridge::Step withAStrayLine[] = {{0x00, 0x20}};
    EXPECT_THROW(bridge::EncodeDelay(BRIDGE_MAX_DELAY + 1), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeData(LineCS1, none), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeData(LineCS1, tooMany), std::invalid_argument);
    // LineCS2 is accepted as the lines of a data frame (see DataWithZeros), but adding DI is
    // refused.
    EXPECT_THROW(bridge::EncodeData(LineCS1 | LineDI, Bytes{1}), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeSteps(tooManySteps), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeSteps(withAStrayLine), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeInstructions(tooManyInstructions), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeInstructions(withRW), std::invalid_argument);
    // A read frame takes CS2 | DI in the Read case, while E in its lines is refused.
    EXPECT_THROW(bridge::EncodeRead(LineCS1 | LineE, 1), std::invalid_argument);
    // A count of zero is refused at the bottom end, and MAX_READS + 1 at the top.
    EXPECT_THROW(bridge::EncodeRead(LineCS1, 0), std::invalid_argument);
    EXPECT_THROW(bridge::EncodeRead(LineCS1, BRIDGE_MAX_READS + 1), std::invalid_argument);
    // The delay limit is inclusive: BRIDGE_MAX_DELAY itself encodes, and only one more throws.
    EXPECT_NO_THROW(bridge::EncodeDelay(BRIDGE_MAX_DELAY));
}

// The encoder's frames, each as its kind and payload.
std::vector<Bytes> Payloads(bridge::Encoder& encoder) {
    std::vector<Bytes> payloads;
    // TakeFrames hands over the frames made so far; the next call returns only newer ones.
    for (const bridge::Frame& frame : encoder.TakeFrames()) {
        const std::optional<Bytes> payload = Payload(frame);
        // An undecodable frame fails the test here but still yields an empty entry, so the
        // vector's length still equals the frame count.
        EXPECT_TRUE(payload.has_value());
        payloads.push_back(payload.value_or(Bytes{}));
    }
    return payloads;
}

// Feeds the steps one at a time through AddStep, the same way the bus does, so the encoder has to
// recognise sequences as they arrive.
void Add(bridge::Encoder& encoder, const std::vector<bridge::Step>& steps) {
    for (const bridge::Step step : steps) {
        encoder.AddStep(step);
    }
}

// The instruction ends with D0-D7 at zero, so the first data byte starts from 0x00; each later
// byte starts from the byte before it, as the first argument of DataSteps shows.
TEST(StepEncoder, FoldsAnInstructionAndItsDataIntoOneFrameEach) {
    bridge::Encoder encoder(bridge::PowerUpLevels);
    Add(encoder, InstructionSteps(0x00, LineCS1, 0x3F));
    Add(encoder, DataSteps(0x00, LineCS1, 0x81));
    // 0x81 is the level the previous data byte left on D0-D7, so this sequence matches the board's
    // own expansion.
    Add(encoder, DataSteps(0x81, LineCS1, 0x00));
    Add(encoder, DataSteps(0x00, LineCS1, 0x42));
    // Without this Flush the last data frame could still be held open for more bytes.
    encoder.Flush();
    EXPECT_EQ(Payloads(encoder), (std::vector<Bytes>{{BRIDGE_INSTRUCTIONS, LineCS1, 0x3F},
                                                     {BRIDGE_DATA, LineCS1, 0x81, 0x00, 0x42}}));
    // After the data frame the encoder holds the levels of the last step: the last byte on D0-D7,
    // with CS1 and DI.
    EXPECT_EQ(encoder.Held(), (bridge::Step{0x42, LineCS1 | LineDI}));
}

// Two instructions to each controller, alternating, end up as one instructions frame of four
// (lines, byte) pairs in the order given.
TEST(StepEncoder, PutsAPagesAddressingToBothControllersInOneFrame) {
    bridge::Encoder encoder(bridge::PowerUpLevels);
    Add(encoder, InstructionSteps(0x00, LineCS1, 0xBA));
    Add(encoder, InstructionSteps(0x00, LineCS2, 0xBA));
    Add(encoder, InstructionSteps(0x00, LineCS1, 0x40));
    Add(encoder, InstructionSteps(0x00, LineCS2, 0x40));
    encoder.Flush();
    EXPECT_EQ(Payloads(encoder), (std::vector<Bytes>{{BRIDGE_INSTRUCTIONS, LineCS1, 0xBA, LineCS2, 0xBA,
                                                      LineCS1, 0x40, LineCS2, 0x40}}));
}

// Trace: CS1 0x01 alone in frame one; CS2 changes the controller, so frame two holds 0x02 and then
// 0x07s up to MAX_RUN; the last two of the 129 0x07s fill frame three.
TEST(StepEncoder, StartsANewDataFrameWhenTheControllerChangesOrTheFrameIsFull) {
    bridge::Encoder encoder(bridge::PowerUpLevels);
    Add(encoder, DataSteps(0x00, LineCS1, 0x01));
    Add(encoder, DataSteps(0x01, LineCS2, 0x02));
    std::uint8_t before = 0x02;
    // MAX_RUN + 1 repeats overflow frame two by two bytes, with 0x02 in it already.
    for (int i = 0; i < BRIDGE_MAX_RUN + 1; ++i) {
        Add(encoder, DataSteps(before, LineCS2, 0x07));
        before = 0x07;
    }
    encoder.Flush();
    const std::vector<Bytes> payloads = Payloads(encoder);
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(payloads[0], (Bytes{BRIDGE_DATA, LineCS1, 0x01}));
    // Two header bytes and MAX_RUN data bytes: the frame is full, with 0x02 at index 2 just after
    // the header.
    EXPECT_EQ(payloads[1].size(), 2 + BRIDGE_MAX_RUN);  // 0x02 and 127 of the 0x07s
    EXPECT_EQ(payloads[1][2], 0x02);
    EXPECT_EQ(payloads[1].back(), 0x07);
    EXPECT_EQ(payloads[2], (Bytes{BRIDGE_DATA, LineCS2, 0x07, 0x07}));
}

// A step sequence the encoder must not fold into an instruction or data frame.
struct RawCase {
    const char* name;
    std::vector<bridge::Step> steps;
};

class StepEncoderRaw : public ::testing::TestWithParam<RawCase> {};

// Steps that are not an instruction's or a data byte's as the board would expand them go one by one.
TEST_P(StepEncoderRaw, SendsStepsTheBoardWouldNotExpandAsTheyAre) {
    // Starting from the power-up levels, so a case's first step is compared against those levels.
    bridge::Encoder encoder(bridge::PowerUpLevels);
    Add(encoder, GetParam().steps);
    encoder.Flush();
    // The expected raw frame is the kind byte followed by a (data, lines) pair for each step, in
    // order.
    Bytes expected{BRIDGE_STEPS};
    for (const bridge::Step step : GetParam().steps) {
        expected.push_back(step.data);
        expected.push_back(step.lines);
    }
    EXPECT_EQ(Payloads(encoder), std::vector<Bytes>{expected});
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, StepEncoderRaw,
    ::testing::Values(
        // The wiring check's steps to both controllers at once, cut short before E rises.
        RawCase{"BothSelectedNoPulse", {{0x00, LineCS1 | LineCS2}, {0x3F, LineCS1 | LineCS2}}},
        // Its first step changes D0-D7: the board's own write would leave them as they are.
        RawCase{"DataChangedWithTheLines",
                {{0x55, LineCS1 | LineDI},
                 {0x66, LineCS1 | LineDI},
                 {0x66, LineCS1 | LineDI | LineE},
                 {0x66, LineCS1 | LineDI}}},
        // An instruction whose last step leaves D0-D7 as they were.
        RawCase{
            "InstructionNotEndingOnZero",
            {{0x00, LineCS1}, {0x3F, LineCS1}, {0x3F, LineCS1 | LineE}, {0x3F, LineCS1}, {0x3F, LineCS2}}},
        // R/W high: not a write at all.
        RawCase{"ReadLevels", {{0x00, LineCS1 | LineRW}, {0x00, LineCS1 | LineRW | LineE}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Four of an instruction's steps could still turn into an instruction frame, so the encoder keeps
// them back rather than sending them.
TEST(StepEncoder, HoldsBackAStartedSequenceUntilItIsKnownAndSendsItRawAtAFlush) {
    bridge::Encoder encoder(bridge::PowerUpLevels);
    const std::vector<bridge::Step> steps = InstructionSteps(0x00, LineCS2, 0xC0);
    Add(encoder, {steps.begin(), steps.begin() + 4});
    // Nothing goes out while the sequence is unfinished.
    EXPECT_TRUE(encoder.TakeFrames().empty());
    // Flush cannot wait for the rest, so the four steps go out as a steps frame of (data, lines)
    // pairs.
    encoder.Flush();
    EXPECT_EQ(Payloads(encoder), (std::vector<Bytes>{{BRIDGE_STEPS, 0x00, LineCS2, 0xC0, LineCS2, 0xC0,
                                                      LineCS2 | LineE, 0xC0, LineCS2}}));
}

// A step is refused if it changes E together with DI, E together with D0-D7, or sets a line bit
// outside the named ones.
TEST(StepEncoder, RefusesAStepThatChangesETogetherWithAnythingElse) {
    bridge::Encoder encoder(bridge::PowerUpLevels);
    EXPECT_THROW(encoder.AddStep({0x00, LineCS1 | LineE | LineDI}), std::invalid_argument);
    EXPECT_THROW(encoder.AddStep({0x01, LineCS1 | LineE}), std::invalid_argument);
    EXPECT_THROW(encoder.AddStep({0x00, 0x20}), std::invalid_argument);
    // The only step accepted here has E as its sole difference from the levels before it.
    EXPECT_NO_THROW(encoder.AddStep({0x00, LineCS1 | LineE}));
}

// Delay, read and sync each flush first, so frames keep the order of the calls: data, delay, data,
// read, sync.
TEST(StepEncoder, FlushesBeforeADelayAReadAndASync) {
    bridge::Encoder encoder(bridge::PowerUpLevels);
    Add(encoder, DataSteps(0x00, LineCS1, 0x99));
    // 1000 goes out as the four bytes E8 03 00 00, low byte first: 0x03E8 = 1000.
    encoder.SetDelay(1000);
    Add(encoder, DataSteps(0x99, LineCS1, 0x98));
    encoder.AddRead(LineCS1 | LineDI, 2);
    // No Flush follows, yet the sync frame and every frame before it are there: AddSync sends what
    // the encoder holds.
    encoder.AddSync(0x42);
    EXPECT_EQ(Payloads(encoder), (std::vector<Bytes>{{BRIDGE_DATA, LineCS1, 0x99},
                                                     {BRIDGE_DELAY, 0xE8, 0x03, 0x00, 0x00},
                                                     {BRIDGE_DATA, LineCS1, 0x98},
                                                     {BRIDGE_READ, LineCS1 | LineDI, 2},
                                                     {BRIDGE_SYNC, 0x42}}));
    // After a read the encoder holds R/W high, with D0-D7 still at 0x98, the last byte written.
    EXPECT_EQ(encoder.Held(), (bridge::Step{0x98, LineCS1 | LineDI | LineRW}));
}

TEST(StepEncoder, CountsTheCyclesTheBoardKeepsBeforeEachStep) {
    // The second argument is the Delay in microseconds; the comment below puts 2 us at 32 cycles.
    bridge::Encoder encoder(bridge::PowerUpLevels, 2);
    Add(encoder, InstructionSteps(0x00, LineCS1, 0x3F));
    encoder.AddStep({0x00, LineCS2});
    encoder.AddRead(LineCS2, 1);
    // Nine counts: the first five belong to the instruction, the sixth to the lone CS2 step, the
    // last three to the read. 105 = 73 + 32, 48 = 16 + 32, 50 = 18 + 32.
    encoder.Flush();
    // A write's first step: 73 cycles and the Delay (2 us, 32 cycles); its others: 16 and the Delay; a
    // read's E stays high 18 cycles and the Delay.
    EXPECT_EQ(encoder.TakeStepCycles(), (std::vector<std::uint32_t>{105, 48, 48, 48, 48, 105, 105, 48, 50}));
}

// One reply-decoding case: the bytes as they arrive and the single reply they should give.
struct ReplyCase {
    const char* name;
    Bytes bytes;
    bridge::Reply expected;
};

// Compares two replies field by field. Replies of different alternatives are never equal.
bool SameReply(const bridge::Reply& a, const bridge::Reply& b) {
    // With the alternatives equal, each std::get on b below matches the get_if that picked the
    // branch on a.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* greeting = std::get_if<bridge::Greeting>(&a)) {
        const auto& other = std::get<bridge::Greeting>(b);
        return greeting->version == other.version && greeting->credits == other.credits &&
               greeting->held == other.held;
    }
    if (const auto* credit = std::get_if<bridge::Credit>(&a)) {
        return credit->bytes == std::get<bridge::Credit>(b).bytes;
    }
    if (const auto* done = std::get_if<bridge::Done>(&a)) {
        return done->tag == std::get<bridge::Done>(b).tag;
    }
    if (const auto* read = std::get_if<bridge::ReadData>(&a)) {
        return read->bytes == std::get<bridge::ReadData>(b).bytes;
    }
    if (const auto* error = std::get_if<bridge::BoardError>(&a)) {
        const auto& other = std::get<bridge::BoardError>(b);
        return error->code == other.code && error->detail == other.detail;
    }
    // Garbled is the only alternative left, so here both replies hold it.
    return std::get<bridge::Garbled>(a).bytes == std::get<bridge::Garbled>(b).bytes;
}

class ReplyDecoding : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyDecoding, ReadsTheReplyWrittenOutByHand) {
    bridge::ReplyDecoder decoder;
    // A whole frame, terminator included, in one Take, which must give exactly one reply.
    const std::vector<bridge::Reply> replies = decoder.Take(GetParam().bytes);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(SameReply(replies[0], GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyDecoding,
    ::testing::Values(ReplyCase{"Greeting", frames::Greeting, bridge::Greeting{1, 1023, {0x00, LineCS1}}},
                      ReplyCase{"GreetingOfAnotherVersion", frames::GreetingVersion2,
                                bridge::Greeting{2, 0, {}}},
                      ReplyCase{"Credit", frames::Credit128, bridge::Credit{128}},
                      ReplyCase{"Done", frames::Done7, bridge::Done{7}},
                      ReplyCase{"ReadData", frames::ReadData00_7F_80, bridge::ReadData{{0x00, 0x7F, 0x80}}},
                      ReplyCase{"Error", frames::ErrorStep3, bridge::BoardError{BRIDGE_ERROR_STEP, 3}},
                      // One bit of the CRC flipped.
                      ReplyCase{"DamagedFrame", {0x05, 0x83, 0x07, 0xA3, 0x23, 0x00}, bridge::Garbled{6}},
                      // A sketch printing text, at any rate.
                      ReplyCase{"Text", {'h', 'e', 'l', 'l', 'o', '\r', '\n', 0x00}, bridge::Garbled{8}},
                      // A frame whose kind the host does not know.
                      ReplyCase{"UnknownKind", {0x04, 0x01, 0x0E, 0x1E, 0x00}, bridge::Garbled{5}}),
    [](const auto& row) { return std::string(row.param.name); });

// Two frames back to back, cut at every point from 0 to the whole length, so a frame split between
// two reads, or a cut just at a terminator, must still give both replies.
TEST(ReplyDecoding, TakesRepliesSplitAnywhereAcrossReads) {
    Bytes stream = frames::Credit128;
    stream.insert(stream.end(), frames::Done7.begin(), frames::Done7.end());
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        bridge::ReplyDecoder decoder;
        // The decoder keeps a partial frame between Take calls; each cut uses a new decoder so no
        // bytes carry over from another cut.
        std::vector<bridge::Reply> replies = decoder.Take(std::span(stream).first(cut));
        const std::vector<bridge::Reply> rest = decoder.Take(std::span(stream).subspan(cut));
        replies.insert(replies.end(), rest.begin(), rest.end());
        ASSERT_EQ(replies.size(), 2u) << "cut at " << cut;
        EXPECT_TRUE(SameReply(replies[0], bridge::Credit{128})) << "cut at " << cut;
        EXPECT_TRUE(SameReply(replies[1], bridge::Done{7})) << "cut at " << cut;
    }
}

// No reply is longer than the longest frame: bytes beyond it without a 0x00 are damage, not a reply to wait
// for, and are not kept.
TEST(ReplyDecoding, CallsAFrameLongerThanAnyReplyGarbled) {
    bridge::ReplyDecoder decoder;
    // One byte past the longest encoded frame, with no 0x00 anywhere.
    const Bytes endless(BRIDGE_MAX_ENCODED_FRAME + 1, 0xFF);
    const std::vector<bridge::Reply> replies = decoder.Take(endless);
    ASSERT_EQ(replies.size(), 1u);
    // The reply counts only MAX_ENCODED_FRAME bytes; the one left over is dropped together with
    // the damage that follows.
    EXPECT_TRUE(SameReply(replies[0], bridge::Garbled{BRIDGE_MAX_ENCODED_FRAME}));
    // What follows the damage up to the next 0x00 belongs to it; the frame after that is read.
    Bytes rest{0xFF, 0xFF, 0x00};
    rest.insert(rest.end(), frames::Done7.begin(), frames::Done7.end());
    // FF FF 00 finishes the damaged stretch and gives no reply of its own, so only Done 7 comes
    // back.
    const std::vector<bridge::Reply> after = decoder.Take(rest);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(SameReply(after[0], bridge::Done{7}));
}

TEST(ReplyDecoding, DescribesEveryErrorTheBoardReports) {
    EXPECT_EQ(bridge::DescribeBoardError({BRIDGE_ERROR_DAMAGED, 0}),
              "the board received a damaged frame (a wrong baud rate or a bad cable)");
    EXPECT_EQ(bridge::DescribeBoardError({BRIDGE_ERROR_STEP, 3}),
              "the board refused step 3 of a frame: it changes E together with another line");
    EXPECT_EQ(bridge::DescribeBoardError({BRIDGE_ERROR_OVERFLOW, 12}),
              "the board dropped 12 bytes: more came than it had room for");
    // A code the host does not know falls back to a generic text with the number.
    EXPECT_EQ(bridge::DescribeBoardError({99, 0}), "the board reported error 99");
}

}  // namespace
}  // namespace lcd::testing
