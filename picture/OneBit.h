// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/PageBuffer.h"
#include "picture/GrayPicture.h"
#include "picture/PictureOptions.h"

namespace lcd {

// The gray picture as lit and unlit pixels, packed in its canvas's layout: byte page * width + column, bit 0
// the page's top row (the display's own layout for a picture of the display's size); bytes past the
// canvas's stay 0. Transparent parts are laid on the tone's background first (auto: black when the opaque
// parts are light on the whole, their mean level weighed by opacity above the middle). The tone curve then
// runs, each step held within 0-255: levels auto stretches the picture's own range, less 1 % of its pixels
// at each end, to 0-255; the brightness adds brightness % of 255; the contrast spreads the levels from
// 127.5 by 2^(contrast / 25); the gamma makes level L 255 * (L / 255)^(1 / gamma). At their defaults the
// curve leaves every level as it is. Invert takes the negative next (the margin stays unlit). The threshold
// then moves every level by 128 - threshold (held within 0-255) and each method decides at the middle:
// Dither::None lights a pixel whose level is below the threshold; Floyd-Steinberg and Atkinson pass the
// difference between a pixel's level and the level it was given (0 lit, 255 unlit) on to the pixels not yet
// decided, Atkinson only three quarters of it; Bayer compares each level with an 8 x 8 matrix of levels 2,
// 6, ... 254 laid on the canvas from its top left corner. So under every method a higher threshold lights
// more. The margin neither takes nor passes on any error. At the default threshold black stays all lit and
// white all unlit under every method. Throws std::invalid_argument when a control is outside its range.
PageBuffer ToOneBit(const GrayPicture& picture, const PictureTone& tone);

// Copies a one-bit picture in its canvas's layout onto the display's pages with its top left pixel at `at`,
// every pixel it covers lit or unlit as the canvas has it and every other pixel left as it was. The canvas
// must fit on the display there (FitsOnDisplay).
void PlaceOnDisplay(const PageBuffer& canvas, CanvasSize size, PicturePlace at, PageBuffer& display);

}  // namespace lcd
