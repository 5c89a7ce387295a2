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

// The size a picture of this (already rotated) size takes on the display once fitted, rounded to whole
// pixels and never below one. It is larger than the display where the fit cuts off (cover, none).
PixelSize FittedSize(PixelSize rotated, Fit fit);

// Where a fitted length starts on a display of displayLength pixels: centred, the odd pixel left over at
// the right or bottom, i.e. floor((displayLength - fittedLength) / 2); negative when it is cut off.
std::int64_t CentringOffset(std::int64_t displayLength, std::int64_t fittedLength);

}  // namespace lcd
