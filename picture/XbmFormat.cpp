// SPDX-License-Identifier: GPL-3.0-or-later
// An X bitmap of the picture's size, 1 = lit (the foreground), as GIMP and ImageMagick read it: each row
// left to right, the leftmost pixel in the lowest bit, padded to a whole byte.

#include <vector>

#include "picture/HexBytes.h"
#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Xbm(const PageBuffer& pages, CanvasSize size, const std::string&, const std::string& name,
                const PictureFileOptions&) {
    std::string out = "#define " + name + "_width " + std::to_string(size.width) + "\n#define " + name +
                      "_height " + std::to_string(size.height) + "\n";
    out += "static unsigned char " + name + "_bits[] = {\n";
    const int rowBytes = (size.width + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes * size.height));
    for (int row = 0; row < size.height; ++row) {
        for (int column = 0; column < size.width; ++column) {
            if (IsLit(pages, column, row, size.width)) {
                bits[static_cast<std::size_t>(row * rowBytes + column / 8)] |=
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
