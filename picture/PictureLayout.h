// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "picture/PictureOptions.h"

namespace lcd {

// Sizes in whole pixels, wide enough for any picture the converter accepts scaled to cover the display.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// True for the quarter turns that exchange a picture's width and height.
bool SwapsAxes(Rotation rotation);

// The size of a picture turned by the rotation.
PixelSize RotatedSize(PixelSize size, Rotation rotation);

// The size a picture of this (already rotated) size takes on the canvas (the display unless said) once
// fitted, rounded to whole pixels and never below one. It is larger than the canvas where the fit cuts off
// (cover, none).
PixelSize FittedSize(PixelSize rotated, Fit fit, CanvasSize canvas = {});

// Where a fitted length starts on a display of displayLength pixels: centred, the odd pixel left over at
// the right or bottom, i.e. floor((displayLength - fittedLength) / 2); negative when it is cut off.
std::int64_t CentringOffset(std::int64_t displayLength, std::int64_t fittedLength);

// Which end of one axis a cut-off picture keeps.
enum class KeptEnd { Middle, Start, End };
// The end the crop keeps along the canvas's columns (alongColumns) or rows.
KeptEnd KeptEndAlong(CropAt cropAt, bool alongColumns);

// Where a fitted length starts on a canvas of canvasLength pixels: centred as CentringOffset when it fits;
// when it is cut off, its start (0) or its end (canvasLength - fittedLength) at the end kept.
std::int64_t PlacedOffset(std::int64_t canvasLength, std::int64_t fittedLength, KeptEnd kept);

}  // namespace lcd
