#pragma once

// Reads the module's 128 x 64 image back from a binary PBM (P4), lit pixels black, as lcdctl --image and
// the replay write it (drawing/PictureFiles), so two images can be compared pixel for pixel.

#include <bitset>
#include <istream>
#include <string>

namespace lcd {

inline constexpr int ImageWidth = 128;
inline constexpr int ImageHeight = 64;

using ModuleImage = std::bitset<ImageWidth * ImageHeight>;  // bit y * 128 + x set: pixel lit

// Reads a P4 file of exactly 128 x 64 (comments allowed in the header); throws std::runtime_error when
// the file is anything else.
ModuleImage ReadPbm(std::istream& in);
ModuleImage ReadPbmFile(const std::string& path);

}  // namespace lcd
