// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "bus/PageBuffer.h"
#include "picture/PictureOptions.h"

class QImage;

namespace lcd {

inline constexpr int DisplayPixels = DisplayColumns * DisplayRows;

// A picture laid out on the display but not yet one-bit: what the window keeps while the tone controls
// move, so that only ToOneBit runs again.
struct GrayPicture {
    // Row-major, index row * 128 + column: 0 black to 255 white, qGray of the pixel laid on white.
    std::array<std::uint8_t, DisplayPixels> level{};
    // False in the margin that a fitted picture leaves: those pixels stay unlit whatever the tone.
    std::array<bool, DisplayPixels> inPicture{};

    friend bool operator==(const GrayPicture&, const GrayPicture&) = default;
};

// Lays one decoded frame (in its own orientation already) on the display: rotated, flipped and fitted as
// the geometry says, transparent parts on white. Scaling up by a whole factor in both directions repeats
// pixels; scaling down averages the areas each display pixel covers; any other scaling is bilinear.
// Only the source pixels that reach the display are read, and nothing larger than the display is made,
// so a picture cut off by cover or none costs no more than the part shown. Throws std::invalid_argument
// for a null image.
GrayPicture MakeGrayPicture(const QImage& frame, const PictureGeometry& geometry);

}  // namespace lcd
