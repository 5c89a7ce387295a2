// SPDX-License-Identifier: GPL-3.0-or-later
// GrayRows on pictures drawn here: every pixel of pictures wider and taller than its tiles, and the levels
// of 16-bit pixels worked out by hand.
#include "picture/GrayRows.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRgba64>
#include <cstdint>
#include <vector>

namespace lcd::testing {
namespace {

// Palette entry (x * 3 + y * 5) % 4 of four grays, whose qGray is their level.
constexpr int Grays[] = {0, 85, 170, 255};

int GrayAt(int x, int y) {
    return Grays[(x * 3 + y * 5) % 4];
}

QImage FourGrays(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, static_cast<uint>((x * 3 + y * 5) % 4));
        }
    }
    return image;
}

TEST(GrayRows, ReadsEveryPixelOfAPictureWiderThanATile) {
    constexpr int Width = GrayRows::TilePixels + 904;
    const QImage image = FourGrays(Width, 5);
    GrayRows rows(image);
    std::vector<std::uint8_t> levels(Width);
    for (int y = 0; y < image.height(); ++y) {
        rows.Read(y, 0, Width, levels.data());
        for (int x = 0; x < Width; ++x) {
            ASSERT_EQ(levels[static_cast<std::size_t>(x)], GrayAt(x, y)) << "at " << x << ", " << y;
        }
    }
}

TEST(GrayRows, ReadsAPieceAcrossTheEdgeOfTwoTiles) {
    const QImage image = FourGrays(GrayRows::TilePixels * 2, 3);
    GrayRows rows(image);
    std::vector<std::uint8_t> levels(10);
    rows.Read(2, GrayRows::TilePixels - 4, GrayRows::TilePixels + 6, levels.data());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(levels[static_cast<std::size_t>(i)], GrayAt(GrayRows::TilePixels - 4 + i, 2)) << i;
    }
}

TEST(GrayRows, ReadsEveryRowOfAColumnTallerThanATile) {
    constexpr int Height = GrayRows::TilePixels * 3 + 17;
    QImage image(1, Height, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < Height; ++y) {
        image.setPixel(0, y, y % 3 == 0 ? 1 : 0);
    }
    GrayRows rows(image);
    // Bottom to top, as a picture turned upside down is read.
    for (int y = Height - 1; y >= 0; --y) {
        std::uint8_t level = 7;
        rows.Read(y, 0, 1, &level);
        ASSERT_EQ(level, y % 3 == 0 ? 0 : 255) << "row " << y;
    }
}

TEST(GrayRows, LaysSixteenBitsOnWhiteBeforeRoundingThemToEight) {
    QImage colour(3, 1, QImage::Format_RGBA64);
    // Half-covering red: red stays 65535, green and blue become 65535 * 32767 / 65535 = 32767, and
    // 32767 / 257 = 127.498, so 127; qGray(255, 127, 127) = (2805 + 2032 + 635) / 32 = 171.
    colour.setPixelColor(0, 0, QColor::fromRgba64(QRgba64::fromRgba64(65535, 0, 0, 32768)));
    // Opaque 32896 = 128 * 257 in every channel: 128.
    colour.setPixelColor(1, 0, QColor::fromRgba64(QRgba64::fromRgba64(32896, 32896, 32896, 65535)));
    // Clear: white whatever the colour.
    colour.setPixelColor(2, 0, QColor::fromRgba64(QRgba64::fromRgba64(0, 0, 0, 0)));
    std::uint8_t levels[3] = {};
    GrayRows(colour).Read(0, 0, 3, levels);
    EXPECT_EQ(levels[0], 171);
    EXPECT_EQ(levels[1], 128);
    EXPECT_EQ(levels[2], 255);

    QImage gray(2, 1, QImage::Format_Grayscale16);
    reinterpret_cast<std::uint16_t*>(gray.scanLine(0))[0] = 32767;  // / 257 = 127.498: 127
    reinterpret_cast<std::uint16_t*>(gray.scanLine(0))[1] = 32768;  // / 257 = 127.502: 128
    GrayRows(gray).Read(0, 0, 2, levels);
    EXPECT_EQ(levels[0], 127);
    EXPECT_EQ(levels[1], 128);
}

}  // namespace
}  // namespace lcd::testing
