// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bus/PageBuffer.h"
#include "picture/GrayPicture.h"

namespace lcd::testing {

// A picture of the given size whose pixel (x, y) is black where isBlack says so, white elsewhere.
inline QImage TwoColourPicture(int width, int height, const std::function<bool(int, int)>& isBlack) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, isBlack(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

// The picture's bytes in a format Qt writes (quality -1: the writer's default).
inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        return {};
    }
    return bytes;
}

inline std::vector<std::uint8_t> Bytes(const QByteArray& bytes) {
    return {bytes.begin(), bytes.end()};
}

inline bool IsLit(const PageBuffer& pages, int x, int y) {
    return ((pages[static_cast<std::size_t>((y / 8) * DisplayColumns + x)] >> (y % 8)) & 1) != 0;
}

inline void Light(PageBuffer& pages, int x, int y) {
    pages[static_cast<std::size_t>((y / 8) * DisplayColumns + x)] |= static_cast<std::uint8_t>(1U << (y % 8));
}

// The display picture whose pixel (x, y) is lit where isLit says so.
inline PageBuffer PagesWhere(const std::function<bool(int, int)>& isLit) {
    PageBuffer pages{};
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            if (isLit(x, y)) {
                Light(pages, x, y);
            }
        }
    }
    return pages;
}

// Lit in an irregular pattern with no symmetry and a lit corner at each end, so that a mirrored, shifted
// or inverted reading shows.
inline PageBuffer IrregularPages() {
    return PagesWhere(
        [](int x, int y) { return (x * 7 + y * 3) % 5 < 2 || (x < 5 && y < 3) || (x == 127 && y == 63); });
}

inline int LitCount(const PageBuffer& pages) {
    int count = 0;
    for (const std::uint8_t byte : pages) {
        for (int bit = 0; bit < 8; ++bit) {
            count += (byte >> bit) & 1;
        }
    }
    return count;
}

inline std::size_t At(int x, int y) {
    return static_cast<std::size_t>(y * DisplayColumns + x);
}

// A gray picture of one level everywhere, all of it picture.
inline GrayPicture FlatGray(std::uint8_t level) {
    GrayPicture picture;
    picture.level.fill(level);
    picture.inPicture.fill(true);
    return picture;
}

// The display drawn as text, '#' lit and '.' unlit, one line a row, for readable failure messages.
inline std::string Drawn(const PageBuffer& pages) {
    std::string text;
    for (int y = 0; y < DisplayRows; ++y) {
        for (int x = 0; x < DisplayColumns; ++x) {
            text += IsLit(pages, x, y) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

}  // namespace lcd::testing
