#pragma once

// The module's 128 x 64 image as a binary PBM (P4): lit pixels black, as the display shows them.

#include <bitset>
#include <istream>
#include <string>

#include "module/ModuleSnapshot.h"

namespace lcd {

inline constexpr int ImageWidth = 128;
inline constexpr int ImageHeight = 64;

using ModuleImage = std::bitset<ImageWidth * ImageHeight>;  // bit y * 128 + x set: pixel lit

ModuleImage ImageOf(const ModuleSnapshot& module);

// Whole or not at all; throws std::runtime_error naming the file and the reason.
void SavePbm(const std::string& path, const ModuleImage& image);

// Reads a P4 file of exactly 128 x 64 (comments allowed in the header); throws std::runtime_error when
// the file is anything else.
ModuleImage ReadPbm(std::istream& in);
ModuleImage ReadPbmFile(const std::string& path);

}  // namespace lcd
