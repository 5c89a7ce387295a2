// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The font drawn by hand in tests/data/fonts/tiny.bdf, glyph by glyph as the file gives it, so that a
// test knows what each glyph must look like without asking the code under test. A test target names the
// folder in LCD_FONT_FIXTURES.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lcd::testing {

inline std::string TinyFontPath() {
    return std::string(LCD_FONT_FIXTURES) + "/tiny.bdf";
}

inline constexpr unsigned TinyPixelSize = 10;
// '|' reaches from 8 rows above the baseline to 2 below it, and no glyph further.
inline constexpr int TinyHeight = 10;
inline constexpr int TinyBaseline = 8;

struct TinyGlyph {
    char32_t code;
    int width;  // the columns from the pen to the next character, widened to hold every pixel
    int left;   // the column of the box the rows start at
    int top;    // rows above the baseline of the first row
    std::vector<std::string> rows;

    // Whether the glyph lights a pixel of its box, row 0 being the font's top row.
    bool Lit(int column, int row) const {
        const int r = row - (TinyBaseline - top);
        const int c = column - left;
        return r >= 0 && r < static_cast<int>(rows.size()) && c >= 0 &&
               c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()) &&
               rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == '#';
    }
};

// Every glyph of the font, in order of their codes.
inline const std::vector<TinyGlyph>& TinyGlyphs() {
    static const std::vector<TinyGlyph> glyphs{
        {U' ', 3, 0, 0, {}},
        {U'H', 6, 0, 7, {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {U'g', 5, 0, 5, {".###", "#..#", "#..#", ".###", "...#", "#..#", ".##."}},
        {U'i', 3, 1, 7, {"#", ".", "#", "#", "#", "#", "#"}},
        // Drawn from one column left of the pen: the box starts there.
        {U'j', 4, 0, 7, {".#", "..", ".#", ".#", ".#", ".#", ".#", ".#", "#."}},
        {U'|', 3, 1, 8, std::vector<std::string>(10, "#")},
        // Reaches one column past its advance of 5: the box ends there.
        {U'\u2192', 6, 0, 6, {"...#..", "....#.", "######", "....#.", "...#.."}},
    };
    return glyphs;
}

// A glyph's bytes in the display's layout, from its rows as drawn by hand: its two pages one after the
// other, byte page * width + column, bit 0 the page's top row.
inline std::vector<std::uint8_t> TinyBytes(const TinyGlyph& glyph) {
    std::vector<std::uint8_t> bytes(2 * static_cast<std::size_t>(glyph.width));
    for (int row = 0; row < TinyHeight; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            if (glyph.Lit(column, row)) {
                bytes[static_cast<std::size_t>((row / 8) * glyph.width + column)] |=
                    static_cast<std::uint8_t>(1 << (row % 8));
            }
        }
    }
    return bytes;
}

inline const TinyGlyph& TinyGlyphOf(char32_t code) {
    for (const TinyGlyph& glyph : TinyGlyphs()) {
        if (glyph.code == code) {
            return glyph;
        }
    }
    throw std::out_of_range("the tiny font has no such glyph");
}

}  // namespace lcd::testing
