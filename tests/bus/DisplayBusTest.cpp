// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "BusFixture.h"
#include "BusSequences.h"
#include "bus/StrToInt.h"

namespace lcd::testing {
namespace {

class DisplayBusTest : public BusFixture {};

// The five control and data writes match the five pin steps of the next test one for one. The
// control value that differs only in its lowest bit (0x0E against 0x0F, 0x08 against 0x09) is the
// step with E high. The closing Data(0x00) leaves the data lines cleared after an instruction.
TEST_F(DisplayBusTest, InstructionToEachControllerIsFiveWritesEndingWithDataZero) {
    bus.WriteLCDCommand(0xB8, DisplayHalf::Right);
    EXPECT_EQ(recorder.writes,
              (std::vector<PortWrite>{Control(0x0F), Data(0xB8), Control(0x0E), Control(0x0F), Data(0x00)}));
    recorder.writes.clear();
    bus.WriteLCDCommand(0xB8, DisplayHalf::Left);
    EXPECT_EQ(recorder.writes,
              (std::vector<PortWrite>{Control(0x09), Data(0xB8), Control(0x08), Control(0x09), Data(0x00)}));
}

// An instruction takes five steps with D/I low, ending on data 0x00. A data byte takes four steps
// with D/I high and keeps its byte on the lines. Levels() then reports the last step.
TEST_F(DisplayBusTest, EachStepIsTheLevelsOfEveryPinAtThatMoment) {
    constexpr std::uint8_t E = PinLevels::E;
    constexpr std::uint8_t DI = PinLevels::DI;
    constexpr std::uint8_t CS1 = PinLevels::CS1;
    constexpr std::uint8_t CS2 = PinLevels::CS2;
    bus.WriteLCDCommand(0x3F, DisplayHalf::Right);
    const std::uint8_t byte = 0xA5;
    // Column 0 belongs to the left controller, so the data byte goes out with CS1.
    bus.CurrentColumn = 0;
    bus.WriteLCDData(&byte, 1);
    EXPECT_EQ(recorder.steps, (std::vector<PinLevels>{
                                  {0x00, CS2},
                                  {0x3F, CS2},
                                  {0x3F, CS2 | E},
                                  {0x3F, CS2},
                                  {0x00, CS2},  // instruction
                                  {0x00, CS1 | DI},
                                  {0xA5, CS1 | DI},
                                  {0xA5, CS1 | DI | E},
                                  {0xA5, CS1 | DI},  // data
                              }));
    EXPECT_EQ(bus.Levels(), (PinLevels{0xA5, CS1 | DI}));
}

struct DataByteCase {
    std::uint8_t column;
    std::vector<PortWrite> expected;
};

class DataByteTest : public BusFixture, public ::testing::WithParamInterface<DataByteCase> {};

// A data byte takes four writes, not five, because nothing clears the data register afterwards.
// Columns 0 to 63 use the left control values 0x01/0x00 and 64 to 127 use 0x07/0x06. Each byte
// advances CurrentColumn by one.
TEST_P(DataByteTest, GoesToTheControllerOwningTheColumnAndLeavesTheByteOnTheDataRegister) {
    bus.CurrentColumn = GetParam().column;
    const std::uint8_t byte = 0x55;
    bus.WriteLCDData(&byte, 1);
    EXPECT_EQ(recorder.writes, GetParam().expected);
    EXPECT_EQ(bus.CurrentColumn, GetParam().column + 1);
}

// Columns 63 and 64 bound the seam between the two controllers.
INSTANTIATE_TEST_SUITE_P(
    Columns, DataByteTest,
    ::testing::Values(DataByteCase{70, {Control(0x07), Data(0x55), Control(0x06), Control(0x07)}},
                      DataByteCase{5, {Control(0x01), Data(0x55), Control(0x00), Control(0x01)}},
                      DataByteCase{63, {Control(0x01), Data(0x55), Control(0x00), Control(0x01)}},
                      DataByteCase{64, {Control(0x07), Data(0x55), Control(0x06), Control(0x07)}},
                      DataByteCase{127, {Control(0x07), Data(0x55), Control(0x06), Control(0x07)}}));

// Bytes go to columns 62 and 63 on the left, then 64 to 66 on the right, with no column
// instruction in between. The run relies on the right controller already being parked at its
// column 0. The column ends at 62 + 5 = 67.
TEST_F(DisplayBusTest, RunAcrossColumn63ContinuesOnTheRightControllerWithTheNextByte) {
    const std::uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    bus.CurrentColumn = 62;
    bus.WriteLCDData(bytes, 5);
    std::vector<PortWrite> expected;
    Append(expected, DataWrites(0x11, Left));
    Append(expected, DataWrites(0x22, Left));
    Append(expected, DataWrites(0x33, Right));
    Append(expected, DataWrites(0x44, Right));
    Append(expected, DataWrites(0x55, Right));
    EXPECT_EQ(recorder.writes, expected);
    EXPECT_EQ(bus.CurrentColumn, 67);
}

// Only columns 124 to 127 are written, four bytes. The remaining four are dropped and the column
// stops at 128 instead of moving on to 132.
TEST_F(DisplayBusTest, RunPastTheRightEdgeStopsAtColumn127) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    bus.CurrentColumn = 124;
    bus.WriteLCDData(bytes, 8);
    std::vector<PortWrite> expected;
    for (std::uint8_t byte : {1, 2, 3, 4}) {
        Append(expected, DataWrites(byte, Right));
    }
    EXPECT_EQ(recorder.writes, expected);
    EXPECT_EQ(bus.CurrentColumn, 128);
}

// At column 128 or beyond, nothing is sent and the column is left unchanged. Column 255 shows that
// the uint8_t column does not wrap around to 0 and write again from the left edge.
TEST_F(DisplayBusTest, WritesPastTheRightEdgeSendNothing) {
    const std::uint8_t byte = 0xFF;
    for (int column : {128, 200, 255}) {
        bus.CurrentColumn = static_cast<std::uint8_t>(column);
        bus.WriteLCDData(&byte, 1);
        EXPECT_TRUE(recorder.writes.empty()) << "column " << column;
        EXPECT_EQ(bus.CurrentColumn, column);
    }
}

// A count of 2 gives 2 × 4 = 8 writes and leaves the third byte unread. A count of 0 sends nothing
// and leaves the column at 2.
TEST_F(DisplayBusTest, CountBoundsTheRun) {
    const std::uint8_t bytes[] = {0xA1, 0xA2, 0xA3};
    bus.CurrentColumn = 0;
    bus.WriteLCDData(bytes, 2);
    EXPECT_EQ(recorder.writes.size(), 8u);
    bus.WriteLCDData(bytes, 0);
    EXPECT_EQ(recorder.writes.size(), 8u);
    EXPECT_EQ(bus.CurrentColumn, 2);
}

// The byte is the second of its four writes, at size - 3, and stays on the data lines. Only the
// instruction ends with Data(0x00).
TEST_F(DisplayBusTest, DataRegisterAfterEachKindOfWrite) {
    const std::uint8_t byte = 0x9C;
    bus.WriteLCDData(&byte, 1);
    EXPECT_EQ(recorder.writes.back(), Control(0x01));
    EXPECT_EQ(recorder.writes[recorder.writes.size() - 3], Data(0x9C)) << "the byte stays on the data lines";
    bus.WriteLCDCommand(0x3F, DisplayHalf::Left);
    EXPECT_EQ(recorder.writes.back(), Data(0x00)) << "an instruction clears the data lines";
}

struct DelayTextCase {
    const char* text;
    bool valid;
};

class DelayTextTest : public BusFixture, public ::testing::WithParamInterface<DelayTextCase> {};

// The Delay text is converted before the first write. An invalid text throws ConversionError with
// no write made, while a valid text lets the full five-write instruction through.
TEST_P(DelayTextTest, InvalidTextStopsBeforeTheFirstWriteAndNamesTheText) {
    delay.SetText(GetParam().text);
    if (GetParam().valid) {
        bus.WriteLCDCommand(0x3F, DisplayHalf::Left);
        EXPECT_EQ(recorder.writes.size(), 5u);
        return;
    }
    try {
        bus.WriteLCDCommand(0x3F, DisplayHalf::Left);
        FAIL() << "no error for '" << GetParam().text << "'";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'" + std::string(GetParam().text) + "' is not a valid integer value");
    }
    EXPECT_TRUE(recorder.writes.empty());
}

// Negative Delays, down to INT32_MIN, and text padded with spaces both convert. 99999999999 fails
// because it is beyond 32 bits.
INSTANTIATE_TEST_SUITE_P(Texts, DelayTextTest,
                         ::testing::Values(DelayTextCase{"0", true}, DelayTextCase{"-5", true},
                                           DelayTextCase{"-2147483648", true}, DelayTextCase{" 1 ", true},
                                           DelayTextCase{"", false}, DelayTextCase{"abc", false},
                                           DelayTextCase{"1.5", false}, DelayTextCase{"99999999999", false}));

struct ErrorTextCase {
    const char* name;
    // The text is a std::string rather than a char pointer, so cases built with the s suffix keep
    // an embedded NUL. A char pointer would end at it. The literal is split around the NUL because
    // "\02" would be read as one octal escape.
    std::string text;
    std::string message;
};

class ConversionErrorText : public ::testing::TestWithParam<ErrorTextCase> {};

// The message quotes the whole text. Control bytes become their Unicode control pictures, valid
// UTF-8 such as é passes unchanged, and a byte that is not UTF-8 is shown as \xFF.
TEST_P(ConversionErrorText, ShowsTheWholeTextWithControlCharactersVisible) {
    try {
        StrToInt(GetParam().text);
        FAIL() << "no error";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

using namespace std::string_literals;

// The control pictures, in UTF-8: U+2400 ␀ E2 90 80, U+2409 ␉ E2 90 89, U+240A ␊ E2 90 8A,
// U+240D ␍ E2 90 8D, U+241B ␛ E2 90 9B, U+241F ␟ E2 90 9F, U+2421 ␡ E2 90 A1.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionErrorText,
    ::testing::Values(
        ErrorTextCase{"OrdinaryText", "abc", "'abc' is not a valid integer value"},
        ErrorTextCase{"NonAsciiLettersUnchanged", "1\xC3\xA9", "'1\xC3\xA9' is not a valid integer value"},
        ErrorTextCase{"NulInTheMiddle",
                      "1\0"
                      "2"s,
                      "'1\xE2\x90\x80"
                      "2' is not a valid integer value"},
        ErrorTextCase{"NulAtTheStart",
                      "\0"
                      "5"s,
                      "'\xE2\x90\x80"
                      "5' is not a valid integer value"},
        ErrorTextCase{"TabAndLineEnds", "\t1\r\n",
                      "'\xE2\x90\x89"
                      "1\xE2\x90\x8D\xE2\x90\x8A' is not a valid integer value"},
        ErrorTextCase{"EscapeSequence", "\x1B[2J", "'\xE2\x90\x9B[2J' is not a valid integer value"},
        ErrorTextCase{"UnitSeparatorAndDelete",
                      "\x1F"
                      "7\x7F",
                      "'\xE2\x90\x9F"
                      "7\xE2\x90\xA1' is not a valid integer value"},
        // lcdctl's --delay takes its text from the command line, which need not be UTF-8.
        ErrorTextCase{"ByteThatIsNotUtf8", "1\xFF", "'1\\xFF' is not a valid integer value"}),
    [](const auto& row) { return std::string(row.param.name); });

struct ConversionCase {
    const char* text;
    std::int64_t expected;  // -1 stands for "raises"
};

class StrToIntTest : public ::testing::TestWithParam<ConversionCase> {};

// Spaces around the number, a plus sign and leading zeros are accepted. A leading tab, inner
// spaces, hex, exponents, a double sign, or a sign or blanks alone all throw. The range is
// -2147483648 to 2147483647, so each value one past either end throws.
TEST_P(StrToIntTest, AcceptsOnlySigned32BitDecimals) {
    const auto& [text, expected] = GetParam();
    if (expected == -1) {
        EXPECT_THROW(StrToInt(text), ConversionError) << "'" << text << "'";
    } else {
        EXPECT_EQ(StrToInt(text), expected) << "'" << text << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(ConversionCase{"1", 1}, ConversionCase{"0", 0}, ConversionCase{"+7", 7},
                      ConversionCase{"  42  ", 42}, ConversionCase{"007", 7},
                      ConversionCase{"2147483647", 2147483647}, ConversionCase{"-2147483648", -2147483648LL},
                      ConversionCase{"-0", 0}, ConversionCase{"2147483648", -1},
                      ConversionCase{"-2147483649", -1}, ConversionCase{"99999999999", -1},
                      ConversionCase{"", -1}, ConversionCase{"   ", -1}, ConversionCase{"+", -1},
                      ConversionCase{"-", -1}, ConversionCase{"1.5", -1}, ConversionCase{"1 2", -1},
                      ConversionCase{"abc", -1}, ConversionCase{"0x10", -1}, ConversionCase{"\t1", -1},
                      ConversionCase{"--1", -1}, ConversionCase{"1e3", -1}));

}  // namespace
}  // namespace lcd::testing
