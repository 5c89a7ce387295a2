/*
 * Reads a picture file into memory under a size cap, then hands out its frames one at a time as
 * one-bit display pictures, each with how long it is shown. ReadPictureFile opens only regular
 * files, reads in 64 KiB chunks and refuses empty or oversized files. The PictureFrames
 * constructor picks either an animated PNG reader or the general decoder, and checks the frame
 * count and whether the file is complete. After that, Next is called until it returns nothing, and
 * Rewind starts the sequence over.
 */
#include "PictureFrames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "drawing/GrayPicture.h"
#include "drawing/OneBit.h"
#include "drawing/PictureCompleteness.h"
#include "drawing/PictureError.h"
#include "files/RegularFile.h"

namespace lcd {
namespace {

std::string Quoted(const std::string& name) {
    return "'" + name + "'";
}

[[noreturn]] void ThrowTooLarge(const std::string& path) {
    // Integer division rounds down: a limit of 32 * 1024 * 1024 bytes reads "is over 32 MB".
    throw PictureError(Quoted(path) + " is over " + std::to_string(MaxPlayedFileBytes / 1024 / 1024) +
                       " MB; larger pictures are not played");
}

}  // namespace

PictureFileBytes ReadPictureFile(const std::string& path) {
    int fd = -1;
    try {
        fd = OpenRegularFileForReading(path);
    } catch (const std::runtime_error& error) {
        throw PictureError(error.what());
    }
    // Closes the descriptor on every way out of this function, the throws below included.
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // This is only an early refusal; if fstat fails, the check inside the loop still enforces the
    // cap.
    if (::fstat(fd, &info) == 0 && info.st_size > MaxPlayedFileBytes) {
        ThrowTooLarge(path);
    }
    PictureFileBytes file{path, {}};
    std::array<char, 64 * 1024> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw PictureError("Could not read " + Quoted(path) + ": " + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        // Checked before appending, so the buffer never grows past the limit even when the file
        // grows after fstat.
        if (file.bytes.size() + got > MaxPlayedFileBytes) {
            ThrowTooLarge(path);
        }
        file.bytes.append(chunk.data(), got);
    }
    if (file.bytes.isEmpty()) {
        throw PictureError(Quoted(path) + " is empty");
    }
    return file;
}

PictureFrames::PictureFrames(std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options)
    : file_(std::move(file)), options_(options) {
    // Qt's reader judges every picture first, an animated PNG's default image included.
    OpenDecoder();
    // The decoder was opened first, so the file has already been judged; an animated PNG then
    // drops it and counts its own frames.
    apng_ = ApngFrames::Open(file_->bytes, file_->name);
    if (apng_) {
        decoder_.reset();
        count_ = apng_->FrameCount();
        return;
    }
    count_ = decoder_->FrameCount();
    if (count_ == 0) {
        throw PictureError(Quoted(file_->name) +
                           " is an animation that does not say how many frames it holds");
    }
    if (count_ > MaxAnimationFrames) {
        throw PictureError(Quoted(file_->name) + " has " + std::to_string(count_) +
                           " frames; animations of over " + std::to_string(MaxAnimationFrames) +
                           " are refused");
    }
    // A separate buffer over the same bytes, so the completeness check leaves decoder_'s read
    // position alone; single pictures skip it.
    QBuffer whole;
    whole.setData(file_->bytes);
    whole.open(QIODevice::ReadOnly);
    if (count_ > 1 && EndsBeforeItsLastFrame(whole)) {
        throw PictureError(Quoted(file_->name) + " ends before its last frame does: the file is cut short");
    }
}

void PictureFrames::OpenDecoder() {
    decoder_.emplace(PictureDecoder::FromBytes(file_->bytes, file_->name));
}

std::optional<TimedFrame> PictureFrames::Next() {
    // Once every frame is out, this keeps returning nothing until Rewind.
    if (next_ == count_) {
        return std::nullopt;
    }
    QImage image;
    std::chrono::milliseconds duration{};
    if (apng_) {
        std::optional<ApngFrames::Frame> frame = apng_->Next();
        if (!frame) {
            throw PictureError(Quoted(file_->name) + " holds fewer frames than it declares");
        }
        image = std::move(frame->canvas);
        duration = frame->duration;
    } else {
        try {
            image = decoder_->DecodeFrame(options_.geometry);
        } catch (const PictureError& error) {
            if (count_ == 1) {
                throw;
            }
            // next_ is zero-based, so the third frame of ten is tagged "(frame 3 of 10)"; a lone
            // picture's error passes through unchanged.
            throw PictureError(std::string(error.what()) + " (frame " + std::to_string(next_ + 1) + " of " +
                               std::to_string(count_) + ")");
        }
        duration = decoder_->FrameDuration();
    }
    // Advanced only after a frame decodes, so a throw leaves the position where it was.
    ++next_;
    return TimedFrame{ToOneBit(MakeGrayPicture(image, options_.geometry), options_.tone),
                      ShownDuration(duration)};
}

void PictureFrames::Rewind() {
    next_ = 0;
    if (apng_) {
        apng_->Rewind();
    } else {
        // The decoder is rebuilt from the held bytes to begin again at frame one.
        OpenDecoder();
    }
}

}  // namespace lcd
