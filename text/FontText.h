// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FontFile.h"

namespace lcd {

class DisplayBus;

// The glyph a character is drawn with: its own, or the font's '?' when it has none (null when it lacks
// that too, and the character is left out).
const FontGlyph* GlyphToDraw(const BitmapFont& font, char32_t code);

// One line in a font drawn from a font file, its top row the top of `page`, from column x: for each page
// of the font, the glyphs' bytes of that page back to back, cut at the right edge; pages past the
// display's last are left out.
void PrintFontText(DisplayBus& bus, const BitmapFont& font, std::uint8_t x, std::uint8_t page,
                   std::u32string_view text);

}  // namespace lcd
