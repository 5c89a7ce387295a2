// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFrames.h"

#include <unistd.h>

#include <QFile>
#include <stdexcept>
#include <utility>

#include "files/RegularFile.h"

#include "picture/GrayPicture.h"
#include "picture/OneBit.h"
#include "picture/PictureError.h"

namespace lcd {

PictureFrames::PictureFrames(std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options,
                             std::stop_token stop)
    : file_(std::move(file)), options_(options), stop_(std::move(stop)) {
    // Qt's reader judges every picture first, an animated PNG's default image included.
    OpenDecoder();
    // ApngFrames::Open is tried only once Qt's reader has opened the file without throwing. When
    // it returns an animated PNG, that reader is dropped, and the frame count and canvas size come
    // from ApngFrames.
    apng_ = ApngFrames::Open(file_->bytes, file_->name);
    if (apng_) {
        decoder_.reset();
        count_ = apng_->FrameCount();
        ThrowIfTooMuchToLayOut(apng_->Size());
        return;
    }
    count_ = decoder_->FrameCount();
    // A reader that reports no frames is refused here, so a decoder never yields a count of zero.
    if (count_ == 0) {
        throw PictureError(QuotedPictureName(file_->name) +
                           " is an animation that does not say how many frames it holds");
    }
    if (count_ > MaxAnimationFrames) {
        throw PictureError(QuotedPictureName(file_->name) + " has " + std::to_string(count_) +
                           " frames; animations of over " + std::to_string(MaxAnimationFrames) +
                           " are refused");
    }
    ThrowIfTooMuchToLayOut(decoder_->DeclaredSize());
}

void PictureFrames::ThrowIfTooMuchToLayOut(QSize canvas) const {
    const long long pixels = static_cast<long long>(canvas.width()) * canvas.height();
    // Only animations of more than one frame are limited here. The products are taken in long
    // long, so width * height * count cannot overflow int. For example, 200 frames of 1000 x 1000
    // make 200,000,000 pixels; the message shows megapixels rounded down by integer division.
    if (count_ > 1 && pixels * static_cast<long long>(count_) > MaxAnimationPixels) {
        throw PictureError(QuotedPictureName(file_->name) + " has " + std::to_string(count_) + " frames of " +
                           std::to_string(canvas.width()) + " x " + std::to_string(canvas.height()) + ", " +
                           std::to_string(pixels * static_cast<long long>(count_) / 1'000'000) +
                           " megapixels in all; animations of over " +
                           std::to_string(MaxAnimationPixels / 1'000'000) + " are refused");
    }
}

void PictureFrames::OpenDecoder() {
    decoder_.emplace(PictureDecoder::FromBytes(file_->bytes, file_->name, stop_));
}

std::optional<TimedFrame> PictureFrames::Next() {
    std::optional<LaidOutFrame> frame = NextLaidOut();
    if (!frame) {
        return std::nullopt;
    }
    return TimedFrame{ToOneBit(frame->gray, options_.tone), frame->duration, frame->gray.size};
}

std::optional<LaidOutFrame> PictureFrames::NextLaidOut() {
    std::optional<DecodedFrame> frame = NextDecoded();
    if (!frame) {
        return std::nullopt;
    }
    return LaidOutFrame{MakeGrayPicture(frame->image, options_.geometry), ShownDuration(frame->duration)};
}

std::optional<PictureFrames::DecodedFrame> PictureFrames::NextDecoded() {
    // The end is judged by the declared count, not by the reader running dry. A file holding more
    // frames than it declares stops after the declared ones.
    if (next_ == count_) {
        return std::nullopt;
    }
    // The stop is checked before each frame, so a stop asked for between frames throws before
    // anything more is decoded.
    if (stop_.stop_requested()) {
        throw FramesAbandoned();
    }
    DecodedFrame decoded;
    if (apng_) {
        std::optional<ApngFrames::Frame> frame = apng_->Next();
        if (!frame) {
            throw PictureError(QuotedPictureName(file_->name) + " holds fewer frames than it declares");
        }
        decoded = {std::move(frame->canvas), frame->duration};
    } else {
        try {
            decoded.image = decoder_->DecodeFrame(options_.geometry);
        } catch (const PictureError& error) {
            // A still picture's error is passed on unchanged. In an animation it gains its 1-based
            // position, for example " (frame 3 of 12)".
            if (count_ == 1) {
                throw;
            }
            throw PictureError(std::string(error.what()) + " (frame " + std::to_string(next_ + 1) + " of " +
                               std::to_string(count_) + ")");
        }
        decoded.duration = decoder_->FrameDuration();
    }
    // next_ counts only the frames handed out; a frame that threw is not counted.
    ++next_;
    return decoded;
}

void PictureFrames::Rewind() {
    next_ = 0;
    // An animated PNG rewinds in place. Any other picture gets a new decoder over the same shared
    // bytes, so the file is not read again.
    if (apng_) {
        apng_->Rewind();
    } else {
        OpenDecoder();
    }
}

std::optional<std::vector<TimedFrame>> EveryFrameOfAMovingPicture(
    std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options, std::stop_token stop) {
    std::optional<PictureFrames> frames;
    try {
        // An SVG needs a QGuiApplication and is a still picture anyway, so that refusal becomes
        // "not moving" rather than an error. Every other PictureError passes on.
        frames.emplace(std::move(file), options, stop);
    } catch (const PictureNeedsGuiApplication&) {
        return std::nullopt;  // an SVG, which is still
    }
    if (frames->FrameCount() < 2) {
        return std::nullopt;
    }
    std::vector<TimedFrame> all;
    // NextDecoded stops at the same declared count, so the reserve matches the number of frames
    // collected.
    all.reserve(frames->FrameCount());
    while (std::optional<TimedFrame> frame = frames->Next()) {
        all.push_back(*frame);
    }
    return all;
}

bool MayHoldSeveralFrames(const std::string& path) {
    int fd = -1;
    try {
        // A file that cannot be opened answers true, so the caller goes on to read it whole, and
        // that read reports why it fails.
        fd = OpenRegularFileForReading(path);
    } catch (const std::runtime_error&) {
        return true;
    }
    QFile file;
    // Once open succeeds, QFile owns the descriptor and closes it. Only when open fails is it
    // closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return true;
    }
    const QByteArray start = file.read(12);
    // Twelve bytes cover both tests. A GIF starts with "GIF8", and a WebP has "RIFF", then a
    // 4-byte size, then "WEBP" at offset 8.
    if (start.startsWith("GIF8") || (start.startsWith("RIFF") && start.mid(8, 4) == "WEBP")) {
        return true;
    }
    if (!start.startsWith("\x89PNG\r\n\x1a\n")) {
        return false;
    }
    // An animated PNG's animation control comes before its image data.
    for (qint64 at = 8;;) {
        // Each chunk head is a 4-byte big-endian data length followed by a 4-byte type. A head
        // that cannot be read whole answers true, since the file has not been shown to be still.
        const QByteArray head = file.seek(at) ? file.read(8) : QByteArray();
        if (head.size() < 8 || head.mid(4) == "acTL") {
            return true;
        }
        if (head.mid(4) == "IDAT" || head.mid(4) == "IEND") {
            return false;
        }
        const auto byte = [&head](int i) { return static_cast<qint64>(static_cast<std::uint8_t>(head[i])); };
        // The next chunk follows this head, the data and a 4-byte CRC. For a first chunk with 13
        // data bytes, at moves from 8 to 8 + 12 + 13 = 33.
        at += 12 + (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    }
}

}  // namespace lcd
