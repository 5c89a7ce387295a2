// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Moving pictures written by hand for the tests: animated GIFs of two colours, and animated PNGs put
// together chunk by chunk from frames that Qt's PNG writer encodes.

#include <zlib.h>

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GifFile.h"
#include "PictureFixtures.h"

namespace lcd::testing {

// --- GIF ---

struct GifFrame {
    std::function<bool(int, int)> isBlack;
    int delayHundredths = 0;
};

// A two-colour GIF of full-size frames, each after a graphic control extension giving its delay, looping
// for ever.
inline QByteArray TwoColourAnimatedGif(int width, int height, const std::vector<GifFrame>& frames) {
    QByteArray gif;
    AppendGifHeader(gif, width, height);
    gif.append(QByteArray::fromHex("21ff0b") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000"));
    for (const GifFrame& frame : frames) {
        gif.append(QByteArray::fromHex("21f904"));
        gif.append('\0');  // no disposal given, no transparency
        AppendGif16(gif, frame.delayHundredths);
        gif.append(2, '\0');  // transparent index (unused), block end
        AppendGifImage(gif, width, height, frame.isBlack);
    }
    gif.append(';');
    return gif;
}

// --- animated PNG ---

struct PngChunk {
    std::string type;
    QByteArray data;
};

inline QByteArray BigEndian32(std::uint32_t value) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
    }
    return bytes;
}

inline QByteArray BigEndian16(std::uint16_t value) {
    return BigEndian32(value).mid(2);
}

// The chunks of a PNG file, in order.
inline std::vector<PngChunk> ChunksOf(const QByteArray& png) {
    std::vector<PngChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(
            static_cast<std::uint8_t>(png[at]) << 24 | static_cast<std::uint8_t>(png[at + 1]) << 16 |
            static_cast<std::uint8_t>(png[at + 2]) << 8 | static_cast<std::uint8_t>(png[at + 3]));
        chunks.push_back({png.mid(at + 4, 4).toStdString(), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// The signature and the chunks, each with its length and CRC.
inline QByteArray PngFile(const std::vector<PngChunk>& chunks) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk& chunk : chunks) {
        png.append(BigEndian32(static_cast<std::uint32_t>(chunk.data.size())));
        const QByteArray typed = QByteArray::fromStdString(chunk.type) + chunk.data;
        png.append(typed);
        png.append(BigEndian32(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), static_cast<uInt>(typed.size())))));
    }
    return png;
}

enum class ApngDispose : std::uint8_t { None, Background, Previous };
enum class ApngBlend : std::uint8_t { Source, Over };

struct ApngFrame {
    QImage image;  // its size is the frame's
    QPoint at;
    std::uint16_t delayNumerator = 1;
    std::uint16_t delayDenominator = 10;
    ApngDispose dispose = ApngDispose::None;
    ApngBlend blend = ApngBlend::Source;
};

inline PngChunk FrameControl(std::uint32_t sequence, const ApngFrame& frame) {
    QByteArray data = BigEndian32(sequence) + BigEndian32(static_cast<std::uint32_t>(frame.image.width())) +
                      BigEndian32(static_cast<std::uint32_t>(frame.image.height())) +
                      BigEndian32(static_cast<std::uint32_t>(frame.at.x())) +
                      BigEndian32(static_cast<std::uint32_t>(frame.at.y())) +
                      BigEndian16(frame.delayNumerator) + BigEndian16(frame.delayDenominator);
    data.append(static_cast<char>(frame.dispose));
    data.append(static_cast<char>(frame.blend));
    return {"fcTL", data};
}

// The chunks of an animated PNG of the given size, playing for ever: the frames' images are encoded by Qt
// (all in one format, so that they share the colour type and, for indexed ones, the palette), and the first
// frame's header and colour chunks stand for all. When defaultImage is given it is the still image that
// programs without animation show, and no frame; otherwise the first frame is the default image.
inline std::vector<PngChunk> ApngChunks(QSize size, const std::vector<ApngFrame>& frames,
                                        const QImage& defaultImage = QImage()) {
    const auto encoded = [](const QImage& image) { return ChunksOf(Encoded(image, "PNG")); };
    const auto imageData = [](const std::vector<PngChunk>& chunks) {
        QByteArray data;
        for (const PngChunk& chunk : chunks) {
            data += chunk.type == "IDAT" ? chunk.data : QByteArray();
        }
        return data;
    };
    const std::vector<PngChunk> first = encoded(defaultImage.isNull() ? frames.front().image : defaultImage);
    std::vector<PngChunk> chunks;
    QByteArray header = first.front().data;
    header.replace(0, 8,
                   BigEndian32(static_cast<std::uint32_t>(size.width())) +
                       BigEndian32(static_cast<std::uint32_t>(size.height())));
    chunks.push_back({"IHDR", header});
    chunks.push_back({"acTL", BigEndian32(static_cast<std::uint32_t>(frames.size())) + BigEndian32(0)});
    for (const PngChunk& chunk : first) {
        if (chunk.type == "PLTE" || chunk.type == "tRNS") {
            chunks.push_back(chunk);
        }
    }
    std::uint32_t sequence = 0;
    if (defaultImage.isNull()) {
        chunks.push_back(FrameControl(sequence++, frames.front()));
    }
    chunks.push_back({"IDAT", imageData(first)});
    for (std::size_t i = defaultImage.isNull() ? 1 : 0; i < frames.size(); ++i) {
        chunks.push_back(FrameControl(sequence++, frames[i]));
        chunks.push_back({"fdAT", BigEndian32(sequence++) + imageData(encoded(frames[i].image))});
    }
    chunks.push_back({"IEND", {}});
    return chunks;
}

// --- animated WebP ---

inline QByteArray Little24(std::uint32_t value) {
    QByteArray bytes;
    for (int shift = 0; shift < 24; shift += 8) {
        bytes.append(static_cast<char>((value >> shift) & 0xFF));
    }
    return bytes;
}

inline QByteArray RiffChunk(const char* type, const QByteArray& data) {
    QByteArray chunk = QByteArray(type, 4) + Little24(static_cast<std::uint32_t>(data.size())) + '\0' + data;
    return data.size() % 2 == 0 ? chunk : chunk + '\0';
}

// An animated WebP of a canvas of the given size, playing for ever, whose frames are the pictures given,
// each at the canvas's top left for 100 ms: each is made lossless by Qt's WebP writer and wrapped in an
// ANMF chunk.
inline QByteArray AnimatedWebp(QSize canvas, const std::vector<QImage>& frames) {
    QByteArray body = "WEBP";
    body += RiffChunk("VP8X", QByteArray::fromHex("12000000") +
                                  Little24(static_cast<std::uint32_t>(canvas.width() - 1)) +
                                  Little24(static_cast<std::uint32_t>(canvas.height() - 1)));
    body += RiffChunk("ANIM", QByteArray::fromHex("ffffffff0000"));
    for (const QImage& frame : frames) {
        const QByteArray still = Encoded(frame, "webp", 100);
        const QByteArray bitstream = still.mid(still.indexOf("VP8L"));
        body += RiffChunk("ANMF", Little24(0) + Little24(0) +
                                      Little24(static_cast<std::uint32_t>(frame.width() - 1)) +
                                      Little24(static_cast<std::uint32_t>(frame.height() - 1)) +
                                      Little24(100) + '\0' + bitstream);
    }
    return "RIFF" + Little24(static_cast<std::uint32_t>(body.size())) + '\0' + body;
}

// A picture of coloured cells, one character each, row by row: 'B' black, 'W' white, 'T' transparent.
inline QImage Cells(const std::vector<std::string>& rows) {
    QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char cell = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            image.setPixel(x, y,
                           cell == 'B'   ? qRgba(0, 0, 0, 255)
                           : cell == 'W' ? qRgba(255, 255, 255, 255)
                                         : 0);
        }
    }
    return image;
}

}  // namespace lcd::testing
