#pragma once

#include <string>

namespace lcd {
struct ModuleSnapshot;
}

namespace lcd::cli {

// The module's picture as the display shows it (ModuleSnapshot::PixelOn), 128 x 64 at 1:1, lit pixels
// black, unlit white.

// A binary PBM (P4) file.
std::string EncodePbm(const ModuleSnapshot& module);
// A PNG file: 1-bit greyscale, one zlib stream in one IDAT chunk.
std::string EncodePng(const ModuleSnapshot& module);
// PBM when the path ends in .pbm (any case), PNG otherwise.
std::string EncodeImageFor(const std::string& path, const ModuleSnapshot& module);

}  // namespace lcd::cli
