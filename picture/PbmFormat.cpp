// SPDX-License-Identifier: GPL-3.0-or-later
// A binary PBM (P4), 1 = lit (black): each row left to right, the leftmost pixel in the highest bit.

#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Pbm(const PageBuffer& pages, const std::string&, const std::string&, const PictureFileOptions&) {
    std::string out = "P4\n128 64\n";
    for (int row = 0; row < DisplayRows; ++row) {
        for (int byte = 0; byte < DisplayColumns / 8; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                bits = (bits << 1) | (IsLit(pages, byte * 8 + bit, row) ? 1U : 0U);
            }
            out += static_cast<char>(bits);
        }
    }
    return out;
}

}  // namespace

extern const PictureFormat PbmFormat{".pbm", "PBM images", &Pbm, nullptr, false, false};

}  // namespace lcd
