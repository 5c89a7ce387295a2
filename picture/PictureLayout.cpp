// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureLayout.h"

#include <algorithm>

namespace lcd {
namespace {

// a / b rounded to the nearest whole number, halves up; a >= 0, b > 0.
std::int64_t RoundedQuotient(std::int64_t a, std::int64_t b) {
    return (2 * a + b) / (2 * b);
}

// The picture scaled so that its width becomes the canvas's, and its height in proportion.
PixelSize ScaledToWidth(PixelSize size, CanvasSize canvas) {
    return {canvas.width, std::max<std::int64_t>(1, RoundedQuotient(size.height * canvas.width, size.width))};
}

// The picture scaled so that its height becomes the canvas's, and its width in proportion.
PixelSize ScaledToHeight(PixelSize size, CanvasSize canvas) {
    return {std::max<std::int64_t>(1, RoundedQuotient(size.width * canvas.height, size.height)),
            canvas.height};
}

}  // namespace

bool SwapsAxes(Rotation rotation) {
    return rotation == Rotation::Clockwise90 || rotation == Rotation::Clockwise270;
}

PixelSize RotatedSize(PixelSize size, Rotation rotation) {
    return SwapsAxes(rotation) ? PixelSize{size.height, size.width} : size;
}

PixelSize FittedSize(PixelSize rotated, Fit fit, CanvasSize canvas) {
    // The picture is relatively wider than the canvas when width / height > canvas width / height.
    const bool widerThanCanvas = rotated.width * canvas.height > rotated.height * canvas.width;
    switch (fit) {
        case Fit::Contain:
            return widerThanCanvas ? ScaledToWidth(rotated, canvas) : ScaledToHeight(rotated, canvas);
        case Fit::Cover:
            return widerThanCanvas ? ScaledToHeight(rotated, canvas) : ScaledToWidth(rotated, canvas);
        case Fit::Stretch:
            return {canvas.width, canvas.height};
        case Fit::None:
            break;
    }
    return rotated;
}

std::int64_t CentringOffset(std::int64_t displayLength, std::int64_t fittedLength) {
    const std::int64_t room = displayLength - fittedLength;
    return room >= 0 ? room / 2 : -((-room + 1) / 2);
}

KeptEnd KeptEndAlong(CropAt cropAt, bool alongColumns) {
    switch (cropAt) {
        case CropAt::Center:
            break;
        case CropAt::Top:
            return alongColumns ? KeptEnd::Middle : KeptEnd::Start;
        case CropAt::Bottom:
            return alongColumns ? KeptEnd::Middle : KeptEnd::End;
        case CropAt::Left:
            return alongColumns ? KeptEnd::Start : KeptEnd::Middle;
        case CropAt::Right:
            return alongColumns ? KeptEnd::End : KeptEnd::Middle;
    }
    return KeptEnd::Middle;
}

std::int64_t PlacedOffset(std::int64_t canvasLength, std::int64_t fittedLength, KeptEnd kept) {
    if (fittedLength <= canvasLength || kept == KeptEnd::Middle) {
        return CentringOffset(canvasLength, fittedLength);
    }
    return kept == KeptEnd::Start ? 0 : canvasLength - fittedLength;
}

}  // namespace lcd
