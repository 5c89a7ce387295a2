// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "DisplayPicture.h"
#include "TinyFont.h"

namespace lcd::testing {

// A line of the hand-drawn tiny font as the display shows it: its glyphs back to back from column x, the
// font's top row at row `top`, cut at the right edge and the bottom; a character it lacks is left out.
// Returns the column after the line.
inline int DrawTiny(Picture& picture, int x, int top, std::u32string_view text) {
    for (const char32_t code : text) {
        if (code == U'Z') {  // the one lacking character the tests use
            continue;
        }
        const TinyGlyph& glyph = TinyGlyphOf(code);
        for (int row = 0; row < TinyHeight && top + row < 64; ++row) {
            for (int column = 0; column < glyph.width && x + column < 128; ++column) {
                if (glyph.Lit(column, row)) {
                    picture.Set(x + column, top + row);
                }
            }
        }
        x += glyph.width;
    }
    return x;
}

// The picture as lcdctl's .txt files and the tests' own dumps write it: 64 lines of 128 '#' or '.'.
inline std::string AsText(const Picture& picture) {
    std::ostringstream text;
    text << picture;
    return text.str();
}

}  // namespace lcd::testing
