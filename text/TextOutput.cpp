// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextOutput.h"

#include <algorithm>

#include "LargeFont.h"
#include "SmallFont.h"
#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/PageBuffer.h"

namespace lcd {
namespace {

// Unlike the public DrawnPart, this one counts bytes: the text ends at its first zero byte or
// after MaxTextLength bytes, whichever comes first. With no zero byte, find gives npos and the min
// yields the whole size, so a 300-byte text is drawn as its first 255.
std::string_view DrawnPart(std::string_view text) {
    const std::size_t end = std::min(text.find('\0'), text.size());
    return text.substr(0, std::min(end, MaxTextLength));
}

std::uint8_t CodeOf(char c) {
    return static_cast<std::uint8_t>(c);
}

// SmallFontGlyph gives the placeholder box for any code the table lacks, so every byte value can
// be passed here.
void WriteSmallGlyph(DisplayBus& bus, std::uint8_t c) {
    const SmallGlyph& glyph = SmallFontGlyph(c);
    bus.WriteLCDData(glyph.data(), static_cast<std::uint32_t>(glyph.size()));
}

bool PastRightEdge(const DisplayBus& bus) {
    return bus.CurrentColumn >= DisplayColumns;
}

}  // namespace

void SetLCDXY(DisplayBus& bus, std::uint8_t x, std::uint8_t y) {
    SetLCDColumn(bus, static_cast<std::uint8_t>(SmallCellWidth * x));
    SetLCDPage(bus, y);
}

// Each character takes six columns, its five glyph columns and then the one blank column written
// after it.
void PrintLCDText(DisplayBus& bus, std::string_view text) {
    constexpr std::uint8_t blankColumn = 0x00;
    for (const char c : DrawnPart(text)) {
        WriteSmallGlyph(bus, CodeOf(c));
        bus.WriteLCDData(&blankColumn, 1);
    }
}

void PrintLCDChar(DisplayBus& bus, std::uint8_t x, std::uint8_t page, std::uint8_t c) {
    SetLCDColumn(bus, x);
    SetLCDPage(bus, page);
    WriteSmallGlyph(bus, c);
}

// The uint8 column wraps, so x = 250 puts the second character at (250 + 6) mod 256 = 0.
void PrintLCDTextAt(DisplayBus& bus, std::uint8_t x, std::uint8_t page, std::string_view text) {
    std::uint8_t column = x;
    for (const char c : DrawnPart(text)) {
        PrintLCDChar(bus, column, page, CodeOf(c));
        column = static_cast<std::uint8_t>(column + SmallCellWidth);
    }
}

void PrintLCDLargeText(DisplayBus& bus, std::uint8_t x, std::uint8_t page, std::string_view text) {
    SetLCDColumn(bus, x);
    SetLCDPage(bus, page);
    for (const char c : DrawnPart(text)) {
        // Past the edge the bus sends nothing, so the rest of a long line would only cost time.
        if (PastRightEdge(bus)) {
            return;
        }
        // The large font has an entry for each of the 256 byte values, so any character indexes
        // it.
        const LargeGlyph& glyph = LargeFont[CodeOf(c)];
        bus.WriteLCDData(glyph.data(), static_cast<std::uint32_t>(glyph.size()));
    }
}

}  // namespace lcd
