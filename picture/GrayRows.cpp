// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrayRows.h"

#include <QRgb>
#include <QRgba64>
#include <algorithm>

namespace lcd {
namespace {

// c * a + white * (1 - a), rounded.
int OnWhite(int channel, int alpha) {
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// Opaque and clear pixels, most of most pictures, are told apart first: laying them on white changes nothing
// or gives white.
int LevelOfStraight(QRgb p) {
    const int a = qAlpha(p);
    if (a == 255) {
        return qGray(p);
    }
    if (a == 0) {
        return 255;
    }
    return qGray(OnWhite(qRed(p), a), OnWhite(qGreen(p), a), OnWhite(qBlue(p), a));
}

int LevelOfPremultiplied(QRgb p) {
    const int clear = 255 - qAlpha(p);
    return qGray(qRed(p) + clear, qGreen(p) + clear, qBlue(p) + clear);
}

// Sixteen bits a channel are laid on white at full depth and only then rounded to the nearest 8-bit level.
int EightBits(std::uint32_t sample) {
    return static_cast<int>((sample + 128) / 257);
}

int OnWhite16(std::uint32_t channel, std::uint32_t alpha) {
    const std::uint64_t sum = std::uint64_t{channel} * alpha + std::uint64_t{65535} * (65535 - alpha);
    return EightBits(static_cast<std::uint32_t>((sum + 32767) / 65535));
}

int LevelOfStraight64(QRgba64 p) {
    const std::uint32_t a = p.alpha();
    return qGray(OnWhite16(p.red(), a), OnWhite16(p.green(), a), OnWhite16(p.blue(), a));
}

int LevelOfPremultiplied64(QRgba64 p) {
    const std::uint32_t clear = 65535U - p.alpha();
    return qGray(EightBits(p.red() + clear), EightBits(p.green() + clear), EightBits(p.blue() + clear));
}

template <typename Pixel, typename Level>
void ReadRow(const QImage& image, int y, int from, int count, std::uint8_t* levels, Level level) {
    const auto* pixels = reinterpret_cast<const Pixel*>(image.constScanLine(y)) + from;
    for (int x = 0; x < count; ++x) {
        levels[x] = static_cast<std::uint8_t>(level(pixels[x]));
    }
}

}  // namespace

void GrayRows::Read(int y, int from, int to, std::uint8_t* levels) {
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
        const int height = std::max(1, TilePixels / width);
        const QRect area(x - x % width, y - y % height, width, height);
        tileArea_ = area & image_.rect();
        tile_ = image_.copy(tileArea_);
        tile_.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return tile_;
}

}  // namespace lcd
