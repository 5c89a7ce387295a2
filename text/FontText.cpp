// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontText.h"

#include "bus/ControllerAddressing.h"
#include "bus/DisplayBus.h"
#include "bus/PageBuffer.h"

namespace lcd {

const FontGlyph* GlyphToDraw(const BitmapFont& font, char32_t code) {
    const FontGlyph* glyph = font.Find(code);
    return glyph != nullptr ? glyph : font.Find(U'?');
}

void PrintFontText(DisplayBus& bus, const BitmapFont& font, std::uint8_t x, std::uint8_t page,
                   std::u32string_view text) {
    for (unsigned fontPage = 0; fontPage < font.Pages() && page + fontPage < DisplayPages; ++fontPage) {
        SetLCDColumn(bus, x);
        SetLCDPage(bus, static_cast<std::uint8_t>(page + fontPage));
        for (const char32_t code : text) {
            // Past the edge the bus sends nothing, so the rest of a long line would only cost time.
            if (bus.CurrentColumn >= DisplayColumns) {
                break;
            }
            if (const FontGlyph* glyph = GlyphToDraw(font, code)) {
                bus.WriteLCDData(glyph->bytes.data() + fontPage * glyph->width, glyph->width);
            }
        }
    }
}

}  // namespace lcd
