// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG of lit pixels black on white, one bit a pixel.

#include "picture/PictureFormats.h"

namespace lcd {
namespace {

std::string Png(const PageBuffer& pages, CanvasSize size, const std::string& path, const std::string&,
                const PictureFileOptions&) {
    return EncodePng(MakePictureImage(pages, size), path);
}

}  // namespace

extern const PictureFormat PngFormat{".png", "PNG images", &Png, nullptr, false, false};

}  // namespace lcd
