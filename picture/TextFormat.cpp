// SPDX-License-Identifier: GPL-3.0-or-later
// The picture as text: a line for each row (64 of 128 characters for the display), '#' lit and '.' unlit,
// for pasting into a message or a test.

#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Text(const PageBuffer& pages, CanvasSize size, const std::string&, const std::string&,
                 const PictureFileOptions&) {
    std::string out;
    out.reserve(static_cast<std::size_t>(size.height * (size.width + 1)));
    for (int row = 0; row < size.height; ++row) {
        for (int column = 0; column < size.width; ++column) {
            out += IsLit(pages, column, row, size.width) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

}  // namespace

extern const PictureFormat TextFormat{".txt", "Text pictures", &Text, nullptr, false, false};

}  // namespace lcd
