// SPDX-License-Identifier: GPL-3.0-or-later
// Glyphs drawn from real font files compared with the same glyphs drawn by Pillow (Debian's python3-pil),
// through FreeType for DejaVu Sans and through its own PCF reader for X11's fixed font: each glyph as its
// lit pixels, and where they lie from the pen and the baseline.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GlyphInk.h"
#include "OutsideProgram.h"
#include "picture/ProgramRun.h"

namespace lcd::testing {
namespace {

const std::string FixedPcf = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
// Debian's own Python, which python3-pil installs Pillow for, whatever python3 comes first on PATH.
const std::string DebianPython = "/usr/bin/python3";

// The glyph as this program drew it. Its columns start at the pen for every glyph compared here (none
// reaches left of it).
Ink GlyphInk(const FontGlyph& glyph, const BitmapFont& font) {
    return InkOf(
        static_cast<int>(font.height), glyph.width,
        [&](int column, int row) { return GlyphLit(glyph, column, row); }, 0,
        static_cast<int>(font.baseline));
}

// What draw_glyphs.py printed, by code.
std::map<char32_t, Ink> ReadInks(const std::string& output) {
    std::map<char32_t, Ink> inks;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream head(line);
        std::string code;
        std::string left;
        head >> code >> left;
        const auto key = static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16));
        Ink& ink = inks[key];
        if (left == "empty") {
            continue;
        }
        ink.left = std::stoi(left);
        head >> ink.top;
        while (std::getline(lines, line) && !line.empty()) {
            ink.rows.push_back(line);
        }
    }
    return inks;
}

::testing::AssertionResult PillowInstalled() {
    if (RunProgram(DebianPython + " -c 'import PIL' 2>/dev/null").status == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << MissingProgram(DebianPython + " with Pillow", "python3-pil");
}

std::string CodeList(const std::vector<char32_t>& codes) {
    std::string list;
    for (const char32_t code : codes) {
        list += " " + std::to_string(static_cast<unsigned>(code));
    }
    return list;
}

void ExpectSameInk(const BitmapFont& font, const std::vector<char32_t>& codes,
                   const std::string& pillowOutput) {
    const std::map<char32_t, Ink> pillow = ReadInks(pillowOutput);
    ASSERT_EQ(pillow.size(), codes.size()) << pillowOutput;
    for (const char32_t code : codes) {
        SCOPED_TRACE(CodeName(code));
        const FontGlyph* glyph = font.Find(code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(GlyphInk(*glyph, font), pillow.at(code));
    }
}

// Letters with a descender, capitals, an accented letter, signs and the space. Pillow places each glyph
// from its outline's box with a rounding of its own, which can put a glyph whose edges fall between pixels
// one pixel off from where FreeType's monochrome drawing (and ImageMagick's) puts it; DejaVu's hinting puts
// the edges of these on whole pixels. Box-drawing pieces, whose edges do not lie there, are compared with
// ImageMagick's drawing instead (FontImageMagickTest.cpp).
const std::vector<char32_t> SansCodes{U'g', U'A', U'W', U'@', U'&', U'5', 0xE9, 0xDF, 0xBD, 0x20AC, U' '};

TEST(FontRendering, DejaVuSansAt12PixelsIsDrawnAsPillowDrawsItWithoutSmoothing) {
    ASSERT_TRUE(FontInstalled(DejaVuSans, "fonts-dejavu-core"));
    ASSERT_TRUE(PillowInstalled());
    const BitmapFont font = LoadFontFile(DejaVuSans, 12, EachOf(SansCodes));
    const ProgramRun pillow = RunProgram(DebianPython + " " + ShellQuoted(LCD_DRAW_GLYPHS) + " truetype " +
                                         ShellQuoted(DejaVuSans) + " 12" + CodeList(SansCodes));
    ASSERT_EQ(pillow.status, 0) << pillow.output;
    ExpectSameInk(font, SansCodes, pillow.output);
}

// Latin-1 as the ISO 8859-1 font has it; both programs read the file's own character map.
const std::vector<char32_t> FixedCodes{U'g', U'A', U'@', U'|', 0xB0, 0xE9, 0xDF, U' '};

TEST(FontRendering, XFixedFontIsDrawnAsPillowsOwnPcfReaderReadsIt) {
    ASSERT_TRUE(FontInstalled(FixedPcf, "xfonts-base"));
    ASSERT_TRUE(PillowInstalled());
    const BitmapFont font = LoadFontFile(FixedPcf, 13, EachOf(FixedCodes));
    const ProgramRun pillow = RunProgram(DebianPython + " " + ShellQuoted(LCD_DRAW_GLYPHS) + " pcf " +
                                         ShellQuoted(FixedPcf) + CodeList(FixedCodes));
    ASSERT_EQ(pillow.status, 0) << pillow.output;
    ExpectSameInk(font, FixedCodes, pillow.output);
}

}  // namespace
}  // namespace lcd::testing
