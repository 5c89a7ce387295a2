// SPDX-License-Identifier: GPL-3.0-or-later
// A line in a font file's font on the bus: each page of the font addressed once, the glyphs' bytes of that
// page back to back, cut at the right edge and at the last page.
#include "text/FontText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextBusEvents.h"
#include "TinyFont.h"
#include "text/TextEncoding.h"

namespace lcd::testing {
namespace {

using ::testing::ElementsAreArray;

constexpr DisplayHalf L = DisplayHalf::Left;
constexpr DisplayHalf R = DisplayHalf::Right;

const BitmapFont& Tiny() {
    static const BitmapFont font = LoadFontFile(TinyFontPath(), TinyPixelSize, {{{0, LastCodePoint}}});
    return font;
}

// The bytes of one page of a glyph, from its rows as drawn by hand.
std::vector<std::uint8_t> PageOf(char32_t code, int page) {
    const TinyGlyph& glyph = TinyGlyphOf(code);
    const std::vector<std::uint8_t> bytes = TinyBytes(glyph);
    return {bytes.begin() + page * glyph.width, bytes.begin() + (page + 1) * glyph.width};
}

// Bytes to consecutive columns from `column`, each to the half that owns it.
void AddData(std::vector<BusEvent>& events, int& column, const std::vector<std::uint8_t>& bytes) {
    for (const std::uint8_t byte : bytes) {
        if (column < 128) {
            events.push_back(Data(column < 64 ? L : R, byte));
        }
        ++column;
    }
}

// Set column x (the right half parked at its column 0 while x is in the left one, the left half at its
// last column while x is in the right one), then both halves' page.
void AddAddress(std::vector<BusEvent>& events, std::uint8_t x, std::uint8_t page) {
    if (x < 64) {
        events.insert(events.end(),
                      {Instruction(L, static_cast<std::uint8_t>(0x40 | x)), Instruction(R, 0x40)});
    } else {
        events.insert(events.end(),
                      {Instruction(L, 0x7F), Instruction(R, static_cast<std::uint8_t>(0x40 | (x - 64)))});
    }
    events.insert(events.end(), {Instruction(L, static_cast<std::uint8_t>(0xB8 | page)),
                                 Instruction(R, static_cast<std::uint8_t>(0xB8 | page))});
}

struct LineCase {
    const char* name;
    std::uint8_t x;
    std::uint8_t page;
    std::u32string text;
    std::u32string drawn;  // the glyphs that reach the display, in order
    int pages;             // of the font's two, those on the display
};

class PrintFontTextTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PrintFontTextTest, SendsEachPageOfTheGlyphsBackToBack) {
    RecordedBus rec;
    PrintFontText(rec.bus, Tiny(), GetParam().x, GetParam().page, GetParam().text);
    std::vector<BusEvent> expected;
    for (int page = 0; page < GetParam().pages; ++page) {
        AddAddress(expected, GetParam().x, static_cast<std::uint8_t>(GetParam().page + page));
        int column = GetParam().x;
        for (const char32_t code : GetParam().drawn) {
            AddData(expected, column, PageOf(code, page));
        }
    }
    EXPECT_THAT(Events(rec), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Lines, PrintFontTextTest,
                         ::testing::Values(LineCase{"TwoPages", 0, 0, U"Hig", U"Hig", 2},
                                           LineCase{"AcrossTheMiddle", 60, 2, U"Hi", U"Hi", 2},
                                           // The tiny font has no '?' either.
                                           LineCase{"ALackingCharacterLeftOut", 0, 4, U"iZi", U"ii", 2},
                                           LineCase{"CutAtTheRightEdge", 124, 0, U"Hi", U"H", 2},
                                           LineCase{"OnlyTheFirstPageOnTheLastPage", 10, 7, U"j\u2192",
                                                    U"j\u2192", 1},
                                           LineCase{"EmptyStillAddresses", 5, 1, U"", U"", 2}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GlyphToDraw, ACharacterTheFontLacksIsItsQuestionMark) {
    BitmapFont font;
    font.height = 1;
    font.glyphs = {{U'?', 1, {0x01}}, {U'A', 2, {0x01, 0x01}}};
    ASSERT_NE(GlyphToDraw(font, U'A'), nullptr);
    EXPECT_EQ(GlyphToDraw(font, U'A')->code, U'A');
    ASSERT_NE(GlyphToDraw(font, U'Z'), nullptr);
    EXPECT_EQ(GlyphToDraw(font, U'Z')->code, U'?');
    EXPECT_EQ(GlyphToDraw(Tiny(), U'Z'), nullptr);
}

struct CodesCase {
    const char* name;
    std::string utf8;
    std::u32string codes;
};

class ToCodePointsTest : public ::testing::TestWithParam<CodesCase> {};

TEST_P(ToCodePointsTest, GivesEachCharactersCode) {
    EXPECT_EQ(ToCodePoints(GetParam().utf8), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ToCodePointsTest,
    ::testing::Values(CodesCase{"Ascii", "Hi!", U"Hi!"},
                      CodesCase{"TwoThreeAndFourBytes", "\xC2\xB0\xE2\x96\xB6\xF0\x9F\x98\x80",
                                U"\u00B0\u25B6\U0001F600"},
                      CodesCase{"StrayByteIsTheReplacementCharacter",
                                "a\xFF"
                                "b",
                                U"a\uFFFDb"},
                      CodesCase{"CutSequenceIsTheReplacementCharacter", "a\xE2\x96", U"a\uFFFD\uFFFD"},
                      CodesCase{"TabIsASpace", "a\tb", U"a b"},
                      CodesCase{"ByteOrderMarkDropped", "\xEF\xBB\xBFok", U"ok"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
