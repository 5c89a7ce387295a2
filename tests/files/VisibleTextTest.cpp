// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "files/VisibleText.h"

namespace lcd::testing {
namespace {

struct VisibleCase {
    // Returned by the name generator as the test's suffix, so it must be a valid test name and
    // unique among the rows.
    const char* name;
    // A string_view keeps embedded NULs only when built with a length. In NulAndDelete, "x\0y\x7F"
    // without the sv suffix would be measured by strlen and shrink to "x".
    std::string_view text;
    std::string_view shown;
};

// Lets gtest print the case's name in a failure message instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const VisibleCase& c) {
    return out << c.name;
}

class VisibleTextTest : public ::testing::TestWithParam<VisibleCase> {};

// Compares the whole output. CR and ESC, which a terminal would act on, must come out as visible
// symbols. Their neighbours stay in place.
TEST_P(VisibleTextTest, ShowsEveryByteWithoutActingOnIt) {
    EXPECT_EQ(VisibleText(GetParam().text), GetParam().shown);
}

using namespace std::string_view_literals;

// The control pictures in UTF-8: U+2400 ␀ E2 90 80, U+240D ␍ E2 90 8D, U+241B ␛ E2 90 9B, U+2421 ␡ E2 90 A1.
INSTANTIATE_TEST_SUITE_P(
    Texts, VisibleTextTest,
    ::testing::Values(
        VisibleCase{"PlainName", "trace 2.vcd", "trace 2.vcd"}, VisibleCase{"Empty", "", ""},
        VisibleCase{"WellFormedUtf8Unchanged",  // é, €, U+1F600, and U+10FFFF, the last code point
                    "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                    "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        VisibleCase{"LineEraser", "a\r\x1B[2Kb.png", "a\xE2\x90\x8D\xE2\x90\x9B[2Kb.png"},
        VisibleCase{"NulAndDelete", "x\0y\x7F"sv, "x\xE2\x90\x80y\xE2\x90\xA1"},
        VisibleCase{"StrayContinuationAndFF", "a\x80\xFF", "a\\x80\\xFF"},
        VisibleCase{"CutShortAtTheEnd", "name\xE2\x82", "name\\xE2\\x82"},
        VisibleCase{"CutShortBeforeAscii", "\xC3(", "\\xC3("},
        VisibleCase{"OverlongSlash", "\xC0\xAF", "\\xC0\\xAF"},
        VisibleCase{"OverlongThreeBytes", "\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},
        VisibleCase{"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        VisibleCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        VisibleCase{"C1ControlSequenceIntroducer",
                    "\xC2\x9B"
                    "2J",
                    "\\u009B2J"},
        VisibleCase{"NoBreakSpaceIsNotC1", "\xC2\xA0", "\xC2\xA0"},
        VisibleCase{"RightToLeftOverride", "invoice\xE2\x80\xAEgnp.exe", "invoice\\u202Egnp.exe"},
        VisibleCase{"FirstStrongIsolate", "\xE2\x81\xA8", "\\u2068"},
        VisibleCase{"LineSeparator",
                    "a\xE2\x80\xA8"
                    "b",
                    "a\\u2028b"}),
    [](const ::testing::TestParamInfo<VisibleCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
