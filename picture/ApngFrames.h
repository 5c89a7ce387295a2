// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lcd {

// The frames of an animated PNG, which Qt's PNG reader shows only as its default image.
//
// An APNG is a PNG with an animation control chunk (acTL) before its image data. Each frame is a frame
// control chunk (fcTL: its size, place, duration, and what becomes of it afterwards) and its image data:
// the default image's IDAT when an fcTL comes before it, fdAT chunks otherwise (an IDAT with no fcTL before
// it is a still shown by programs that know no animation, and is no frame). Each frame's data is wrapped
// as a small PNG of its own, with the file's header and colour chunks, and decoded by Qt; then it is laid
// on a canvas of the file's size, which starts transparent: replacing what lies under it (blend "source")
// or over it (blend "over"), and once shown, its area is left (dispose "none"), cleared to transparent
// ("background") or put back as it was before it (dispose "previous"; "background" for the first frame).
//
// Opening checks the whole file's structure, every chunk's CRC and the sequence numbers, and decodes
// nothing; a frame is decoded when it is asked for. Refusals are PictureError naming the picture. A frame
// that replaces the whole canvas becomes the canvas, so such frames take no more memory than one decoded
// frame; a file whose frames would need over MaxDecodedBytes to be laid out is refused.
class ApngFrames {
  public:
    // Nothing when the bytes are no PNG, or a PNG without animation control (a still picture, for Qt's
    // reader). Throws PictureError for an animated PNG that is damaged, cut short, over 100 megapixels,
    // over MaxAnimationFrames frames or over MaxDecodedBytes to lay out.
    static std::optional<ApngFrames> Open(const QByteArray& bytes, const std::string& name);

    std::size_t FrameCount() const { return frames_.size(); }
    // The canvas every frame is laid on: the file's size.
    QSize Size() const { return size_; }

    struct Frame {
        QImage canvas;  // ARGB32 premultiplied, the file's size
        std::chrono::milliseconds duration;
    };
    // The next frame laid on the canvas, or nothing after the last. Throws PictureError when its data
    // cannot be decoded. The canvas is shared with the reader until the next call: let it go before then,
    // or the next frame copies it.
    std::optional<Frame> Next();

    // Back to the first frame, on a transparent canvas.
    void Rewind();

  private:
    enum class Dispose : std::uint8_t { None, Background, Previous };
    enum class Blend : std::uint8_t { Source, Over };

    // Where a chunk's data lies in the file.
    struct Span {
        qsizetype at = 0;
        qsizetype length = 0;
    };

    struct FrameChunks {
        QRect area;
        std::chrono::milliseconds duration{};
        Dispose dispose = Dispose::None;
        Blend blend = Blend::Source;
        std::vector<Span> data;  // the compressed image data, chunk by chunk

        // Whether the frame makes the whole canvas whatever it held, and keeps nothing of it for later.
        bool Replaces(QSize canvas) const;
    };

    ApngFrames(std::string name, QByteArray bytes, QSize size, QByteArray ihdrRest, QByteArray colourChunks,
               std::vector<FrameChunks> frames);
    static long long LayoutBytes(const std::vector<FrameChunks>& frames, QSize canvas, std::uint8_t bitDepth);
    QImage Decode(std::size_t index) const;
    void LayOnCanvas(const FrameChunks& frame, const QImage& image);
    void DisposeOfPrevious();

    std::string name_;
    QByteArray bytes_;  // the whole file
    QSize size_;
    // IHDR's fields after the size, and the colour chunks (PLTE, tRNS, ...) whole: what every frame's PNG
    // repeats.
    QByteArray ihdrRest_;
    QByteArray colourChunks_;
    std::vector<FrameChunks> frames_;
    std::size_t next_ = 0;
    QImage canvas_;
    QImage underPrevious_;  // what the last frame's area held before it, for dispose "previous"
};

}  // namespace lcd
