// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Glyphs compared as their lit pixels cut to their bounding box, for the tests that hold this program's
// drawing of a real font against another program's.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "text/FontFile.h"

namespace lcd::testing {

inline const std::string DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Lit pixels cut to their bounding box, and where that box lies: `left` columns right of the pen, its top
// row `top` rows above the baseline.
struct Ink {
    int left = 0;
    int top = 0;
    std::vector<std::string> rows;  // '#' lit, '.' not; empty when nothing is lit
    friend bool operator==(const Ink&, const Ink&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Ink& ink) {
    out << "left " << ink.left << ", top " << ink.top << "\n";
    for (const std::string& row : ink.rows) {
        out << row << "\n";
    }
    return out;
}

// The ink of a picture of `rows` x `columns` pixels, the pen at column penColumn and the baseline under row
// baselineRow - 1.
inline Ink InkOf(int rows, int columns, const std::function<bool(int, int)>& lit, int penColumn,
                 int baselineRow) {
    int firstRow = -1;
    int lastRow = -1;
    int firstColumn = columns;
    int lastColumn = -1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (lit(column, row)) {
                firstRow = firstRow < 0 ? row : firstRow;
                lastRow = row;
                firstColumn = std::min(firstColumn, column);
                lastColumn = std::max(lastColumn, column);
            }
        }
    }
    Ink ink;
    if (firstRow < 0) {
        return ink;
    }
    ink.left = firstColumn - penColumn;
    ink.top = baselineRow - firstRow;
    for (int row = firstRow; row <= lastRow; ++row) {
        std::string text;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            text += lit(column, row) ? '#' : '.';
        }
        ink.rows.push_back(text);
    }
    return ink;
}

// Whether a glyph drawn by this program lights a pixel of its box, row 0 the font's top row.
inline bool GlyphLit(const FontGlyph& glyph, int column, int row) {
    return (glyph.bytes[static_cast<std::size_t>((row / 8) * glyph.width + column)] >> (row % 8) & 1) != 0;
}

inline ::testing::AssertionResult FontInstalled(const std::string& path, const std::string& package) {
    if (std::filesystem::exists(path)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << path << " is missing: install Debian's package " << package
                                         << " (scripts/ensure-packages.sh test installs it)";
}

inline std::vector<CharacterRange> EachOf(const std::vector<char32_t>& codes) {
    std::vector<CharacterRange> ranges;
    for (const char32_t code : codes) {
        ranges.push_back({code, code});
    }
    return ranges;
}

}  // namespace lcd::testing
