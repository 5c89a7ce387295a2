// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApngFrames.h"

#include <zlib.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <utility>

#include "picture/FrameSource.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureError.h"

namespace lcd {
namespace {

// The eight bytes every PNG starts with; Open tests for them, and ChunkReader starts walking
// chunks right after them.
constexpr std::string_view Signature{"\x89PNG\r\n\x1a\n", 8};
constexpr qsizetype ChunkOverhead = 12;  // length, type, CRC
// PNG lengths may not exceed 2^31 - 1, so a larger length marks damage; Open also clamps the
// header's width and height to this value so they fit an int.
constexpr std::uint32_t LargestChunk = 0x7FFFFFFF;

// The chunks that tell how the image data's samples become colours, which every frame's PNG repeats.
constexpr std::array<std::string_view, 7> ColourChunks{"PLTE", "tRNS", "gAMA", "cHRM",
                                                       "sRGB", "iCCP", "sBIT"};

// The caller must make sure four bytes lie at at; for example, the bytes 00 00 01 02 give 258.
std::uint32_t BigEndian(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

std::uint16_t BigEndian16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) << 8 |
                                      static_cast<std::uint8_t>(bytes[at + 1]));
}

// Most significant byte first, the order PNG uses for lengths and CRCs.
void AppendBigEndian(QByteArray& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// zlib's CRC-32, begun from the value crc32(0, nullptr, 0) returns, is the CRC PNG stores after
// each chunk's type and data.
std::uint32_t Crc(const char* bytes, qsizetype length) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(length)));
}

// The CRC covers the type and the data but not the length, so typeAt is taken before the type is
// appended; an empty IEND comes out as 12 bytes.
void AppendChunk(QByteArray& out, std::string_view type, const char* data, qsizetype length) {
    AppendBigEndian(out, static_cast<std::uint32_t>(length));
    const qsizetype typeAt = out.size();
    out.append(type.data(), 4);
    out.append(data, length);
    AppendBigEndian(out, Crc(out.constData() + typeAt, 4 + length));
}

// type points into the file's bytes, so a Chunk is only valid while those bytes live.
struct Chunk {
    std::string_view type;
    qsizetype at = 0;  // of its data
    qsizetype length = 0;
};

// The file's chunks in order, each whole and with a CRC that matches.
class ChunkReader {
  public:
    ChunkReader(const QByteArray& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    bool AtEnd() const { return at_ == bytes_.size(); }

    // The order of checks matters: the first check makes sure the 12 overhead bytes exist, so the
    // later subtraction cannot go negative. For example, at 8 in a 33-byte file, 25 bytes remain;
    // an IHDR of length 13 needs 13 + 12, which fits exactly.
    Chunk Next() {
        if (bytes_.size() - at_ < ChunkOverhead) {
            throw CutShort();
        }
        const std::uint32_t length = BigEndian(bytes_, at_);
        if (length > LargestChunk) {
            throw Damaged("a chunk's length is out of range");
        }
        if (bytes_.size() - at_ - ChunkOverhead < static_cast<qsizetype>(length)) {
            throw CutShort();
        }
        // The data begins 8 bytes past the chunk's start, after its length and type, and the
        // stored CRC follows the data directly.
        const Chunk chunk{std::string_view(bytes_.constData() + at_ + 4, 4), at_ + 8, length};
        if (Crc(bytes_.constData() + at_ + 4, 4 + chunk.length) !=
            BigEndian(bytes_, chunk.at + chunk.length)) {
            throw Damaged("the " + std::string(chunk.type) + " chunk's CRC does not match its content");
        }
        // Skips the data and the 4-byte CRC, so the next call starts at the next chunk's length.
        at_ = chunk.at + chunk.length + 4;
        return chunk;
    }

    // These return the error instead of throwing it, so callers write throw chunks.Damaged(...)
    // and the compiler sees each throw.
    PictureError Damaged(const std::string& why) const {
        return PictureError(QuotedPictureName(name_) + " is a damaged animated PNG: " + why);
    }
    PictureError CutShort() const {
        return PictureError(QuotedPictureName(name_) +
                            " ends before its animation does: the file is cut short");
    }

  private:
    // Both are references, so the reader must not outlive the bytes and name it was given; Open
    // keeps it within its own scope.
    const QByteArray& bytes_;
    const std::string& name_;
    qsizetype at_ = Signature.size();
};

// Premultiplied colours, one over the other.
QRgb Over(QRgb top, QRgb under) {
    // For premultiplied colours, each channel is top + under * (255 - top alpha) / 255, rounded.
    // For example, a top pixel of red 128 and alpha 128 over opaque white: uncovered is 127, so
    // red = 128 + (255 * 127 + 127) / 255 = 255, and alpha = 255.
    const unsigned uncovered = 255 - static_cast<unsigned>(qAlpha(top));
    const auto mix = [uncovered](int topChannel, int underChannel) {
        return static_cast<int>(static_cast<unsigned>(topChannel) +
                                (static_cast<unsigned>(underChannel) * uncovered + 127) / 255);
    };
    return qRgba(mix(qRed(top), qRed(under)), mix(qGreen(top), qGreen(under)), mix(qBlue(top), qBlue(under)),
                 mix(qAlpha(top), qAlpha(under)));
}

}  // namespace

// A whole-canvas frame that copies its pixels reads nothing underneath it, and without dispose
// "previous" nothing has to be saved for later.
bool ApngFrames::FrameChunks::Replaces(QSize canvas) const {
    return area == QRect(QPoint(0, 0), canvas) && blend == Blend::Source && dispose != Dispose::Previous;
}

// The most memory laying out one frame takes: the frame as Qt decodes it (8 bytes a pixel at 16 bits a
// sample; at 8 bits up to 4, and 4 more when a palette or gray picture is made colour), the canvas unless
// the frame replaces it whole, and the part it covers kept for dispose "previous".
long long ApngFrames::LayoutBytes(const std::vector<FrameChunks>& frames, QSize canvas,
                                  std::uint8_t bitDepth) {
    // For example, a 128 x 64 canvas and an 8-bit 64 x 32 frame that blends "over" with dispose
    // "previous": 2048 * 5 + 32768 + 4 * 2048 = 51200 bytes.
    const long long canvasBytes = 4LL * canvas.width() * canvas.height();
    const long long decodedPixelBytes = bitDepth == 16 ? 8 : 5;
    long long most = 0;
    for (const FrameChunks& frame : frames) {
        const long long area = static_cast<long long>(frame.area.width()) * frame.area.height();
        const long long bytes = area * decodedPixelBytes + (frame.Replaces(canvas) ? 0 : canvasBytes) +
                                (frame.dispose == Dispose::Previous ? 4 * area : 0);
        most = std::max(most, bytes);
    }
    return most;
}

std::optional<ApngFrames> ApngFrames::Open(const QByteArray& bytes, const std::string& name) {
    // Anything else is no PNG at all, and is left to other decoders.
    if (!bytes.startsWith(QByteArray::fromRawData(Signature.data(), Signature.size()))) {
        return std::nullopt;
    }
    ChunkReader chunks(bytes, name);
    QSize size;
    QByteArray ihdrRest;
    QByteArray colourChunks;
    std::optional<std::uint32_t> declaredFrames;
    std::vector<FrameChunks> frames;
    // fcTL and fdAT chunks share this one counter, which starts at 0.
    std::uint32_t sequence = 0;

    const auto frameName = [&](std::size_t index) { return "frame " + std::to_string(index + 1); };
    // The length is checked before the number is read. The post-increment means each chunk must
    // carry exactly the next number, for example fcTL 0, fdAT 1, fdAT 2, fcTL 3.
    const auto takeSequence = [&](const Chunk& chunk) {
        if (chunk.length < 4 || BigEndian(bytes, chunk.at) != sequence++) {
            throw chunks.Damaged("its frame chunks are out of sequence");
        }
    };
    // The fcTL data holds the sequence number at 0, width at 4, height at 8, x at 12, y at 16, the
    // delay's numerator at 20 and denominator at 22, dispose at 24 and blend at 25: 26 bytes.
    const auto takeFrameControl = [&](const Chunk& chunk) {
        takeSequence(chunk);
        if (chunk.length != 26) {
            throw chunks.Damaged("a frame control chunk is not 26 bytes long");
        }
        // A new fcTL closes the frame before it, so that frame must already have data; the last
        // frame is checked after the loop.
        if (!frames.empty() && frames.back().data.empty()) {
            throw chunks.Damaged(frameName(frames.size() - 1) + " has no image data");
        }
        // The limit is checked before each push, so the vector stops growing there even when acTL
        // declares fewer frames.
        if (frames.size() == MaxAnimationFrames) {
            throw PictureError(QuotedPictureName(name) + " has over " + std::to_string(MaxAnimationFrames) +
                               " frames; longer animations are refused");
        }
        // 64-bit values, so x + width cannot overflow even when both are near 2^32.
        const std::int64_t width = BigEndian(bytes, chunk.at + 4);
        const std::int64_t height = BigEndian(bytes, chunk.at + 8);
        const std::int64_t x = BigEndian(bytes, chunk.at + 12);
        const std::int64_t y = BigEndian(bytes, chunk.at + 16);
        const std::int64_t delayNumerator = BigEndian16(bytes, chunk.at + 20);
        // A zero denominator stands for hundredths of a second.
        const std::int64_t delayDenominator =
            BigEndian16(bytes, chunk.at + 22) == 0 ? 100 : BigEndian16(bytes, chunk.at + 22);
        const auto dispose = static_cast<std::uint8_t>(bytes[chunk.at + 24]);
        const auto blend = static_cast<std::uint8_t>(bytes[chunk.at + 25]);
        // size is already set here, because this lambda only runs after IHDR has been read.
        if (width == 0 || height == 0 || x + width > size.width() || y + height > size.height()) {
            throw chunks.Damaged(frameName(frames.size()) + " lies outside the picture");
        }
        // The accepted values 0 to 2 and 0 to 1 match the order of the Dispose and Blend
        // enumerators that they are cast to.
        if (dispose > 2 || blend > 1) {
            throw chunks.Damaged(frameName(frames.size()) + " has an unknown dispose or blend operation");
        }
        // The duration is rounded to the nearest millisecond: a delay of 1/3 s gives (1000 + 1) /
        // 3 = 333 ms.
        frames.push_back(FrameChunks{
            QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                  static_cast<int>(height)),
            std::chrono::milliseconds((delayNumerator * 1000 + delayDenominator / 2) / delayDenominator),
            static_cast<Dispose>(dispose),
            static_cast<Blend>(blend),
            {}});
    };

    // Up to the image data: whether it is animated at all. A still PNG, whole or not, is for Qt's reader
    // to judge.
    Chunk chunk;
    // Until acTL is seen, any damage just means "no animation", so the catch returns nothing and
    // Qt's reader judges the file. After that, the error is rethrown.
    try {
        chunk = chunks.Next();
        if (chunk.type != "IHDR" || chunk.length != 13) {
            return std::nullopt;
        }
        size = QSize(static_cast<int>(std::min(BigEndian(bytes, chunk.at), LargestChunk)),
                     static_cast<int>(std::min(BigEndian(bytes, chunk.at + 4), LargestChunk)));
        // The five header bytes after width and height: bit depth, colour type, compression,
        // filter and interlace.
        ihdrRest = bytes.mid(chunk.at + 8, 5);
        // This stops at the first IDAT; if the file ends first, Next throws CutShort.
        for (chunk = chunks.Next(); chunk.type != "IDAT"; chunk = chunks.Next()) {
            // An acTL of any other length is ignored, and the file then counts as a still picture.
            if (chunk.type == "acTL" && chunk.length == 8) {
                declaredFrames = BigEndian(bytes, chunk.at);
            } else if (chunk.type == "fcTL" && declaredFrames) {
                takeFrameControl(chunk);
            } else if (std::find(ColourChunks.begin(), ColourChunks.end(), chunk.type) !=
                       ColourChunks.end()) {
                // The whole chunk is copied, with its length, type and CRC: it starts 8 bytes
                // before its data and takes length + 12 bytes.
                colourChunks.append(bytes.constData() + chunk.at - 8, chunk.length + ChunkOverhead);
            } else if (chunk.type == "IEND") {
                // An IEND before any image data is left to Qt's reader to refuse.
                return std::nullopt;
            }
        }
    } catch (const PictureError&) {
        if (!declaredFrames) {
            return std::nullopt;
        }
        throw;
    }
    if (!declaredFrames) {
        return std::nullopt;
    }
    if (static_cast<long long>(size.width()) * size.height() > MaxPicturePixels || size.isEmpty()) {
        throw PictureError(QuotedPictureName(name) + " is " + std::to_string(size.width()) + " x " +
                           std::to_string(size.height()) + "; pictures over 100 megapixels are refused");
    }
    // acTL's count could be huge; this refuses it before any frame is laid out.
    if (*declaredFrames > MaxAnimationFrames) {
        throw PictureError(QuotedPictureName(name) + " has " + std::to_string(*declaredFrames) +
                           " frames; animations of over " + std::to_string(MaxAnimationFrames) +
                           " are refused");
    }

    // The default image is the first frame when a frame control chunk came before it.
    const bool defaultImageIsAFrame = !frames.empty();
    // A default image that doubles as frame 1 must cover the whole canvas.
    if (defaultImageIsAFrame && frames.front().area != QRect(QPoint(0, 0), size)) {
        throw chunks.Damaged("frame 1 is the default image but not its size");
    }
    // The IDAT chunks must be consecutive: once any other chunk appears, a later IDAT is refused.
    bool inDefaultImage = true;
    // This carries on from the first IDAT the loop above stopped at; a file with no IEND ends in
    // CutShort.
    for (; chunk.type != "IEND"; chunk = chunks.Next()) {
        if (chunk.type == "IDAT") {
            if (!inDefaultImage) {
                throw chunks.Damaged("its default image is split by other chunks");
            }
            if (defaultImageIsAFrame) {
                // IDAT data has no sequence number, so it is taken whole.
                frames.front().data.push_back({chunk.at, chunk.length});
            }
            continue;
        }
        inDefaultImage = false;
        if (chunk.type == "fcTL") {
            takeFrameControl(chunk);
        } else if (chunk.type == "fdAT") {
            takeSequence(chunk);
            // If the default image is frame 1, an fdAT needs a second fcTL first, so one frame so
            // far means its control chunk is missing.
            if (frames.size() == (defaultImageIsAFrame ? 1U : 0U)) {
                throw chunks.Damaged("frame data comes before its frame control chunk");
            }
            // The data skips its 4-byte sequence number; takeSequence has already made sure the
            // length is at least 4.
            frames.back().data.push_back({chunk.at + 4, chunk.length - 4});
        }
    }
    if (frames.empty() || frames.back().data.empty()) {
        throw chunks.Damaged(frames.empty() ? "it has no frames"
                                            : frameName(frames.size() - 1) + " has no image data");
    }
    // acTL's count must match the frames found exactly, in either direction.
    if (frames.size() != *declaredFrames) {
        throw chunks.Damaged("it declares " + std::to_string(*declaredFrames) + " frames but holds " +
                             std::to_string(frames.size()));
    }
    // ihdrRest[0] is the bit depth.
    const long long needed = LayoutBytes(frames, size, static_cast<std::uint8_t>(ihdrRest[0]));
    if (needed > MaxDecodedBytes) {
        throw PictureError(QuotedPictureName(name) + " would need " + std::to_string(needed / 1'000'000) +
                           " MB to lay out its frames; animated PNGs that need over " +
                           std::to_string(MaxDecodedBytes / 1'000'000) + " MB are refused");
    }
    // The object keeps the whole file, because Decode reads the frames' spans again each time a
    // frame is asked for.
    return ApngFrames(name, bytes, size, std::move(ihdrRest), std::move(colourChunks), std::move(frames));
}

ApngFrames::ApngFrames(std::string name, QByteArray bytes, QSize size, QByteArray ihdrRest,
                       QByteArray colourChunks, std::vector<FrameChunks> frames)
    : name_(std::move(name)),
      bytes_(std::move(bytes)),
      size_(size),
      ihdrRest_(std::move(ihdrRest)),
      colourChunks_(std::move(colourChunks)),
      frames_(std::move(frames)) {}

// Each call decodes from scratch. It builds a small PNG from the signature, an IHDR with the
// frame's size and the file's other header fields, the colour chunks, one IDAT per span and an
// IEND.
QImage ApngFrames::Decode(std::size_t index) const {
    const FrameChunks& frame = frames_[index];
    QByteArray png(Signature.data(), Signature.size());
    QByteArray ihdr;
    AppendBigEndian(ihdr, static_cast<std::uint32_t>(frame.area.width()));
    AppendBigEndian(ihdr, static_cast<std::uint32_t>(frame.area.height()));
    ihdr.append(ihdrRest_);
    AppendChunk(png, "IHDR", ihdr.constData(), ihdr.size());
    png.append(colourChunks_);
    for (const Span& span : frame.data) {
        AppendChunk(png, "IDAT", bytes_.constData() + span.at, span.length);
    }
    AppendChunk(png, "IEND", nullptr, 0);

    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    // A wrong size is refused here because LayOnCanvas copies area.width() pixels per row for
    // area.height() rows out of this image.
    if (image.isNull() || image.size() != frame.area.size()) {
        throw PictureError(QuotedPictureName(name_) + " frame " + std::to_string(index + 1) +
                           " could not be decoded: " + reader.errorString().toStdString());
    }
    // In place where Qt can (from 16 bits a sample, or 32-bit colour), so the frame is never held twice.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// This runs before frame next_ is laid down, and undoes frame next_ - 1.
void ApngFrames::DisposeOfPrevious() {
    const std::size_t previous = next_ - 1;
    const FrameChunks& frame = frames_[previous];
    // The first frame has nothing before it to put back: its area is cleared instead.
    const Dispose dispose =
        previous == 0 && frame.dispose == Dispose::Previous ? Dispose::Background : frame.dispose;
    if (dispose == Dispose::Background) {
        // bottom() is inclusive, hence the <=.
        for (int y = frame.area.top(); y <= frame.area.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(y)) + frame.area.left();
            std::fill(line, line + frame.area.width(), QRgb{0});
        }
    } else if (dispose == Dispose::Previous) {
        // underPrevious_ is exactly the previous frame's area, saved by LayOnCanvas before that
        // frame was drawn.
        for (int y = 0; y < frame.area.height(); ++y) {
            const auto* saved = reinterpret_cast<const QRgb*>(underPrevious_.constScanLine(y));
            auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(frame.area.top() + y)) + frame.area.left();
            std::copy(saved, saved + frame.area.width(), line);
        }
    }
}

std::optional<ApngFrames::Frame> ApngFrames::Next() {
    if (next_ == frames_.size()) {
        return std::nullopt;
    }
    const FrameChunks& frame = frames_[next_];
    // The old canvas is released before decoding, so it and the new frame never take memory at the
    // same time. No disposal is needed, since every pixel is overwritten.
    if (frame.Replaces(size_)) {
        // Nothing of the canvas shows again: it goes before the frame is decoded, and the frame becomes it.
        canvas_ = QImage();
        canvas_ = Decode(next_);
    } else {
        LayOnCanvas(frame, Decode(next_));
    }
    ++next_;
    // The canvas is handed out as it is now; the caller must let go of it before the next call, or
    // the next frame will copy it.
    return Frame{canvas_, frame.duration};
}

// The first frame gets a new transparent canvas; every later frame first undoes the one before it.
void ApngFrames::LayOnCanvas(const FrameChunks& frame, const QImage& image) {
    if (next_ == 0) {
        canvas_ = QImage(size_, QImage::Format_ARGB32_Premultiplied);
        // QImage gives a null image when it cannot allocate the canvas.
        if (canvas_.isNull()) {
            throw PictureError(QuotedPictureName(name_) + " is too large to lay out its frames in memory");
        }
        canvas_.fill(Qt::transparent);
    } else {
        DisposeOfPrevious();
    }
    // For frame 0 nothing is saved, because DisposeOfPrevious turns that frame's "previous" into
    // "background".
    if (next_ > 0 && frame.dispose == Dispose::Previous) {
        underPrevious_ = canvas_.copy(frame.area);
    }
    for (int y = 0; y < frame.area.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(frame.area.top() + y)) + frame.area.left();
        // Both images are premultiplied, because Decode converts every frame, so a copy or Over
        // works on like pixels.
        if (frame.blend == Blend::Source) {
            std::copy(source, source + frame.area.width(), line);
            continue;
        }
        for (int x = 0; x < frame.area.width(); ++x) {
            line[x] = Over(source[x], line[x]);
        }
    }
}

// Only the index is reset: at next_ 0, LayOnCanvas builds a new canvas, and a replacing first
// frame becomes the canvas.
void ApngFrames::Rewind() {
    next_ = 0;
}

}  // namespace lcd
