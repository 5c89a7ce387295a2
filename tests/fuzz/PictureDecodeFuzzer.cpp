// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a picture in memory, through the picture converter's decoding and layout (the
// same code LoadGrayPicture runs on a file: a PNG's rows read one at a time, any other picture decoded
// whole) and its one-bit step, and checks that:
//  - nothing crashes, leaks or reads out of bounds, and a refusal is always a PictureError;
//  - the picture covers exactly the rectangle its fit gives for the frame decoded, and the margin stays
//    white in the gray picture and unlit under every tone;
//  - black and white inputs aside, ToOneBit lights nothing outside the picture whatever the method.
// The geometry and the tone come from the input's length, so every input has one fixed reading. A
// QGuiApplication exists (offscreen), so SVG is decoded too. A failed check aborts, which libFuzzer
// reports with the input that caused it.

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "picture/GrayPicture.h"
#include "picture/OneBit.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "picture/PictureLayout.h"
#include "picture/PngRows.h"

namespace {

[[noreturn]] void Fault(const char* what, int x, int y) {
    std::fprintf(stderr, "picture converter fault: %s at column %d, row %d\n", what, x, y);
    std::abort();
}

lcd::PictureGeometry GeometryFor(std::size_t size) {
    return {static_cast<lcd::Rotation>(size / 4 % 4), static_cast<lcd::Flip>(size / 16 % 3),
            static_cast<lcd::Fit>(size % 4)};
}

// The display positions [first, last) a fitted length covers along one display axis.
std::pair<std::int64_t, std::int64_t> Covered(std::int64_t display, std::int64_t fitted) {
    const std::int64_t offset = lcd::CentringOffset(display, fitted);
    return {std::max<std::int64_t>(0, offset), std::min(display, offset + fitted)};
}

void CheckPicture(lcd::PixelSize source, const lcd::PictureGeometry& geometry, const lcd::GrayPicture& gray) {
    const lcd::PixelSize fitted = lcd::FittedSize(lcd::RotatedSize(source, geometry.rotation), geometry.fit);
    const auto [left, right] = Covered(lcd::DisplayColumns, fitted.width);
    const auto [top, bottom] = Covered(lcd::DisplayRows, fitted.height);
    for (int y = 0; y < lcd::DisplayRows; ++y) {
        for (int x = 0; x < lcd::DisplayColumns; ++x) {
            const auto at = static_cast<std::size_t>(y * lcd::DisplayColumns + x);
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            if (gray.inPicture[at] != inside) {
                Fault("the picture does not cover the rectangle its fit gives", x, y);
            }
            if (!inside && gray.level[at] != 255) {
                Fault("the margin is not white", x, y);
            }
        }
    }
}

void CheckTone(const lcd::GrayPicture& gray, std::size_t size) {
    const lcd::PictureTone tone{size % 2 == 1, static_cast<int>(size * 37 % 256),
                                static_cast<lcd::Dither>(size / 2 % 4)};
    const lcd::PageBuffer pages = lcd::ToOneBit(gray, tone);
    for (int y = 0; y < lcd::DisplayRows; ++y) {
        for (int x = 0; x < lcd::DisplayColumns; ++x) {
            const bool lit =
                ((pages[static_cast<std::size_t>((y / 8) * lcd::DisplayColumns + x)] >> (y % 8)) & 1) != 0;
            if (lit && !gray.inPicture[static_cast<std::size_t>(y * lcd::DisplayColumns + x)]) {
                Fault("a margin pixel is lit", x, y);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lcd::PictureGeometry geometry = GeometryFor(size);
    try {
        lcd::PictureDecoder decoder = lcd::PictureDecoder::FromBytes(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), "fuzz input");
        if (const std::unique_ptr<lcd::PngRows> rows = decoder.StreamedPngRows()) {
            const lcd::GrayPicture gray = lcd::MakeGrayPicture(
                rows->Size(), rows->HasTransparency(),
                [&rows](std::uint8_t* levels, std::uint8_t* transparency) {
                    rows->Next(levels, transparency);
                },
                geometry);
            CheckPicture(rows->Size(), geometry, gray);
            CheckTone(gray, size);
            return 0;
        }
        const QImage frame = decoder.DecodeFrame(geometry);
        const lcd::GrayPicture gray = lcd::MakeGrayPicture(frame, geometry);
        CheckPicture({frame.width(), frame.height()}, geometry, gray);
        CheckTone(gray, size);
    } catch (const lcd::PictureError&) {
        // A refusal with its message is the expected outcome for most inputs.
    }
    return 0;
}
