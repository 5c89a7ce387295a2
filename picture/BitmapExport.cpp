// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmapExport.h"

namespace lcd {
namespace {

void PutLittle(BMPFileBuffer& file, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

constexpr std::uint32_t PixelsPerMetreAt72Dpi = 2835;

void PutHeader(BMPFileBuffer& file) {
    file[0] = 'B';
    file[1] = 'M';
    PutLittle(file, 2, BMPFileSize, 4);
    PutLittle(file, 10, BMPHeaderSize, 4);
    PutLittle(file, 14, 40, 4);  // information header size
    PutLittle(file, 18, DisplayColumns, 4);
    PutLittle(file, 22, DisplayRows, 4);  // positive: bottom row first
    PutLittle(file, 26, 1, 2);            // planes
    PutLittle(file, 28, 1, 2);            // bits per pixel
    PutLittle(file, 30, 0, 4);            // no compression
    PutLittle(file, 34, BMPFileSize - BMPHeaderSize, 4);
    PutLittle(file, 38, PixelsPerMetreAt72Dpi, 4);
    PutLittle(file, 42, PixelsPerMetreAt72Dpi, 4);
    PutLittle(file, 46, 2, 4);  // colours used
    PutLittle(file, 50, 2, 4);  // colours important
    // Palette: entry 0 black (54-57 stay zero), entry 1 white; blue, green, red, unused.
    file[58] = 0xFF;
    file[59] = 0xFF;
    file[60] = 0xFF;
}

}  // namespace

BMPFileBuffer MakeBMPFile(const PageBuffer& pages) {
    BMPFileBuffer file{};
    PutHeader(file);
    for (int row = 0; row < DisplayRows; ++row) {
        const std::size_t rowStart =
            BMPHeaderSize + BMPRowBytes * static_cast<std::size_t>(DisplayRows - 1 - row);
        for (int x = 0; x < DisplayColumns; ++x) {
            const bool lit =
                (pages[static_cast<std::size_t>((row / 8) * DisplayColumns + x)] >> (row % 8)) & 1;
            if (!lit) {
                file[rowStart + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return file;
}

}  // namespace lcd
