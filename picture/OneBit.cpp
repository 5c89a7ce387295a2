// SPDX-License-Identifier: GPL-3.0-or-later
#include "OneBit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace lcd {
namespace {

// A canvas's pixels, row-major at its own width, and its one-bit bytes, page * width + column.
struct Canvas {
    CanvasSize size;

    // At and Pixels hold only while width * height stays within DisplayPixels.
    std::size_t At(int column, int row) const { return static_cast<std::size_t>(row * size.width + column); }
    std::size_t Pixels() const { return static_cast<std::size_t>(size.width * size.height); }
    bool IsLit(const PageBuffer& pages, int column, int row) const {
        // Byte (row / 8) * width + column, bit row % 8. For example, column 5, row 13 at width 128
        // is byte 133, bit 5.
        const unsigned byte = pages[static_cast<std::size_t>((row / 8) * size.width + column)];
        return ((byte >> (row % 8)) & 1U) != 0;
    }
    void Light(PageBuffer& pages, int column, int row) const {
        pages[static_cast<std::size_t>((row / 8) * size.width + column)] |=
            static_cast<std::uint8_t>(1U << (row % 8));
    }
};

using LevelArray = std::array<std::uint8_t, DisplayPixels>;

// Black under a picture whose opaque parts are light on the whole: their mean level, each pixel weighed by
// how opaque it is, above the middle.
bool LaysOnBlack(const GrayPicture& picture, const Canvas& canvas, Background background) {
    // A fixed background is answered directly; only Auto looks at the pixels.
    if (background != Background::Auto) {
        return background == Background::Black;
    }
    std::uint64_t opaqueLevels = 0;
    std::uint64_t opacity = 0;
    for (std::size_t i = 0; i < canvas.Pixels(); ++i) {
        if (picture.inPicture[i]) {
            // The pixel laid on black is its colour times its opacity, so opaqueLevels over
            // opacity, times 255, is the opacity-weighted mean colour; the max guards rounding.
            opaqueLevels +=
                static_cast<std::uint64_t>(std::max(picture.level[i] - picture.transparency[i], 0));
            opacity += static_cast<std::uint64_t>(255 - picture.transparency[i]);
        }
    }
    // Comparing the weighted mean with 127.5 without dividing: 255 * opaqueLevels / opacity >
    // 127.5 is 2 * opaqueLevels > opacity. A picture with no opaque pixel gives 0 > 0, so it lays
    // on white.
    return 2 * opaqueLevels > opacity;
}

// The share of the picture's pixels that levels auto lets go to pure black, and as many to pure white.
constexpr double ClippedShare = 0.01;

// The picture's own darkest and lightest levels, less the clipped share at each end.
std::pair<int, int> OwnRange(const GrayPicture& picture, const Canvas& canvas, const LevelArray& levels) {
    std::array<std::uint64_t, 256> count{};
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < canvas.Pixels(); ++i) {
        if (picture.inPicture[i]) {
            ++count[levels[i]];
            ++total;
        }
    }
    // The clipped share is rounded down: 8192 pixels clip 81 at each end.
    const auto clipped = static_cast<std::uint64_t>(static_cast<double>(total) * ClippedShare);
    int low = 0;
    // low climbs while the pixels at or below it number no more than `clipped`. With clipped 81,
    // count[0] = 50 and count[1] = 40, low stops at 1. An empty picture sends low to 255 and high
    // to 0, which ToneCurve treats as no range.
    for (std::uint64_t below = count[0]; low < 255 && below <= clipped;
         below += count[static_cast<std::size_t>(++low)]) {
    }
    int high = 255;
    for (std::uint64_t above = count[255]; high > 0 && above <= clipped;
         above += count[static_cast<std::size_t>(--high)]) {
    }
    return {low, high};
}

bool LeavesLevelsAsTheyAre(const PictureTone& tone) {
    return tone.levels == Levels::AsTheyAre && tone.brightness == 0 && tone.contrast == 0 &&
           tone.gamma == 1.0;
}

// What each level becomes under the tone controls, in their order: the picture's own range stretched to
// 0-255, the brightness added, the contrast spread from the middle, the gamma curve; held within 0-255 after
// each.
std::array<std::uint8_t, 256> ToneCurve(const GrayPicture& picture, const Canvas& canvas,
                                        const LevelArray& levels, const PictureTone& tone) {
    std::array<std::uint8_t, 256> curve{};
    const auto [low, high] =
        tone.levels == Levels::Auto ? OwnRange(picture, canvas, levels) : std::pair<int, int>{0, 255};
    // Contrast 25 doubles the spread about the middle, -25 halves it, and 100 multiplies it by 16.
    const double spread = std::exp2(static_cast<double>(tone.contrast) / 25.0);
    for (int level = 0; level < 256; ++level) {
        // At the defaults every level maps to itself, with none of the arithmetic below.
        if (LeavesLevelsAsTheyAre(tone)) {
            curve[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level);
            continue;
        }
        // The stretch: with low 20 and high 220, level 120 becomes 100 * 255 / 200 = 127.5. When
        // high is not above low, the level passes unchanged.
        double x = high > low ? std::clamp((level - low) * 255.0 / (high - low), 0.0, 255.0) : level;
        // The brightness is a share of MaxToneStep of 255: 20 out of 100 adds 51.
        x = std::clamp(x + tone.brightness * 255.0 / MaxToneStep, 0.0, 255.0);
        x = std::clamp(127.5 + (x - 127.5) * spread, 0.0, 255.0);
        // x is already within 0-255, so the power stays within it. For example, gamma 2 takes 64
        // to 255 * sqrt(64 / 255), about 127.75, which rounds to 128.
        x = 255.0 * std::pow(x / 255.0, 1.0 / tone.gamma);
        curve[static_cast<std::size_t>(level)] =
            static_cast<std::uint8_t>(std::clamp(std::lround(x), 0L, 255L));
    }
    return curve;
}

// The levels the methods decide on: laid on the background, through the tone curve, inverted where asked
// (in the picture only), then moved by 128 - threshold and held within 0-255, so that every method decides
// at the middle level.
LevelArray DecidedLevels(const GrayPicture& picture, const Canvas& canvas, const PictureTone& tone) {
    LevelArray laid{};
    // One background is chosen for the whole picture, before auto levels measures it.
    const bool onBlack = LaysOnBlack(picture, canvas, tone.background);
    for (std::size_t i = 0; i < canvas.Pixels(); ++i) {
        laid[i] = onBlack ? static_cast<std::uint8_t>(std::max(picture.level[i] - picture.transparency[i], 0))
                          : picture.level[i];
    }
    // The curve is built from the laid levels, so auto levels sees the picture as laid on its
    // background.
    const std::array<std::uint8_t, 256> curve = ToneCurve(picture, canvas, laid, tone);
    LevelArray levels{};
    for (std::size_t i = 0; i < canvas.Pixels(); ++i) {
        const int toned = curve[laid[i]];
        const int level = tone.invert && picture.inPicture[i] ? 255 - toned : toned;
        // The shift lets every method compare at DefaultThreshold. With threshold 160, level 150
        // becomes 118 and is lit; at the default it would stay unlit.
        levels[i] = static_cast<std::uint8_t>(std::clamp(level + DefaultThreshold - tone.threshold, 0, 255));
    }
    return levels;
}

PageBuffer Threshold(const GrayPicture& picture, const Canvas& canvas, const LevelArray& levels) {
    PageBuffer pages{};
    for (int row = 0; row < canvas.size.height; ++row) {
        for (int column = 0; column < canvas.size.width; ++column) {
            // Only pixels inside the picture can be lit; the margin stays 0 whatever its level.
            if (picture.inPicture[canvas.At(column, row)] &&
                levels[canvas.At(column, row)] < DefaultThreshold) {
                canvas.Light(pages, column, row);
            }
        }
    }
    return pages;
}

// The recursive Bayer matrix: M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1], from M(1) = [0].
constexpr std::array<std::array<int, 8>, 8> BayerMatrix() {
    std::array<std::array<int, 8>, 8> matrix{};
    // Each pass doubles the block in the top left corner: 1 to 2, 4 and 8. A cell's value is read
    // and then overwritten in place, while the other three quadrants lie outside the block this
    // pass reads, so the order is safe. The 2 x 2 result is [0, 2; 3, 1]; the 8 x 8 holds 0 to 63
    // once each.
    for (int size = 1; size < 8; size *= 2) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int m = 4 * matrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                matrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = m;
                matrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + size)] = m + 2;
                matrix[static_cast<std::size_t>(y + size)][static_cast<std::size_t>(x)] = m + 3;
                matrix[static_cast<std::size_t>(y + size)][static_cast<std::size_t>(x + size)] = m + 1;
            }
        }
    }
    return matrix;
}

PageBuffer Bayer(const GrayPicture& picture, const Canvas& canvas, const LevelArray& levels) {
    static constexpr std::array<std::array<int, 8>, 8> Matrix = BayerMatrix();
    PageBuffer pages{};
    for (int row = 0; row < canvas.size.height; ++row) {
        for (int column = 0; column < canvas.size.width; ++column) {
            // Entry m stands for the level (m + 0.5) * 4: a flat level L lights the entries above L / 4.
            const int cell =
                4 * Matrix[static_cast<std::size_t>(row % 8)][static_cast<std::size_t>(column % 8)] + 2;
            if (picture.inPicture[canvas.At(column, row)] && levels[canvas.At(column, row)] < cell) {
                canvas.Light(pages, column, row);
            }
        }
    }
    return pages;
}

// Where a share of the error goes, as an offset from the pixel just decided, and the fraction it
// takes.
struct Share {
    int dx;
    int dy;
    float part;
};

// Floyd-Steinberg: 7/16 right, 3/16 below left, 5/16 below, 1/16 below right.
constexpr std::array<Share, 4> FloydSteinbergShares{
    {{1, 0, 7.0F / 16}, {-1, 1, 3.0F / 16}, {0, 1, 5.0F / 16}, {1, 1, 1.0F / 16}}};
// Atkinson: 1/8 to each of six neighbours, so a quarter of the error is dropped.
constexpr std::array<Share, 6> AtkinsonShares{{{1, 0, 1.0F / 8},
                                               {2, 0, 1.0F / 8},
                                               {-1, 1, 1.0F / 8},
                                               {0, 1, 1.0F / 8},
                                               {1, 1, 1.0F / 8},
                                               {0, 2, 1.0F / 8}}};

template <std::size_t N>
PageBuffer Diffuse(const GrayPicture& picture, const Canvas& canvas, const LevelArray& levels,
                   const std::array<Share, N>& shares) {
    // Float copies let the passed-on errors push values beyond 0-255 without clamping.
    std::array<float, DisplayPixels> values{};
    for (std::size_t i = 0; i < canvas.Pixels(); ++i) {
        values[i] = levels[i];
    }
    PageBuffer pages{};
    for (int row = 0; row < canvas.size.height; ++row) {
        for (int column = 0; column < canvas.size.width; ++column) {
            if (!picture.inPicture[canvas.At(column, row)]) {
                continue;
            }
            const float value = values[canvas.At(column, row)];
            const bool lit = value < static_cast<float>(DefaultThreshold);
            if (lit) {
                canvas.Light(pages, column, row);
            }
            // The error is the value less the level given. Value 100 is lit, so it passes 100 on;
            // value 200 is unlit, so it passes -55.
            const float error = value - (lit ? 0.0F : 255.0F);
            for (const Share& share : shares) {
                const int x = column + share.dx;
                const int y = row + share.dy;
                // Every share points to a pixel later in raster order, so a pixel's value is final
                // when it is reached. dy is never negative, so y needs only the lower bound, while
                // dx can be, so x needs both. Margin pixels take no error.
                if (x >= 0 && x < canvas.size.width && y < canvas.size.height &&
                    picture.inPicture[canvas.At(x, y)]) {
                    values[canvas.At(x, y)] += error * share.part;
                }
            }
        }
    }
    return pages;
}

void ThrowIfOutOfRange(const PictureTone& tone) {
    if (tone.threshold < 0 || tone.threshold > 255) {
        throw std::invalid_argument("The threshold " + std::to_string(tone.threshold) + " is outside 0-255");
    }
    if (std::abs(tone.brightness) > MaxToneStep || std::abs(tone.contrast) > MaxToneStep) {
        throw std::invalid_argument("The brightness and the contrast go from -100 to 100");
    }
    // The negated test also turns away a NaN gamma.
    if (!(tone.gamma >= MinGamma && tone.gamma <= MaxGamma)) {
        throw std::invalid_argument("The gamma goes from 0.1 to 10");
    }
}

}  // namespace

void PlaceOnDisplay(const PageBuffer& canvas, CanvasSize size, PicturePlace at, PageBuffer& display) {
    if (!FitsOnDisplay(size, at)) {
        throw std::invalid_argument("A " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                                    " picture at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                                    " runs off the display");
    }
    const Canvas from{size};
    const Canvas to{};
    for (int row = 0; row < size.height; ++row) {
        for (int column = 0; column < size.width; ++column) {
            const int x = at.x + column;
            const int y = at.y + row;
            auto& byte = display[static_cast<std::size_t>((y / 8) * DisplayColumns + x)];
            // The bit is cleared first, so an unlit canvas pixel overwrites what was lit; pixels
            // outside the rectangle are never touched.
            byte = static_cast<std::uint8_t>(byte & ~(1U << (y % 8)));
            if (from.IsLit(canvas, column, row)) {
                to.Light(display, x, y);
            }
        }
    }
}

PageBuffer ToOneBit(const GrayPicture& picture, const PictureTone& tone) {
    // Every control is checked before any work is done.
    ThrowIfOutOfRange(tone);
    const Canvas canvas{picture.size};
    const LevelArray levels = DecidedLevels(picture, canvas, tone);
    switch (tone.dither) {
        case Dither::None:
            break;
        case Dither::FloydSteinberg:
            return Diffuse(picture, canvas, levels, FloydSteinbergShares);
        case Dither::Atkinson:
            return Diffuse(picture, canvas, levels, AtkinsonShares);
        case Dither::Bayer:
            return Bayer(picture, canvas, levels);
    }
    // Dither::None, like any value the switch does not return for, ends in the plain threshold.
    return Threshold(picture, canvas, levels);
}

}  // namespace lcd
