// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fonts from font files (anything FreeType reads: TrueType, OpenType, BDF, PCF, gzip-compressed PCF ...),
// drawn without smoothing at a pixel size into the display's layout, for firmware's font tables (lcdctl
// font) and for text written with them (lcdctl text --font).

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/CharacterRanges.h"

namespace lcd {

// One character drawn: `width` columns, each a column byte in every page of the font, page after page as
// on the display: byte page * width + column, bit 0 the page's top row, 1 lit. The columns run from the
// pen's position to where the next character starts (its advance), widened to hold any part that reaches
// past either end, so characters drawn back to back lose no pixel.
struct FontGlyph {
    char32_t code = 0;
    std::uint8_t width = 0;
    std::vector<std::uint8_t> bytes;
};

struct BitmapFont {
    std::string name;  // the family and style, "DejaVu Sans Book"
    unsigned pixelSize = 0;
    // The rows every glyph has: from the highest lit row of any glyph drawn to the lowest, so that no
    // pixel is lost and no row is wasted; `baseline` of them lie above the baseline.
    unsigned height = 0;
    unsigned baseline = 0;
    std::vector<FontGlyph> glyphs;  // in order of their codes
    // Codes asked for that the font has no glyph for, in order.
    std::vector<char32_t> missing;

    // The pages a glyph takes: height rows, 8 a page.
    unsigned Pages() const { return (height + 7) / 8; }
    // The glyph of a code, or null when the font has none (a binary search of `glyphs`).
    const FontGlyph* Find(char32_t code) const;
};

// A font file that cannot be read or drawn as asked; the message names the file.
class FontError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The pixel sizes a font can be drawn at.
inline constexpr unsigned MinFontPixels = 1;
inline constexpr unsigned MaxFontPixels = 255;

// Draws the characters of `ranges` that the font has, at `pixelSize` pixels a line (a scalable font's
// em; a bitmap font's strike of that size), each pixel lit or unlit as FreeType's monochrome rendering
// gives it (a strike in gray levels is cut at half). Codes are Unicode through the font's Unicode
// character map; a font without one is read through its first map, in its own codes.
// Throws FontError, naming the file, when it cannot be read (missing, not a regular file, over 256 MB, no
// font FreeType knows, damaged or cut short), when a bitmap font has no strike of that size (naming the sizes
// it has), when the font has none of the characters, when a glyph cannot be drawn, or when the glyphs would
// stand more than the display's 64 rows or a glyph span more than its 128 columns.
BitmapFont LoadFontFile(const std::string& path, unsigned pixelSize, std::span<const CharacterRange> ranges);

// "U+00B0", as messages name a character.
std::string CodeName(char32_t code);

}  // namespace lcd
