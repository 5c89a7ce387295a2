// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "text/FontFile.h"

namespace lcd::cli {

// A font as a C header for firmware, every name starting with NAME (an include guard NAME_H around it):
//   NAME_height, NAME_baseline, NAME_pages    the rows of every glyph, how many lie above the baseline,
//                                             and the pages of 8 rows they fill (macros);
//   NAME_glyph_count, NAME_range_count        the sizes of the tables below (macros);
//   uint32_t NAME_ranges[R][3]                the characters: each row a run of codes, its first code, how
//                                             many, and the glyph of the first; in order of their codes;
//   uint8_t NAME_widths[G]                    each glyph's width in columns;
//   uint16_t (or uint32_t) NAME_offsets[G]    where each glyph starts in NAME_bitmaps;
//   uint8_t NAME_bitmaps[]                    the glyphs' bytes: NAME_offsets[glyph] + page * width + column,
//                                             bit 0 the page's top row, 1 lit.
// source: the font file's name as the header's comment gives it. progmem: every table in an AVR's program
// memory.
std::string FontHeaderText(const BitmapFont& font, const std::string& name, const std::string& source,
                           bool progmem);

}  // namespace lcd::cli
