// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/PageBuffer.h"
#include "picture/GrayPicture.h"
#include "picture/PictureOptions.h"

namespace lcd {

// The gray picture as lit and unlit pixels, packed for the display. Invert takes the picture's negative
// first (the margin stays unlit). The threshold then moves every level by 128 - threshold (held within
// 0-255) and each method decides at the middle: Dither::None lights a pixel whose level is below the
// threshold; Floyd-Steinberg and Atkinson pass the difference between a pixel's level and the level it was
// given (0 lit, 255 unlit) on to the pixels not yet decided, Atkinson only three quarters of it; Bayer
// compares each level with an 8 x 8 matrix of levels 2, 6, ... 254 laid on the display from its top left
// corner. So under every method a higher threshold lights more. The margin neither takes nor passes on
// any error. At the default threshold black stays all lit and white all unlit under every method. Throws
// std::invalid_argument when the threshold is outside 0-255.
PageBuffer ToOneBit(const GrayPicture& picture, const PictureTone& tone);

}  // namespace lcd
