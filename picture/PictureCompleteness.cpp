// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureCompleteness.h"

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace lcd {
namespace {

// Bytes from a device a chunk at a time, so a file of any size is read with a fixed buffer.
class ByteStream {
  public:
    explicit ByteStream(QIODevice& device) : device_(device) {}

    std::optional<std::uint8_t> Next() {
        if (at_ == chunk_.size()) {
            chunk_ = device_.read(ChunkSize);
            at_ = 0;
            if (chunk_.isEmpty()) {
                return std::nullopt;
            }
        }
        return static_cast<std::uint8_t>(chunk_[at_++]);
    }

    // False when the device ends first.
    bool Skip(std::int64_t count) {
        for (; count > 0; --count) {
            if (!Next()) {
                return false;
            }
        }
        return true;
    }

  private:
    static constexpr qint64 ChunkSize = 64 * 1024;
    QIODevice& device_;
    QByteArray chunk_;
    qsizetype at_ = 0;
};

constexpr std::uint8_t MarkerStart = 0xFF;
constexpr std::uint8_t EndOfImage = 0xD9;
constexpr std::uint8_t StartOfScan = 0xDA;

bool IsStandalone(std::uint8_t marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;  // restarts and TEM carry no length
}

// After a start-of-scan segment: the entropy-coded data, in which 0xFF is followed only by 0x00 (a stuffed
// byte) or a restart marker, up to the next real marker.
std::optional<std::uint8_t> MarkerAfterScan(ByteStream& bytes) {
    for (;;) {
        const std::optional<std::uint8_t> byte = bytes.Next();
        if (!byte) {
            return std::nullopt;
        }
        if (*byte != MarkerStart) {
            continue;
        }
        std::optional<std::uint8_t> next = bytes.Next();
        while (next == MarkerStart) {
            next = bytes.Next();
        }
        if (!next) {
            return std::nullopt;
        }
        if (*next != 0x00 && !(*next >= 0xD0 && *next <= 0xD7)) {
            return next;
        }
    }
}

std::optional<std::uint8_t> NextMarker(ByteStream& bytes) {
    std::optional<std::uint8_t> byte = bytes.Next();
    while (byte && *byte != MarkerStart) {  // stray bytes between segments, as libjpeg skips them
        byte = bytes.Next();
    }
    while (byte == MarkerStart) {
        byte = bytes.Next();
    }
    return byte;
}

// Called after the start-of-image marker.
bool JpegEndsEarly(ByteStream& bytes) {
    std::optional<std::uint8_t> marker = NextMarker(bytes);
    while (marker) {
        if (*marker == EndOfImage) {
            return false;
        }
        if (IsStandalone(*marker)) {
            marker = NextMarker(bytes);
            continue;
        }
        const std::optional<std::uint8_t> high = bytes.Next();
        const std::optional<std::uint8_t> low = bytes.Next();
        if (!high || !low || !bytes.Skip((*high << 8 | *low) - 2)) {
            return true;
        }
        marker = *marker == StartOfScan ? MarkerAfterScan(bytes) : NextMarker(bytes);
    }
    return true;
}

// A chain of sub-blocks, each a length byte and that many bytes, ended by an empty one.
bool SubBlocksEndEarly(ByteStream& bytes) {
    for (;;) {
        const std::optional<std::uint8_t> size = bytes.Next();
        if (!size) {
            return true;
        }
        if (*size == 0) {
            return false;
        }
        if (!bytes.Skip(*size)) {
            return true;
        }
    }
}

std::int64_t ColourTableBytes(std::uint8_t packed) {
    return (packed & 0x80) != 0 ? 3 * (std::int64_t{2} << (packed & 0x07)) : 0;
}

// Called after the six signature bytes.
bool GifEndsEarly(ByteStream& bytes, bool everyImage) {
    if (!bytes.Skip(4)) {
        return true;
    }
    const std::optional<std::uint8_t> screenPacked = bytes.Next();
    if (!screenPacked || !bytes.Skip(2 + ColourTableBytes(*screenPacked))) {
        return true;
    }
    for (;;) {
        const std::optional<std::uint8_t> block = bytes.Next();
        if (!block) {
            return true;
        }
        if (*block == 0x21) {  // an extension: its label, then sub-blocks
            if (!bytes.Skip(1) || SubBlocksEndEarly(bytes)) {
                return true;
            }
        } else if (*block == 0x2C) {  // an image: descriptor, colour table, code size, data
            if (!bytes.Skip(8)) {
                return true;
            }
            const std::optional<std::uint8_t> imagePacked = bytes.Next();
            const bool endsEarly =
                !imagePacked || !bytes.Skip(ColourTableBytes(*imagePacked) + 1) || SubBlocksEndEarly(bytes);
            if (endsEarly || !everyImage) {
                return endsEarly;
            }
        } else {
            return false;  // a trailer or something else: Qt's reader judges it
        }
    }
}

std::uint32_t Little(const QByteArray& bytes, qsizetype at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

bool BmpEndsEarly(const QByteArray& header, qint64 fileSize) {
    constexpr qsizetype InfoHeaderEnd = 54;
    if (header.size() < InfoHeaderEnd || Little(header, 14, 4) < 40) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(Little(header, 18, 4));
    const auto height = static_cast<std::int32_t>(Little(header, 22, 4));
    const std::uint32_t bitsPerPixel = Little(header, 28, 2);
    const std::uint32_t compression = Little(header, 30, 4);
    const bool rowsAsDeclared = compression == 0 || compression == 3 || compression == 6;
    if (!rowsAsDeclared || width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 32) {
        return false;
    }
    const std::int64_t rowBytes = (std::int64_t{width} * bitsPerPixel + 31) / 32 * 4;
    return Little(header, 10, 4) + rowBytes * std::llabs(height) > fileSize;
}

bool EndsBefore(QIODevice& device, bool everyGifImage) {
    const qint64 remaining = device.size() - device.pos();
    const QByteArray start = device.peek(54);
    ByteStream bytes(device);
    if (start.startsWith("\xFF\xD8")) {
        return bytes.Skip(2) && JpegEndsEarly(bytes);
    }
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a")) {
        return bytes.Skip(6) && GifEndsEarly(bytes, everyGifImage);
    }
    if (start.startsWith("BM")) {
        return BmpEndsEarly(start, remaining);
    }
    return false;
}

}  // namespace

bool EndsBeforeItsPicture(QIODevice& device) {
    return EndsBefore(device, false);
}

bool EndsBeforeItsLastFrame(QIODevice& device) {
    return EndsBefore(device, true);
}

}  // namespace lcd
