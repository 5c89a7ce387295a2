// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "bus/PageBuffer.h"
#include "picture/BitmapImport.h"
#include "picture/PictureOptions.h"

namespace lcd {

// The picture as a 128 x 64 one-bit Windows bitmap in exactly the layout Show BMP reads: the 62-byte
// header (40-byte information header, 72 dpi, palette entry 0 black and entry 1 white), then 64 rows of
// 16 bytes, bottom row first, the leftmost pixel in the most significant bit, a lit pixel black (bit 0).
// Loading it and running ConvertBMPToPages gives back the same pages, and any paint program opens it.
BMPFileBuffer MakeBMPFile(const PageBuffer& pages);

// The same layout for a picture of any size in its canvas's layout (byte page * width + column): its width
// and height in the header, each row padded to a whole number of 32-bit words. Show BMP reads only the
// 128 x 64 one; any paint program reads every size.
std::vector<std::uint8_t> MakeOneBitBitmap(const PageBuffer& pages, CanvasSize size);

}  // namespace lcd
