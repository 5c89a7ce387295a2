// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrayRows.h"

#include <QRgb>
#include <QRgba64>
#include <algorithm>

#include "picture/GrayLevels.h"

namespace lcd {
namespace {

// Premultiplied channels already hold the colour times alpha, so adding the clear share of white
// to each lays the pixel on white. For example, half-clear black (0, 0, 0, alpha 128) gives 127 in
// each channel and a level of 127.
int LevelOfPremultiplied(QRgb p) {
    const int clear = 255 - qAlpha(p);
    return qGray(qRed(p) + clear, qGreen(p) + clear, qBlue(p) + clear);
}

// The same at 16 bits a channel: each channel is laid on white at full depth and reduced to 8 bits
// only after that.
int LevelOfPremultiplied64(QRgba64 p) {
    const std::uint32_t clear = 65535U - p.alpha();
    return qGray(EightBits(p.red() + clear), EightBits(p.green() + clear), EightBits(p.blue() + clear));
}

// Transparency is alpha's complement: 0 for an opaque pixel, 255 for a fully clear one.
int TransparencyOf(QRgb p) {
    return 255 - qAlpha(p);
}

// Alpha is reduced to 8 bits first, so the result stays within 0-255.
int TransparencyOf64(QRgba64 p) {
    return 255 - EightBits(p.alpha());
}

// Views row y's scan line as Pixel values from column `from`, so Pixel must match the format's
// layout. `level` must give 0-255, since its result is cut to a byte.
template <typename Pixel, typename Level>
void ReadRow(const QImage& image, int y, int from, int count, std::uint8_t* levels, Level level) {
    const auto* pixels = reinterpret_cast<const Pixel*>(image.constScanLine(y)) + from;
    for (int x = 0; x < count; ++x) {
        levels[x] = static_cast<std::uint8_t>(level(pixels[x]));
    }
}

}  // namespace

// When both are read through tiles, the level read finds the tile the transparency read left, so
// the tile is converted only once.
void GrayRows::Read(int y, int from, int to, std::uint8_t* levels, std::uint8_t* transparency) {
    if (transparency != nullptr) {
        ReadTransparency(y, from, to, transparency);
    }
    ReadLevels(y, from, to, levels);
}

// Formats without alpha are opaque throughout.
void GrayRows::ReadTransparency(int y, int from, int to, std::uint8_t* transparency) {
    const int count = to - from;
    // The straight and premultiplied 32-bit layouts keep alpha in the same place, so one reader
    // serves both; the same holds for the 64-bit pair.
    switch (image_.format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            ReadRow<QRgb>(image_, y, from, count, transparency, TransparencyOf);
            return;
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
            ReadRow<QRgba64>(image_, y, from, count, transparency, TransparencyOf64);
            return;
        default:
            break;
    }
    // Formats without alpha get 0 throughout, with no conversion; the rest go through
    // premultiplied tiles.
    if (!image_.hasAlphaChannel()) {
        std::fill(transparency, transparency + count, std::uint8_t{0});
        return;
    }
    // Each pass reads up to the tile's right edge or `to`, whichever comes first, at tile-relative
    // coordinates. For an image 10000 wide, tiles are 4096 x 1, so reading 4000..5000 takes
    // 4000..4095 from one tile and 4096..4999 from the next.
    while (from < to) {
        const QImage& tile = TileHolding(from, y);
        const int end = std::min(to, tileArea_.right() + 1);
        ReadRow<QRgb>(tile, y - tileArea_.top(), from - tileArea_.left(), end - from, transparency,
                      TransparencyOf);
        transparency += end - from;
        from = end;
    }
}

void GrayRows::ReadLevels(int y, int from, int to, std::uint8_t* levels) {
    const int count = to - from;
    switch (image_.format()) {
        case QImage::Format_Grayscale8:
            std::copy(image_.constScanLine(y) + from, image_.constScanLine(y) + to, levels);
            return;
        case QImage::Format_RGB32:
            ReadRow<QRgb>(image_, y, from, count, levels, [](QRgb p) { return qGray(p); });
            return;
        case QImage::Format_ARGB32:
            ReadRow<QRgb>(image_, y, from, count, levels, LevelOfStraight);
            return;
        case QImage::Format_ARGB32_Premultiplied:
            ReadRow<QRgb>(image_, y, from, count, levels, LevelOfPremultiplied);
            return;
        // RGBX64 shares the straight 64-bit reader with RGBA64, as its alpha is always full.
        case QImage::Format_Grayscale16:
            ReadRow<std::uint16_t>(image_, y, from, count, levels, EightBits);
            return;
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
            ReadRow<QRgba64>(image_, y, from, count, levels, LevelOfStraight64);
            return;
        case QImage::Format_RGBA64_Premultiplied:
            ReadRow<QRgba64>(image_, y, from, count, levels, LevelOfPremultiplied64);
            return;
        default:
            break;
    }
    // Every other format is read from premultiplied ARGB32 tiles.
    while (from < to) {
        const QImage& tile = TileHolding(from, y);
        const int end = std::min(to, tileArea_.right() + 1);
        ReadRow<QRgb>(tile, y - tileArea_.top(), from - tileArea_.left(), end - from, levels,
                      LevelOfPremultiplied);
        levels += end - from;
        from = end;
    }
}

// Tiles are as wide as the picture up to TilePixels, and as many rows high as that leaves room for.
const QImage& GrayRows::TileHolding(int x, int y) {
    if (!tileArea_.contains(x, y)) {
        const int width = std::min(image_.width(), TilePixels);
        // For example, an image 100 wide gets tiles of 100 x 40, 4000 pixels each. Tiles are
        // aligned to multiples of their size, so each pixel belongs to exactly one tile.
        const int height = std::max(1, TilePixels / width);
        const QRect area(x - x % width, y - y % height, width, height);
        // Trimming to the image leaves edge tiles smaller, so tileArea_ covers only real pixels,
        // which the readers' end of run relies on.
        tileArea_ = area & image_.rect();
        tile_ = image_.copy(tileArea_);
        tile_.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return tile_;
}

}  // namespace lcd
