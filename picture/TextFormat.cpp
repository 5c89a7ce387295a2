// SPDX-License-Identifier: GPL-3.0-or-later
// The picture as text: 64 lines of 128 characters, '#' lit and '.' unlit, for pasting into a message or
// a test.

#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Text(const PageBuffer& pages, const std::string&, const std::string&, const PictureFileOptions&) {
    std::string out;
    out.reserve(DisplayRows * (DisplayColumns + 1));
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            out += IsLit(pages, column, row) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

extern const PictureFormat TextFormat{".txt", "Text pictures", &Text, nullptr, false, false};

}  // namespace lcd
