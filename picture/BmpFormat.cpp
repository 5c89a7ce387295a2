// SPDX-License-Identifier: GPL-3.0-or-later
// The 1086-byte one-bit bitmap Show BMP reads (MakeBMPFile).

#include "picture/BitmapExport.h"
#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Bmp(const PageBuffer& pages, const std::string&, const std::string&, const PictureFileOptions&) {
    const BMPFileBuffer file = MakeBMPFile(pages);
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

}  // namespace

extern const PictureFormat BmpFormat{".bmp", "One-bit bitmaps for Show BMP", &Bmp, nullptr, false, false};

}  // namespace lcd
