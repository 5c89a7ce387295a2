// SPDX-License-Identifier: GPL-3.0-or-later
// A binary PBM (P4) of the picture's size, 1 = lit (black): each row left to right, the leftmost pixel in
// the highest bit, padded to a whole byte.

#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Pbm(const PageBuffer& pages, CanvasSize size, const std::string&, const std::string&,
                const PictureFileOptions&) {
    std::string out = "P4\n" + std::to_string(size.width) + " " + std::to_string(size.height) + "\n";
    for (int row = 0; row < size.height; ++row) {
        for (int byte = 0; byte < (size.width + 7) / 8; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int column = byte * 8 + bit;
                bits = (bits << 1) | (column < size.width && IsLit(pages, column, row, size.width) ? 1U : 0U);
            }
            out += static_cast<char>(bits);
        }
    }
    return out;
}

}  // namespace

extern const PictureFormat PbmFormat{".pbm", "PBM images", &Pbm, nullptr, false, false};

}  // namespace lcd
