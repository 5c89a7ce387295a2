// SPDX-License-Identifier: GPL-3.0-or-later
// The 1086-byte one-bit bitmap Show BMP reads (MakeBMPFile); a picture of another size as a one-bit bitmap
// of that size, which paint programs read and Show BMP shows scrambled, as it shows any other size.

#include "picture/BitmapExport.h"
#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Bmp(const PageBuffer& pages, CanvasSize size, const std::string&, const std::string&,
                const PictureFileOptions&) {
    const std::vector<std::uint8_t> file = MakeOneBitBitmap(pages, size);
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

}  // namespace

extern const PictureFormat BmpFormat{".bmp", "One-bit bitmaps for Show BMP", &Bmp, nullptr, false, false};

}  // namespace lcd
