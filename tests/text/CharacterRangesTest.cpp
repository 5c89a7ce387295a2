// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/CharacterRanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lcd::testing {
namespace {

// name becomes the test's suffix; ranges is the exact list expected back, sorted by start and with
// overlapping or adjacent ranges merged.
struct GoodRanges {
    const char* name;
    const char* text;
    std::vector<CharacterRange> ranges;
};

class CharacterRangesTest : public ::testing::TestWithParam<GoodRanges> {};

// When parsing fails, the error text is printed alongside the failed assertion.
TEST_P(CharacterRangesTest, ReadsCodesAndRangesInOrderJoined) {
    std::string error;
    const auto ranges = ParseCharacterRanges(GetParam().text, error);
    ASSERT_TRUE(ranges.has_value()) << error;
    EXPECT_EQ(*ranges, GetParam().ranges);
}

// OutOfOrder comes back sorted by start. OverlappingJoined 65-70 and 68-80 merge into 65-80.
// TouchingJoined 65-70, 71 and 72-75 join into 65-75, because each begins one past the previous
// end. InsideAnother drops 65, which is already inside 32-126. The hex prefix and digits are read
// in either case.
INSTANTIATE_TEST_SUITE_P(
    Lists, CharacterRangesTest,
    ::testing::Values(
        GoodRanges{"TheExample", "32-126,176,0x2500-0x257F", {{32, 126}, {176, 176}, {0x2500, 0x257F}}},
        GoodRanges{"OneCode", "65", {{65, 65}}}, GoodRanges{"UpperCaseHex", "0X41-0X5a", {{0x41, 0x5A}}},
        GoodRanges{"OutOfOrder", "200,65-70", {{65, 70}, {200, 200}}},
        GoodRanges{"OverlappingJoined", "65-70,68-80", {{65, 80}}},
        GoodRanges{"TouchingJoined", "65-70,71,72-75", {{65, 75}}},
        GoodRanges{"InsideAnother", "32-126,65", {{32, 126}}},
        GoodRanges{"ZeroAndTheLastCode", "0,0x10FFFF", {{0, 0}, {0x10FFFF, 0x10FFFF}}}),
    [](const auto& row) { return std::string(row.param.name); });

// says is a fragment that must appear somewhere in the error text, not the whole message.
struct BadRanges {
    const char* name;
    const char* text;
    const char* says;
};

class BadCharacterRangesTest : public ::testing::TestWithParam<BadRanges> {};

// The parse must give no value and must write the fragment into error.
TEST_P(BadCharacterRangesTest, SaysWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(ParseCharacterRanges(GetParam().text, error).has_value());
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// "-5" splits at the dash into an empty first half, and "32-" into an empty second half, so both
// quote ''. FarPast does not fit any integer type, yet it must still be reported as past the last
// code.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadCharacterRangesTest,
    ::testing::Values(BadRanges{"Empty", "", "an empty item"},
                      BadRanges{"EmptyItem", "32-126,,176", "an empty item"},
                      BadRanges{"TrailingComma", "32-126,", "an empty item"},
                      BadRanges{"Word", "abc", "'abc' is no character code"},
                      BadRanges{"Negative", "-5", "'' is no character code"},
                      BadRanges{"OpenRange", "32-", "'' is no character code"},
                      BadRanges{"HexWithoutDigits", "0x", "'0x' is no character code"},
                      BadRanges{"Spaces", "32 - 126", "is no character code"},
                      BadRanges{"Backwards", "126-32", "'126-32' runs backwards"},
                      BadRanges{"PastUnicode", "0x110000", "past the last character code"},
                      BadRanges{"FarPast", "99999999999999999999999", "past the last character code"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
