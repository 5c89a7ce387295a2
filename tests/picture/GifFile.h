// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <functional>

namespace lcd::testing {

// Two-colour GIFs (entry 0 black, entry 1 white) written by hand, as Qt has no GIF writer. The pixels are
// stored as LZW codes without compression: a clear code before every pixel keeps the code table empty,
// so every code is 3 bits wide (minimum code size 2: clear 4, end 5).

inline void AppendGif16(QByteArray& gif, int value) {
    gif.append(static_cast<char>(value & 0xFF));
    gif.append(static_cast<char>(value >> 8));
}

// The signature, the logical screen and the global colour table of two entries.
inline void AppendGifHeader(QByteArray& gif, int width, int height) {
    gif.append("GIF89a");
    AppendGif16(gif, width);
    AppendGif16(gif, height);
    gif.append(static_cast<char>(0x80));  // a global colour table of 2 entries
    gif.append(2, '\0');                  // background entry, aspect ratio
    gif.append(QByteArray::fromHex("000000ffffff"));
}

// One image covering the whole screen: its descriptor and its pixels.
inline void AppendGifImage(QByteArray& gif, int width, int height,
                           const std::function<bool(int, int)>& isBlack) {
    gif.append(',');
    AppendGif16(gif, 0);
    AppendGif16(gif, 0);
    AppendGif16(gif, width);
    AppendGif16(gif, height);
    gif.append('\0');  // no local colour table, not interlaced
    gif.append(2);     // minimum code size

    QByteArray codes;
    unsigned bits = 0;
    int bitCount = 0;
    const auto putCode = [&](unsigned code) {
        bits |= code << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            codes.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            putCode(4);
            putCode(isBlack(x, y) ? 0 : 1);
        }
    }
    putCode(5);
    if (bitCount > 0) {
        codes.append(static_cast<char>(bits & 0xFF));
    }
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    gif.append('\0');
}

// A still picture.
inline QByteArray TwoColourGif(int width, int height, const std::function<bool(int, int)>& isBlack) {
    QByteArray gif;
    AppendGifHeader(gif, width, height);
    AppendGifImage(gif, width, height, isBlack);
    gif.append(';');
    return gif;
}

}  // namespace lcd::testing
