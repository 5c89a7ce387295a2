// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "picture/ApngFrames.h"
#include "picture/FrameSource.h"
#include "picture/GrayPicture.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"
#include "picture/PictureOptions.h"

namespace lcd {

// A picture file read whole, once: what a face reads before anything is sent, and a play reads again for
// every pass.
struct PictureFileBytes {
    std::string name;  // the path, for messages
    QByteArray bytes;
};

// Reads a picture file whole, for playing: every pass then reads the same bytes. Refused as
// ReadPictureFile refuses it.
inline PictureFileBytes ReadPlayedFile(const std::string& path) {
    return {path, ReadPictureFile(path)};
}

// One frame laid on the display with a geometry but not yet made pixels, and how long it stays: what a
// preview keeps, so that a change of tone redraws the frame shown at once.
struct LaidOutFrame {
    GrayPicture gray;
    std::chrono::milliseconds duration{};
};

// The frames of a picture file, each converted as a still picture is (PictureConverter's pipeline, with
// the same options) as it is asked for: one frame at a time is decoded, and only the animation's canvas is
// kept at full size between frames. A GIF's and a WebP's frames come through Qt's readers, which lay each
// frame on the ones before as the file says; an animated PNG's through ApngFrames; any other picture is one
// frame. Each frame lasts as long as the file says (ShownDuration: 10 ms or less is 100 ms).
//
// Opening refuses, with a PictureError, everything the still converter refuses (not a picture, over 100
// megapixels a frame, cut short), and also an animation with a frame cut short, over MaxAnimationFrames
// frames or over MaxAnimationPixels in all. It decodes nothing; a frame that cannot be decoded throws
// PictureError from Next.
class PictureFrames : public FrameSource {
  public:
    // Once `stop` is asked for, opening and every later frame throw FramesAbandoned, a frame being
    // decoded at its reader's next read.
    PictureFrames(std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options,
                  std::stop_token stop = {});

    std::size_t FrameCount() const override { return count_; }
    // The next frame made pixels with the options' tone: NextLaidOut's frame through ToOneBit.
    std::optional<TimedFrame> Next() override;
    void Rewind() override;

    // The next frame laid on the display with the options' geometry, or nothing after the last.
    std::optional<LaidOutFrame> NextLaidOut();
    // Decodes the next frame without laying it out, only to see that it can be: false after the last.
    // Throws PictureError as Next does.
    bool DecodeNext() { return NextDecoded().has_value(); }
    // The options of the frames made from here on: a preview applies a change from its next frame.
    void SetOptions(const PictureOptions& options) { options_ = options; }

  private:
    struct DecodedFrame {
        QImage image;  // the frame on its canvas, in the file's own orientation
        std::chrono::milliseconds duration{};
    };

    std::optional<DecodedFrame> NextDecoded();
    void OpenDecoder();
    void ThrowIfTooMuchToLayOut(QSize canvas) const;

    std::shared_ptr<const PictureFileBytes> file_;
    PictureOptions options_;
    std::stop_token stop_;
    std::optional<ApngFrames> apng_;
    std::optional<PictureDecoder> decoder_;  // every other format
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

// Every frame of a moving picture (one of more than one frame) converted with the options, as a file that
// holds an animation keeps them (SaveAnimationFile); nothing for a still picture, an SVG included. Throws
// PictureError as PictureFrames does, and FramesAbandoned once `stop` is asked for.
std::optional<std::vector<TimedFrame>> EveryFrameOfAMovingPicture(
    std::shared_ptr<const PictureFileBytes> file, const PictureOptions& options, std::stop_token stop = {});

// False only for a file that is surely a still picture, from its first bytes (and a PNG's chunk heads up to
// its image data): not a GIF, not a WebP, not a PNG with animation control. A face that reads a moving
// picture whole then need not read a large still one whole. A file that cannot be read "may": reading it
// whole says why.
bool MayHoldSeveralFrames(const std::string& path);

}  // namespace lcd
