// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "capture/CaptureError.h"
#include "capture/InputFormat.h"

namespace lcd::testing {
namespace {

// ParseInputFormat takes the text before the first ':' as the format id, so a bare id with no
// colon comes back with an empty option list.
TEST(InputFormat, AnIdAlone) {
    EXPECT_EQ(ParseInputFormat("vcd"), (InputFormat{"vcd", {}}));
}

// Options come back in the order the text gives them, not sorted. A value may be any text after
// the '=', so "column_separator=;" yields the value ";".
TEST(InputFormat, AnIdWithOptionsInTheirOrder) {
    EXPECT_EQ(ParseInputFormat("csv:samplerate=1M:header=true:column_separator=;"),
              (InputFormat{"csv", {{"samplerate", "1M"}, {"header", "true"}, {"column_separator", ";"}}}));
}

// A trailing '=' with nothing after it still makes a valid option whose value is the empty string.
// Only a missing '=' or an empty key is refused.
TEST(InputFormat, AnEmptyValueIsAValue) {
    EXPECT_EQ(ParseInputFormat("csv:comment_leader="), (InputFormat{"csv", {{"comment_leader", ""}}}));
}

struct BadFormatCase {
    std::string name;
    std::string text;
    std::string message;
};

// GoogleTest calls this to print a parameter, so a failing case shows only its name rather than
// its three strings.
void PrintTo(const BadFormatCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInputFormatTest : public ::testing::TestWithParam<BadFormatCase> {};

// Each text must throw CaptureError whose what() equals the expected one-line message exactly. If
// parsing returns normally, FAIL() marks the case.
TEST_P(BadInputFormatTest, IsRefusedWithOneLine) {
    try {
        ParseInputFormat(GetParam().text);
        FAIL() << "accepted";
    } catch (const CaptureError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

// Rows are named by their name field. The empty option between "::" is quoted as '', and a key
// given twice is refused even with different values.
INSTANTIATE_TEST_SUITE_P(
    Formats, BadInputFormatTest,
    ::testing::Values(
        BadFormatCase{"NoId", ":samplerate=1M", "the input format ':samplerate=1M' names no format"},
        BadFormatCase{"OptionWithoutValue", "binary:numchannels",
                      "the input format option 'numchannels' is not KEY=VALUE"},
        BadFormatCase{"OptionWithoutKey", "binary:=16", "the input format option '=16' is not KEY=VALUE"},
        BadFormatCase{"EmptyOption", "binary::numchannels=16", "the input format option '' is not KEY=VALUE"},
        BadFormatCase{"OptionTwice", "binary:samplerate=1:samplerate=2",
                      "the input format gives the option 'samplerate' twice"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace lcd::testing
