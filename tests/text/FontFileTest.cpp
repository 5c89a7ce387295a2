// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts from font files: the hand-drawn BDF font glyph by glyph in the display's layout, and every font
// file or size that cannot be used giving one message that names the file.
#include "text/FontFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "TinyFont.h"

namespace lcd::testing {
namespace {

// A fixed Debian path. Tests that need this font fail with an installation hint rather than being
// skipped.
const std::string DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

::testing::AssertionResult DejaVuInstalled() {
    // Returning an AssertionResult lets ASSERT_TRUE print the hint as its failure message.
    if (std::filesystem::exists(DejaVuSans)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << DejaVuSans
           << " is missing: install Debian's package fonts-dejavu-core (scripts/ensure-packages.sh "
           << "test installs it)";
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// By default the whole range from 0 to LastCodePoint is requested, so every glyph of the tiny font
// loads at 10 px, its only size.
BitmapFont TinyFont(std::vector<CharacterRange> ranges = {{0, LastCodePoint}}) {
    return LoadFontFile(TinyFontPath(), TinyPixelSize, ranges);
}

// 8 rows above the baseline plus 2 below (from '|') give a height of 10. Ten rows need two 8-row
// pages.
TEST(FontFile, TheGlyphsStandTheRowsOfTheTallestAboveAndBelowTheBaseline) {
    const BitmapFont font = TinyFont();
    EXPECT_EQ(font.height, 10u);
    EXPECT_EQ(font.baseline, 8u);
    EXPECT_EQ(font.Pages(), 2u);
    EXPECT_EQ(font.pixelSize, 10u);
    EXPECT_EQ(font.name, "Tiny Regular");
}

// Glyphs come back in code order, the same order as TinyGlyphs, so they are compared index by
// index.
TEST(FontFile, EveryGlyphIsItsColumnsPageAfterPageAsDrawnByHand) {
    const BitmapFont font = TinyFont();
    ASSERT_EQ(font.glyphs.size(), TinyGlyphs().size());
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        const TinyGlyph& expected = TinyGlyphs()[i];
        SCOPED_TRACE(CodeName(expected.code));
        EXPECT_EQ(font.glyphs[i].code, expected.code);
        EXPECT_EQ(font.glyphs[i].width, expected.width);
        EXPECT_EQ(font.glyphs[i].bytes, TinyBytes(expected));
    }
}

// Spelled out byte by byte, so that the layout itself (pages after each other, bit 0 on top) is pinned
// down apart from the helper above.
TEST(FontFile, ADescenderCrossesIntoTheSecondPage) {
    // '|' keeps the rows of the whole font.
    const BitmapFont font = TinyFont({{U'g', U'j'}, {U'|', U'|'}});
    // For 'g', top 5 with baseline 8 puts its first row at font row 3. Column 0 lights rows 4, 5
    // and 8. Rows 4 and 5 set bits 4 and 5 of page 0 (0x30), and row 8 sets bit 0 of page 1 at
    // index 5 + 0 (0x01). Column 4 is advance only, so it stays 0.
    ASSERT_NE(font.Find(U'g'), nullptr);
    EXPECT_EQ(font.Find(U'g')->bytes,
              (std::vector<std::uint8_t>{0x30, 0x48, 0x48, 0xF8, 0x00, 0x01, 0x02, 0x02, 0x01, 0x00}));
    ASSERT_NE(font.Find(U'j'), nullptr);
    // For 'j', top 7 puts its first row at font row 1. Column 1 lights rows 1 and 3-7, giving
    // 0xFA, plus row 8, which is bit 0 of page 1 (0x01 at index 5). Column 0 lights only row 9,
    // giving 0x02 at index 4.
    EXPECT_EQ(font.Find(U'j')->bytes,
              (std::vector<std::uint8_t>{0x00, 0xFA, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00}));
}

// Height and baseline come only from the glyphs asked for. Here 'H' and 'i' both have top 7 and
// nothing below the baseline, so there are 7 rows and a single page.
TEST(FontFile, TheRowsFollowTheGlyphsAskedFor) {
    // Without '|' and 'g', nothing reaches below the baseline and 'H' is the tallest.
    const BitmapFont font = TinyFont({{U'H', U'H'}, {U'i', U'i'}});
    EXPECT_EQ(font.height, 7u);
    EXPECT_EQ(font.baseline, 7u);
    EXPECT_EQ(font.Pages(), 1u);
    ASSERT_NE(font.Find(U'i'), nullptr);
    // 'i' has left 1, so column 1 holds its rows 0 and 2-6: bits 0 and 2-6 give 0x7D. Columns 0
    // and 2 are empty within its width of 3.
    EXPECT_EQ(font.Find(U'i')->bytes, (std::vector<std::uint8_t>{0x00, 0x7D, 0x00}));
}

// Of 'E' to 'I' the font has only 'H', and of 0x2190 to 0x2193 only 0x2192. The other codes are
// listed in missing in ascending order and have no glyph.
TEST(FontFile, CodesTheFontLacksAreListedAndLeftOut) {
    const BitmapFont font = TinyFont({{U'E', U'I'}, {0x2190, 0x2193}});
    std::vector<char32_t> codes;
    for (const FontGlyph& glyph : font.glyphs) {
        codes.push_back(glyph.code);
    }
    EXPECT_EQ(codes, (std::vector<char32_t>{U'H', 0x2192}));
    EXPECT_EQ(font.missing, (std::vector<char32_t>{U'E', U'F', U'G', U'I', 0x2190, 0x2191, 0x2193}));
    EXPECT_EQ(font.Find(U'E'), nullptr);
}

// The ranges overlap and are given out of order, yet each glyph appears once, sorted by code.
// Codes between 'H' and 'i' that the font lacks are simply absent.
TEST(FontFile, OverlappingRangesDrawEachCharacterOnce) {
    const BitmapFont font = TinyFont({{U'g', U'j'}, {U'H', U'i'}, {U'i', U'i'}});
    std::vector<char32_t> codes;
    for (const FontGlyph& glyph : font.glyphs) {
        codes.push_back(glyph.code);
    }
    EXPECT_EQ(codes, (std::vector<char32_t>{U'H', U'g', U'i', U'j'}));
}

// A character-cell font has a fixed pixel size, so it is asked for at its own 13 px. The 95 glyphs
// are the printable ASCII codes 32 to 126.
TEST(FontFile, AGzippedPcfFontIsReadAtItsOwnSize) {
    const std::string pcf = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(pcf))
        << pcf
        << " is missing: install Debian's package xfonts-base (scripts/ensure-packages.sh test installs it)";
    const BitmapFont font = LoadFontFile(pcf, 13, PrintableAscii);
    EXPECT_EQ(font.glyphs.size(), 95u);
    EXPECT_TRUE(font.missing.empty());
    // Every character of a character-cell font is one cell, 6 columns by 13 rows, 11 above the baseline.
    EXPECT_EQ(font.height, 13u);
    EXPECT_EQ(font.baseline, 11u);
    for (const FontGlyph& glyph : font.glyphs) {
        EXPECT_EQ(glyph.width, 6) << CodeName(glyph.code);
    }
}

// One unusable font case. pixelSize and ranges are passed to LoadFontFile, and says is a fragment
// the error message must contain.
struct BadFont {
    const char* name;
    // Makes the file in the scratch folder and returns its path.
    std::string (*make)(const ScratchDirectory& scratch);
    unsigned pixelSize;
    std::vector<CharacterRange> ranges;
    const char* says;
    // Set when the file is made from DejaVu Sans, so the test stops with the installation hint
    // before trying to load it.
    bool needsDejaVu;
};

class BadFontTest : public ::testing::TestWithParam<BadFont> {};

// Each error must be a FontError whose single-line message contains the expected fragment and the
// path in single quotes.
TEST_P(BadFontTest, IsOneMessageNamingTheFile) {
    if (GetParam().needsDejaVu) {
        ASSERT_TRUE(DejaVuInstalled());
    }
    const ScratchDirectory scratch;
    const std::string path = GetParam().make(scratch);
    // If nothing is thrown, the test reports a failure. Any exception other than FontError escapes
    // the catch and fails the test through gtest.
    try {
        LoadFontFile(path, GetParam().pixelSize, GetParam().ranges);
        ADD_FAILURE() << "no error";
    } catch (const FontError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
        EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// Keeping the first half of a real file leaves a readable start with missing data, which must be
// reported as "cut short".
std::string CutDejaVu(const ScratchDirectory& scratch) {
    std::vector<std::uint8_t> bytes = FileBytes(DejaVuSans);
    bytes.resize(bytes.size() / 2);
    return scratch.Write("cut.ttf", bytes);
}

std::string CutTiny(const ScratchDirectory& scratch) {
    std::vector<std::uint8_t> bytes = FileBytes(TinyFontPath());
    bytes.resize(bytes.size() / 2);
    return scratch.Write("cut.bdf", bytes);
}

// Folder passes the scratch directory itself. BitmapFontAtAnotherSize asks the 10 px tiny font for
// 12 px. NoneOfTheCharacters asks for 'A' to 'G', none of which the tiny font has. The last two
// rows scale one DejaVu glyph until it exceeds the display's 64 rows or 128 columns.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFontTest,
    ::testing::Values(BadFont{"Missing", [](const ScratchDirectory& s) { return s.Path("none.ttf"); }, 12,
                              PrintableAscii, "No such file or directory", false},
                      BadFont{"Folder", [](const ScratchDirectory& s) { return s.Root(); }, 12,
                              PrintableAscii, "is not a regular file", false},
                      BadFont{"NamedPipe", [](const ScratchDirectory& s) { return s.Fifo("pipe.ttf"); }, 12,
                              PrintableAscii, "is not a regular file", false},
                      BadFont{"Empty", [](const ScratchDirectory& s) { return s.Write("empty.ttf", {}); }, 12,
                              PrintableAscii, "is empty", false},
                      BadFont{"NoFont",
                              [](const ScratchDirectory& s) {
                                  // A few bytes of plain text, which no font loader can read.
                                  return s.Write("text.ttf", {'h', 'e', 'l', 'l', 'o', '\n'});
                              },
                              12, PrintableAscii, "is no font FreeType reads", false},
                      BadFont{"TrueTypeCutShort", &CutDejaVu, 12, PrintableAscii, "cut short", true},
                      BadFont{"BdfCutShort", &CutTiny, 10, PrintableAscii, "cut short", false},
                      BadFont{"BitmapFontAtAnotherSize",
                              [](const ScratchDirectory&) { return TinyFontPath(); }, 12, PrintableAscii,
                              "is a bitmap font of 10 px only, not 12 px", false},
                      BadFont{"NoneOfTheCharacters",
                              [](const ScratchDirectory&) { return TinyFontPath(); },
                              10,
                              {{U'A', U'G'}},
                              "has none of the characters asked for",
                              false},
                      BadFont{"TallerThanTheDisplay",
                              [](const ScratchDirectory&) { return DejaVuSans; },
                              100,
                              {{U'|', U'|'}},
                              "rows tall, more than the display's 64",
                              true},
                      BadFont{"WiderThanTheDisplay",
                              [](const ScratchDirectory&) { return DejaVuSans; },
                              150,
                              {{0x2014, 0x2014}},
                              "columns wide, more than the display's 128",
                              true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
