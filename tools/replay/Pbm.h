// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads the module's 128 x 64 image back from a binary PBM (P4), lit pixels black, as lcdctl --image and
// the replay write it (picture/PictureFiles), so two images can be compared pixel for pixel.

#include <bitset>
#include <istream>
#include <string>

namespace lcd {

inline constexpr int ImageWidth = 128;
inline constexpr int ImageHeight = 64;

// The lit pixels of one image: bit y * 128 + x is set when pixel (x, y) is lit.
using LitPixels = std::bitset<ImageWidth * ImageHeight>;

// Reads a P4 file of exactly 128 x 64 (comments allowed in the header); throws std::runtime_error when
// the file is anything else.
LitPixels ReadPbm(std::istream& in);
LitPixels ReadPbmFile(const std::string& path);

}  // namespace lcd
