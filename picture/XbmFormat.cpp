// SPDX-License-Identifier: GPL-3.0-or-later
// An X bitmap, 1 = lit (the foreground), as GIMP and ImageMagick read it: each row left to right, the
// leftmost pixel in the lowest bit.

#include <array>

#include "picture/HexBytes.h"
#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Xbm(const PageBuffer& pages, const std::string&, const std::string& name,
                const PictureFileOptions&) {
    std::string out = "#define " + name + "_width 128\n#define " + name + "_height 64\n";
    out += "static unsigned char " + name + "_bits[] = {\n";
    std::array<std::uint8_t, DisplayColumns / 8 * DisplayRows> bits{};
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            if (IsLit(pages, column, row)) {
                bits[static_cast<std::size_t>(row * DisplayColumns / 8 + column / 8)] |=
                    static_cast<std::uint8_t>(1U << (column % 8));
            }
        }
    }
    AppendHexBytes(out, bits.data(), bits.size());
    out += "};\n";
    return out;
}

}  // namespace

extern const PictureFormat XbmFormat{".xbm", "X bitmaps", &Xbm, nullptr, true, false};

}  // namespace lcd
