// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "BitmapImport.h"

namespace lcd {

// Why the display will not show a bitmap as an image viewer does, from what its header claims and how many
// bytes the file holds; empty when it will. The window shows it under the preview, lcdctl as a warning.
std::string BitmapLayoutNote(const BitmapShape& shape, std::size_t fileBytes);

// "1 bit per pixel", "24 bits per pixel".
std::string PerPixel(int bits);

// What every note about a picture of the wrong size or depth ends with.
inline constexpr const char* ExpectedLayout = "the display expects 128 x 64 at 1 bit per pixel";
inline constexpr const char* ShowsScrambled = ", so it shows scrambled.";

}  // namespace lcd
