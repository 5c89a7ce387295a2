// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <string>

#include "BitmapImport.h"

namespace lcd {

// The most pixels a bitmap for Show BMP may hold: 8192 x 4096, which at four bytes a pixel is the 128 MB
// Qt's image readers allow a picture by default. Show BMP checks it itself and decodes into a picture of
// its own, so neither Qt's version nor its QT_IMAGEIO_MAXALLOC setting changes which files are taken.
inline constexpr std::int64_t MaxBitmapPixels = std::int64_t{8192} * 4096;

// A bitmap file as Show BMP uses it, all taken from one open of the file: the window previews the picture
// and both faces send the bytes, so what is shown, sent and noted can never come from two different files.
struct BitmapToShow {
    // The first 1086 bytes, zero past the end of a shorter file: what the display is sent.
    BMPFileBuffer fileBytes{};
    // How many of those bytes the file held.
    std::size_t byteCount = 0;
    // Why the display will not show the picture as the preview does; empty when it will.
    std::string note;
    // The note is that the picture has another size or depth than the display's, which the picture
    // converter (the window's Picture from file..., lcdctl image) fits to the display: a face says so.
    bool otherSizeOrDepth = false;
    // The picture's top-left part, at most the size asked for; null when an empty size was asked for.
    QImage preview;
};

// Show BMP's rule for a bitmap file, the same for the window and lcdctl. A file is taken when:
//  - it is a regular file that can be opened and read (a pipe or a device is refused at once);
//  - Qt's BMP reader, with the format forced, finds a picture size in its header;
//  - the picture has at most MaxBitmapPixels pixels;
//  - Qt's BMP reader decodes it. Once a file holds its header and palette whole, the pixel data it lacks
//    reads as zero bytes (palette entry 0 in a one-bit picture), in the preview as on the display, and a
//    pixel the file leaves undefined (a compressed picture may skip some) is a zero byte too: the
//    preview never shows memory the reader did not write.
// Anything else throws std::runtime_error whose text is one line naming the file and the reason.
// Decoding a large picture takes a while (8192 x 4096 at 24 bits, some tenths of a second): this is for a
// command's thread, never the window's.
BitmapToShow ReadBitmapToShow(const std::string& path, QSize previewSize);

// The first three points of the rule alone, which read only the header: quick enough for the window's
// thread, to refuse a file that is plainly unusable before any command starts. Throws as ReadBitmapToShow.
void CheckBitmapHeader(const std::string& path);

}  // namespace lcd
