// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QRgba64>
#include <cstdint>

namespace lcd {

// How a pixel becomes a gray level laid on white, shared by GrayRows (pictures Qt decoded whole) and PngRows
// (a PNG read a row at a time), so the two give the same level for the same pixel.

// c * a + white * (1 - a), rounded.
inline int OnWhite(int channel, int alpha) {
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// Opaque and clear pixels, most of most pictures, are told apart first: laying them on white changes nothing
// or gives white.
inline int LevelOfStraight(QRgb p) {
    const int a = qAlpha(p);
    if (a == 255) {
        return qGray(p);
    }
    if (a == 0) {
        return 255;
    }
    return qGray(OnWhite(qRed(p), a), OnWhite(qGreen(p), a), OnWhite(qBlue(p), a));
}

// Sixteen bits a channel are laid on white at full depth and only then rounded to the nearest 8-bit level.
inline int EightBits(std::uint32_t sample) {
    return static_cast<int>((sample + 128) / 257);
}

inline int OnWhite16(std::uint32_t channel, std::uint32_t alpha) {
    const std::uint64_t sum = std::uint64_t{channel} * alpha + std::uint64_t{65535} * (65535 - alpha);
    return EightBits(static_cast<std::uint32_t>((sum + 32767) / 65535));
}

inline int LevelOfStraight64(QRgba64 p) {
    const std::uint32_t a = p.alpha();
    return qGray(OnWhite16(p.red(), a), OnWhite16(p.green(), a), OnWhite16(p.blue(), a));
}

}  // namespace lcd
