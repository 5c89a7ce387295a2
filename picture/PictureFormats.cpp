// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFormats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace lcd {

// Each format's table row is defined in a file of its own. These declarations let the table below
// point at those rows.
extern const PictureFormat BmpFormat;
extern const PictureFormat PngFormat;
extern const PictureFormat PbmFormat;
extern const PictureFormat XbmFormat;
extern const PictureFormat TextFormat;
extern const PictureFormat CHeaderFormat;
extern const PictureFormat CSourceFormat;

namespace {

// This order is the order PictureFormats returns, so it sets both a save dialog's filters and
// PictureFileExtensions' list.
const std::array<const PictureFormat*, 7> Formats{&BmpFormat,  &PngFormat,     &PbmFormat,    &XbmFormat,
                                                  &TextFormat, &CHeaderFormat, &CSourceFormat};

}  // namespace

std::span<const PictureFormat* const> PictureFormats() {
    return Formats;
}

const PictureFormat* PictureFormatFor(std::string_view path) {
    // The extension keeps its dot and is lowercased, so "LOGO.PNG" finds ".png". A name with no
    // extension gives an empty string, which matches no row, so null is returned.
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const PictureFormat* format : Formats) {
        if (format->extension == extension) {
            return format;
        }
    }
    return nullptr;
}

}  // namespace lcd
