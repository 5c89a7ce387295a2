// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "bus/PageBuffer.h"
#include "picture/PictureLayout.h"
#include "picture/PictureOptions.h"

class QImage;

namespace lcd {

inline constexpr int DisplayPixels = DisplayColumns * DisplayRows;

// A picture laid out on its canvas (the display unless the geometry says otherwise) but not yet one-bit:
// what the window keeps while the tone controls move, so that only ToOneBit runs again.
struct GrayPicture {
    // Row-major, index row * size.width + column: 0 black to 255 white, qGray of the pixel laid on white.
    std::array<std::uint8_t, DisplayPixels> level{};
    // False in the margin that a fitted picture leaves: those pixels stay unlit whatever the tone.
    std::array<bool, DisplayPixels> inPicture{};
    CanvasSize size{};
    // How transparent the source is behind each pixel, 0 opaque to 255 clear, laid out as level: the same
    // pixel laid on black is level - transparency, as laying on white adds exactly the clear share of white.
    std::array<std::uint8_t, DisplayPixels> transparency{};

    friend bool operator==(const GrayPicture&, const GrayPicture&) = default;
};

// Lays one decoded frame (in its own orientation already) on its canvas: rotated, flipped and fitted as
// the geometry says, the part a cut-off fit keeps as its crop says, transparent parts on white, and how
// transparent each pixel was beside it. Scaling up by a whole factor in both directions repeats
// pixels; scaling down averages the areas each display pixel covers; any other scaling is bilinear.
// Only the source pixels that reach the display are read, and nothing larger than the display is made,
// so a picture cut off by cover or none costs no more than the part shown. Throws std::invalid_argument
// for a null image.
GrayPicture MakeGrayPicture(const QImage& frame, const PictureGeometry& geometry);

// Fills levels[0 .. width) with the next row's gray levels laid on white, and when transparency is not null
// transparency[0 .. width) with how transparent each pixel is, as GrayRows reads them.
using NextGrayRow = std::function<void(std::uint8_t* levels, std::uint8_t* transparency)>;

// The same from a picture of `source` pixels read one row at a time, top to bottom, every row once (its
// transparency asked for when `transparent`): only one row is held at a time, so a picture decoded as a
// stream never lives whole in memory. Gives the levels the picture decoded whole gives; only past
// GrayRows::TilePixels columns are the sums added in another order, which can move a level that falls on a
// half by one. Throws std::invalid_argument for no pixels or a canvas outside 1 x 1 to 128 x 64.
GrayPicture MakeGrayPicture(PixelSize source, bool transparent, const NextGrayRow& nextRow,
                            const PictureGeometry& geometry);

}  // namespace lcd
