// SPDX-License-Identifier: GPL-3.0-or-later
#include "OneBit.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace lcd {
namespace {

constexpr std::size_t At(int column, int row) {
    return static_cast<std::size_t>(row * DisplayColumns + column);
}

void Light(PageBuffer& pages, int column, int row) {
    pages[static_cast<std::size_t>((row / 8) * DisplayColumns + column)] |=
        static_cast<std::uint8_t>(1U << (row % 8));
}

// The levels the methods decide on: inverted where asked (in the picture only), then moved by
// 128 - threshold and held within 0-255, so that every method decides at the middle level.
std::array<std::uint8_t, DisplayPixels> Levels(const GrayPicture& picture, const PictureTone& tone) {
    std::array<std::uint8_t, DisplayPixels> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const int level = tone.invert && picture.inPicture[i] ? 255 - picture.level[i] : picture.level[i];
        levels[i] = static_cast<std::uint8_t>(std::clamp(level + DefaultThreshold - tone.threshold, 0, 255));
    }
    return levels;
}

PageBuffer Threshold(const GrayPicture& picture, const std::array<std::uint8_t, DisplayPixels>& levels) {
    PageBuffer pages{};
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            if (picture.inPicture[At(column, row)] && levels[At(column, row)] < DefaultThreshold) {
                Light(pages, column, row);
            }
        }
    }
    return pages;
}

// The recursive Bayer matrix: M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1], from M(1) = [0].
constexpr std::array<std::array<int, 8>, 8> BayerMatrix() {
    std::array<std::array<int, 8>, 8> matrix{};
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

PageBuffer Bayer(const GrayPicture& picture, const std::array<std::uint8_t, DisplayPixels>& levels) {
    static constexpr std::array<std::array<int, 8>, 8> Matrix = BayerMatrix();
    PageBuffer pages{};
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            // Entry m stands for the level (m + 0.5) * 4: a flat level L lights the entries above L / 4.
            const int cell =
                4 * Matrix[static_cast<std::size_t>(row % 8)][static_cast<std::size_t>(column % 8)] + 2;
            if (picture.inPicture[At(column, row)] && levels[At(column, row)] < cell) {
                Light(pages, column, row);
            }
        }
    }
    return pages;
}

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
PageBuffer Diffuse(const GrayPicture& picture, const std::array<std::uint8_t, DisplayPixels>& levels,
                   const std::array<Share, N>& shares) {
    std::array<float, DisplayPixels> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = levels[i];
    }
    PageBuffer pages{};
    for (int row = 0; row < DisplayRows; ++row) {
        for (int column = 0; column < DisplayColumns; ++column) {
            if (!picture.inPicture[At(column, row)]) {
                continue;
            }
            const float value = values[At(column, row)];
            const bool lit = value < static_cast<float>(DefaultThreshold);
            if (lit) {
                Light(pages, column, row);
            }
            const float error = value - (lit ? 0.0F : 255.0F);
            for (const Share& share : shares) {
                const int x = column + share.dx;
                const int y = row + share.dy;
                if (x >= 0 && x < DisplayColumns && y < DisplayRows && picture.inPicture[At(x, y)]) {
                    values[At(x, y)] += error * share.part;
                }
            }
        }
    }
    return pages;
}

}  // namespace

PageBuffer ToOneBit(const GrayPicture& picture, const PictureTone& tone) {
    if (tone.threshold < 0 || tone.threshold > 255) {
        throw std::invalid_argument("The threshold " + std::to_string(tone.threshold) + " is outside 0-255");
    }
    const std::array<std::uint8_t, DisplayPixels> levels = Levels(picture, tone);
    switch (tone.dither) {
        case Dither::None:
            break;
        case Dither::FloydSteinberg:
            return Diffuse(picture, levels, FloydSteinbergShares);
        case Dither::Atkinson:
            return Diffuse(picture, levels, AtkinsonShares);
        case Dither::Bayer:
            return Bayer(picture, levels);
    }
    return Threshold(picture, levels);
}

}  // namespace lcd
