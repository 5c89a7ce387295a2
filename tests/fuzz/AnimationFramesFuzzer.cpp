// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a picture file read whole, through the frames of a moving picture (the animated
// PNG reader and Qt's GIF and WebP readers, each frame converted as a still one), and checks that:
//  - nothing crashes, leaks or reads out of bounds, and a refusal is always a PictureError;
//  - an animation that opens says how many frames it holds, never more than the limit, and gives exactly
//    that many, each lasting longer than ShortestFrame, then nothing; a second pass gives the same frames.
// Only the first frames are made, and only of a picture of at most a megapixel, so that an input of many or
// large frames costs no more than a small one: laying a large frame on the display is the still converter's
// work, which its own fuzzer covers. The geometry comes from the input's length, so every input has one
// fixed reading. A failed check aborts,
// which libFuzzer reports with the input that caused it.

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "picture/PictureFrames.h"

namespace {

constexpr std::size_t FramesMade = 12;
constexpr long long LargestMadePixels = 1'000'000;

[[noreturn]] void Fault(const char* what, std::size_t frame) {
    std::fprintf(stderr, "animation frames fault: %s at frame %zu\n", what, frame);
    std::abort();
}

lcd::PictureOptions OptionsFor(std::size_t size) {
    return {{static_cast<lcd::Rotation>(size / 4 % 4), static_cast<lcd::Flip>(size / 16 % 3),
             static_cast<lcd::Fit>(size % 4)},
            {}};
}

// The first frames of one pass; checks what a pass must be.
std::vector<lcd::TimedFrame> FirstFrames(lcd::PictureFrames& frames) {
    std::vector<lcd::TimedFrame> made;
    const std::size_t count = frames.FrameCount();
    for (std::size_t i = 0; i < std::min(count, FramesMade); ++i) {
        const std::optional<lcd::TimedFrame> frame = frames.Next();
        if (!frame) {
            Fault("fewer frames than the count", i);
        }
        if (frame->duration <= lcd::ShortestFrame) {
            Fault("a frame too short to show", i);
        }
        made.push_back(*frame);
    }
    if (count <= FramesMade && frames.Next().has_value()) {
        Fault("more frames than the count", count);
    }
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = std::make_shared<const lcd::PictureFileBytes>(lcd::PictureFileBytes{
        "fuzz", QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))});
    try {
        lcd::PictureFrames frames(file, OptionsFor(size));
        if (frames.FrameCount() == 0 || frames.FrameCount() > lcd::MaxAnimationFrames) {
            Fault("a frame count out of range", frames.FrameCount());
        }
        const QSize declared = lcd::PictureDecoder::FromBytes(file->bytes, file->name).DeclaredSize();
        if (static_cast<long long>(declared.width()) * declared.height() > LargestMadePixels) {
            return 0;
        }
        const std::vector<lcd::TimedFrame> first = FirstFrames(frames);
        frames.Rewind();
        if (FirstFrames(frames) != first) {
            Fault("a second pass that differs", 0);
        }
    } catch (const lcd::PictureError&) {
        // A refusal, or a frame that cannot be decoded: both are what the reader may say of any input.
    }
    return 0;
}
