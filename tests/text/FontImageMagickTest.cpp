// SPDX-License-Identifier: GPL-3.0-or-later
// Box-drawing and block pieces of DejaVu Sans at 12 px beside a letter, compared with ImageMagick's label
// of the same two characters drawn without smoothing: the pieces' pixels and where they stand against the
// letter, which ties them to the pen and the baseline whatever margin ImageMagick leaves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GlyphInk.h"
#include "OutsideProgram.h"
#include "picture/ProgramRun.h"

namespace lcd::testing {
namespace {

struct LitPicture {
    int columns = 0;
    int rows = 0;
    std::vector<bool> lit;
    bool At(int column, int row) const { return lit[static_cast<std::size_t>(row * columns + column)]; }
};

// ImageMagick draws the text at 12 px (12 points at 72 dots an inch), without smoothing, as a plain PBM.
LitPicture ImageMagickLabel(const std::string& utf8) {
    const ProgramRun run =
        RunProgram("convert +antialias -background white -fill black -font " + ShellQuoted(DejaVuSans) +
                   " -density 72 -pointsize 12 label:" + ShellQuoted(utf8) + " -compress none pbm:-");
    EXPECT_EQ(run.status, 0);
    std::istringstream text(run.output);
    std::string magic;
    LitPicture picture;
    text >> magic >> picture.columns >> picture.rows;
    EXPECT_EQ(magic, "P1") << run.output;
    for (int i = 0; i < picture.columns * picture.rows; ++i) {
        int pixel = 0;
        text >> pixel;
        picture.lit.push_back(pixel == 1);
    }
    return picture;
}

struct PieceCase {
    const char* name;
    char32_t code;
    const char* utf8;
};

class BoxPieceTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(BoxPieceTest, StandsBesideALetterAsImageMagickDrawsIt) {
    ASSERT_TRUE(FontInstalled(DejaVuSans, "fonts-dejavu-core"));
    ASSERT_TRUE(ProgramInstalled("convert", "imagemagick"));
    const BitmapFont font = LoadFontFile(DejaVuSans, 12, EachOf({U'H', GetParam().code}));
    const FontGlyph* letter = font.Find(U'H');
    const FontGlyph* piece = font.Find(GetParam().code);
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(piece, nullptr);
    // The two glyphs back to back, as a line of them shows on the display.
    const auto ours = [&](int column, int row) {
        return column < letter->width ? GlyphLit(*letter, column, row)
                                      : GlyphLit(*piece, column - letter->width, row);
    };
    const Ink drawn = InkOf(static_cast<int>(font.height), letter->width + piece->width, ours, 0, 0);
    const LitPicture label = ImageMagickLabel(std::string("H") + GetParam().utf8);
    const Ink expected = InkOf(
        label.rows, label.columns, [&](int column, int row) { return label.At(column, row); }, 0, 0);
    EXPECT_EQ(drawn.rows, expected.rows) << "drawn:\n" << drawn << "ImageMagick:\n" << expected;
}

INSTANTIATE_TEST_SUITE_P(Pieces, BoxPieceTest,
                         ::testing::Values(PieceCase{"DoubleCross", 0x256C, "\u256C"},
                                           PieceCase{"LightCross", 0x253C, "\u253C"},
                                           PieceCase{"FullBlock", 0x2588, "\u2588"},
                                           PieceCase{"DoubleCorner", 0x2554, "\u2554"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lcd::testing
