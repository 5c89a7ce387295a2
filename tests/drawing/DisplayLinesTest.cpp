/*
 * Checks the display's text limits and the two helpers that apply them. DrawablePart cuts a line
 * to its longest prefix of at most 1020 bytes that splits no UTF-8 character. ReadDisplayLine
 * reads lines from a stream as std::getline does, but keeps only that prefix, drops the rest of an
 * over-long line up to its newline, and strips a closing "\r". Each table row gives its test case
 * its name.
 */
#include "drawing/DisplayLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace lcd::testing {
namespace {

// 1020 is 255 characters times the four bytes the longest UTF-8 character takes.
TEST(DisplayLines, TheDisplayTakesEightLinesOf255CharactersOfUpToFourBytes) {
    EXPECT_EQ(DisplayTextLines, 8u);
    EXPECT_EQ(MaxLineBytes, 1020u);
}

// expectedLength is the byte count of the prefix that should be kept.
struct PartRow {
    const char* name;
    std::string line;
    std::size_t expectedLength;
};

// Lets GoogleTest print a failing row by its name rather than by up to a megabyte of line.
std::ostream& operator<<(std::ostream& out, const PartRow& row) {
    return out << row.name;
}

class DrawablePartTest : public ::testing::TestWithParam<PartRow> {};

// The part must be the line's own first bytes, not a copy with changes. For example, Xs(1019) +
// "é" is 1021 bytes: é's first byte sits at 1019, inside the limit, and its second at 1020, past
// it. The cut falls mid-character, so only 1019 bytes are kept.
TEST_P(DrawablePartTest, KeepsWholeCharactersUpTo1020Bytes) {
    const std::string_view part = DrawablePart(GetParam().line);
    EXPECT_EQ(part.size(), GetParam().expectedLength);
    EXPECT_EQ(part, std::string_view(GetParam().line).substr(0, GetParam().expectedLength));
}

std::string Xs(std::size_t count) {
    return std::string(count, 'x');
}

// "é" is C3 A9, "€" E2 82 AC, "😀" F0 9F 98 80.
INSTANTIATE_TEST_SUITE_P(
    Lines, DrawablePartTest,
    ::testing::Values(PartRow{"Empty", "", 0}, PartRow{"Short", "Memo1", 5},
                      PartRow{"Exactly1020", Xs(1020), 1020}, PartRow{"OneByteOver", Xs(1021), 1020},
                      PartRow{"Megabyte", Xs(1 << 20), 1020},
                      PartRow{"TwoByteCharacterAcrossTheCut", Xs(1019) + "\u00E9", 1019},
                      PartRow{"TwoByteCharacterEndingAtTheCut", Xs(1018) + "\u00E9" + "x", 1020},
                      PartRow{"ThreeByteCharacterAcrossTheCut", Xs(1018) + "\u20AC", 1018},
                      PartRow{"FourByteCharacterAcrossTheCut", Xs(1017) + "\U0001F600", 1017},
                      PartRow{"FourByteCharacterAtTheCut", Xs(1016) + "\U0001F600" + "x", 1020},
                      // Bytes that continue nothing are characters of their own ('?' each): cut where they
                      // stand.
                      PartRow{"StrayContinuationBytes", Xs(1016) + std::string(8, '\x80'), 1020}),
    [](const ::testing::TestParamInfo<PartRow>& row) { return std::string(row.param.name); });

struct ReadRow {
    const char* name;
    std::string input;
    std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const ReadRow& row) {
    return out << row.name;
}

class ReadDisplayLineTest : public ::testing::TestWithParam<ReadRow> {};

// A last line with no newline still counts as a line. A failed read must leave the line empty, so
// nothing carries over from the previous line.
TEST_P(ReadDisplayLineTest, ReadsLinesAsGetlineDoesButHoldsAtMostTheDrawablePart) {
    std::istringstream input(GetParam().input);
    std::vector<std::string> lines;
    std::string line;
    while (ReadDisplayLine(input, line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, GetParam().expected);
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(input.bad());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadDisplayLineTest,
    ::testing::Values(ReadRow{"Nothing", "", {}}, ReadRow{"OneEmptyLine", "\n", {""}},
                      ReadRow{"Two", "a\nb\n", {"a", "b"}}, ReadRow{"LastWithoutNewline", "a\nb", {"a", "b"}},
                      ReadRow{"WindowsEndings", "a\r\nb\r\n", {"a", "b"}},
                      ReadRow{"CarriageReturnInsideStays", "a\rb\n", {"a\rb"}},
                      ReadRow{"LongLineThenNext", Xs(5000) + "\nnext\n", {Xs(1020), "next"}},
                      ReadRow{"LongLineWithWindowsEnding", Xs(1020) + "\r\nnext", {Xs(1020), "next"}},
                      ReadRow{
                          "LongLineCutBeforeACharacter", Xs(1019) + "\u00E9\u00E9\nnext", {Xs(1019), "next"}},
                      ReadRow{"LongLastLine", Xs(3000), {Xs(1020)}}),
    [](const ::testing::TestParamInfo<ReadRow>& row) { return std::string(row.param.name); });

// The line is returned with eof set but not fail. Only the following call reports the end.
TEST(ReadDisplayLine, ALastLineWithoutNewlineLeavesTheEndNotedButNoFailure) {
    std::istringstream input("last");
    std::string line;
    ASSERT_TRUE(ReadDisplayLine(input, line));
    EXPECT_EQ(line, "last");
    EXPECT_TRUE(input.eof());
    EXPECT_FALSE(input.fail());
    EXPECT_FALSE(ReadDisplayLine(input, line));
}

// After a 4000-byte line, the read has consumed the skipped 2980 bytes and their newline. So the
// next getline starts at "second".
TEST(ReadDisplayLine, LeavesTheLinesAfterItForTheNextRead) {
    std::istringstream input(Xs(4000) + "\nsecond\nthird\n");
    std::string line;
    ASSERT_TRUE(ReadDisplayLine(input, line));
    std::string rest;
    std::getline(input, rest);
    EXPECT_EQ(rest, "second");
}

}  // namespace
}  // namespace lcd::testing
