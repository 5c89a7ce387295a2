// SPDX-License-Identifier: GPL-3.0-or-later
#include "BitmapExport.h"

#include <algorithm>

namespace lcd {
namespace {

// Least significant byte first, as BMP stores numbers; 2835 written as 4 bytes gives 13 0B 00 00.
void PutLittle(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded to 2835.
constexpr std::uint32_t PixelsPerMetreAt72Dpi = 2835;

// Each row of a bitmap takes a whole number of 32-bit words.
std::size_t RowBytes(int width) {
    // For example, width 128 takes 16 bytes, width 100 takes (131 / 32) * 4 = 16 bytes, and width
    // 33 takes 8 bytes.
    return static_cast<std::size_t>((width + 31) / 32 * 4);
}

void PutHeader(std::vector<std::uint8_t>& file, CanvasSize size) {
    // The vector must already have its final size, because the header's size fields are taken from
    // it.
    const auto fileSize = static_cast<std::uint32_t>(file.size());
    file[0] = 'B';
    file[1] = 'M';
    PutLittle(file, 2, fileSize, 4);
    PutLittle(file, 10, BMPHeaderSize, 4);
    PutLittle(file, 14, 40, 4);  // information header size
    PutLittle(file, 18, static_cast<std::uint32_t>(size.width), 4);
    PutLittle(file, 22, static_cast<std::uint32_t>(size.height), 4);  // positive: bottom row first
    PutLittle(file, 26, 1, 2);                                        // planes
    PutLittle(file, 28, 1, 2);                                        // bits per pixel
    PutLittle(file, 30, 0, 4);                                        // no compression
    // The image-size field counts the pixel bytes after the header.
    PutLittle(file, 34, fileSize - static_cast<std::uint32_t>(BMPHeaderSize), 4);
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

std::vector<std::uint8_t> MakeOneBitBitmap(const PageBuffer& pages, CanvasSize size) {
    const std::size_t rowBytes = RowBytes(size.width);
    // The vector starts zeroed, so every pixel starts as bit 0, black; only unlit pixels get a bit
    // set.
    std::vector<std::uint8_t> file(BMPHeaderSize + rowBytes * static_cast<std::size_t>(size.height));
    PutHeader(file, size);
    for (int row = 0; row < size.height; ++row) {
        // Image row 0 lands in the last file row, because the bitmap stores its bottom row first.
        const std::size_t rowStart =
            BMPHeaderSize + rowBytes * static_cast<std::size_t>(size.height - 1 - row);
        for (int x = 0; x < size.width; ++x) {
            // Row 10 at column 3 is bit 2 of byte width + 3, that is page 1.
            const bool lit = (pages[static_cast<std::size_t>((row / 8) * size.width + x)] >> (row % 8)) & 1;
            if (!lit) {
                file[rowStart + static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return file;
}

BMPFileBuffer MakeBMPFile(const PageBuffer& pages) {
    const std::vector<std::uint8_t> bitmap = MakeOneBitBitmap(pages, CanvasSize{});
    // The brace initialiser zeroes the buffer, so any bytes beyond the bitmap stay zero.
    BMPFileBuffer file{};
    std::copy(bitmap.begin(), bitmap.end(), file.begin());
    return file;
}

}  // namespace lcd
