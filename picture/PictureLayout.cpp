// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureLayout.h"

#include <algorithm>

#include "bus/PageBuffer.h"

namespace lcd {
namespace {

// a / b rounded to the nearest whole number, halves up; a >= 0, b > 0.
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b) {
    return (2 * a + b) / (2 * b);
}

// The picture scaled so that its width becomes the display's, and its height in proportion.
PixelSize ScaledToWidth(PixelSize size) {
    return {DisplayColumns,
            std::max<std::int64_t>(1, RoundedQuotient(size.height * DisplayColumns, size.width))};
}

// The picture scaled so that its height becomes the display's, and its width in proportion.
PixelSize ScaledToHeight(PixelSize size) {
    return {std::max<std::int64_t>(1, RoundedQuotient(size.width * DisplayRows, size.height)), DisplayRows};
}

}  // namespace

bool SwapsAxes(Rotation rotation) {
    return rotation == Rotation::Clockwise90 || rotation == Rotation::Clockwise270;
}

PixelSize RotatedSize(PixelSize size, Rotation rotation) {
    return SwapsAxes(rotation) ? PixelSize{size.height, size.width} : size;
}

PixelSize FittedSize(PixelSize rotated, Fit fit) {
    // The picture is relatively wider than the display when width / height > 128 / 64.
    const bool widerThanDisplay = rotated.width * DisplayRows > rotated.height * DisplayColumns;
    switch (fit) {
        case Fit::Contain:
            return widerThanDisplay ? ScaledToWidth(rotated) : ScaledToHeight(rotated);
        case Fit::Cover:
            return widerThanDisplay ? ScaledToHeight(rotated) : ScaledToWidth(rotated);
        case Fit::Stretch:
            return {DisplayColumns, DisplayRows};
        case Fit::None:
            break;
    }
    return rotated;
}

std::int64_t CentringOffset(std::int64_t displayLength, std::int64_t fittedLength) {
    const std::int64_t room = displayLength - fittedLength;
    return room >= 0 ? room / 2 : -((-room + 1) / 2);
}

}  // namespace lcd
