// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureCompleteness.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace lcd {
namespace {

const std::string CutShort = "ends before its picture does: the file is cut short";
const std::string LastFrameCutShort = "ends before its last frame does: the file is cut short";

// Bytes from a device a chunk at a time, so a file of any size is read with a fixed buffer.
class ByteStream {
  public:
    explicit ByteStream(QIODevice& device) : device_(device) {}

    std::optional<std::uint8_t> Next() {
        if (!BytesAtHand()) {
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(chunk_[at_++]);
    }

    // False when the device ends first. What lies beyond the bytes at hand is skipped unread, so a large
    // picture's data costs no copy.
    bool Skip(std::int64_t count) {
        const qsizetype atHand = std::min<qsizetype>(chunk_.size() - at_, count);
        at_ += atHand;
        count -= atHand;
        return count == 0 || device_.skip(count) == count;
    }

    // Passes over the bytes up to the next `value` (left to be read next) or the device's end, and says how
    // many it passed: a JPEG's entropy-coded data is searched for its markers a chunk at a time.
    std::int64_t CountUpTo(std::uint8_t value) {
        std::int64_t passed = 0;
        while (BytesAtHand()) {
            const char* start = chunk_.constData() + at_;
            const auto* found = static_cast<const char*>(
                std::memchr(start, value, static_cast<std::size_t>(chunk_.size() - at_)));
            const qsizetype length = found != nullptr ? found - start : chunk_.size() - at_;
            passed += length;
            at_ += length;
            if (found != nullptr) {
                break;
            }
        }
        return passed;
    }

    // The next count bytes, or nothing when the device ends first.
    std::optional<QByteArray> Read(std::int64_t count) {
        QByteArray bytes;
        for (; count > 0; --count) {
            const std::optional<std::uint8_t> byte = Next();
            if (!byte) {
                return std::nullopt;
            }
            bytes.append(static_cast<char>(*byte));
        }
        return bytes;
    }

  private:
    // Reads the next chunk when this one is used up; false at the device's end.
    bool BytesAtHand() {
        if (at_ == chunk_.size()) {
            chunk_ = device_.read(ChunkSize);
            at_ = 0;
        }
        return at_ < chunk_.size();
    }

    static constexpr qint64 ChunkSize = 64 * 1024;
    QIODevice& device_;
    QByteArray chunk_;
    qsizetype at_ = 0;
};

std::uint32_t Big16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) << 8 |
                                      static_cast<std::uint8_t>(bytes[at + 1]));
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return (a + b - 1) / b;
}

// --- JPEG ---

constexpr std::uint8_t MarkerStart = 0xFF;
constexpr std::uint8_t EndOfImage = 0xD9;
constexpr std::uint8_t StartOfScan = 0xDA;

bool IsStandalone(std::uint8_t marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;  // restarts and TEM carry no length
}

bool IsStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct JpegComponent {
    int horizontal = 1;
    int vertical = 1;
};

// What the start-of-frame segment says that a scan's least length depends on.
struct JpegFrame {
    std::uint8_t marker = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // 0: given later (DNL), and no least length is worked out
    int horizontalMost = 1;
    int verticalMost = 1;
    std::map<int, JpegComponent> components;
};

std::optional<JpegFrame> ParseFrame(std::uint8_t marker, const QByteArray& segment) {
    if (segment.size() < 6) {
        return std::nullopt;
    }
    JpegFrame frame{marker, Big16(segment, 3), Big16(segment, 1), 1, 1, {}};
    const int count = static_cast<std::uint8_t>(segment[5]);
    for (int i = 0; i < count && 6 + 3 * i + 2 < segment.size(); ++i) {
        const auto sampling = static_cast<std::uint8_t>(segment[6 + 3 * i + 1]);
        const JpegComponent component{std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)};
        frame.components[static_cast<std::uint8_t>(segment[6 + 3 * i])] = component;
        frame.horizontalMost = std::max(frame.horizontalMost, component.horizontal);
        frame.verticalMost = std::max(frame.verticalMost, component.vertical);
    }
    return frame;
}

// The least number of bits a scan's entropy-coded data can have: 2 a block for a sequential Huffman scan,
// 1 for a progressive DC scan, 0 otherwise (AC scans run many blocks together; arithmetic coding and the
// lossless and hierarchical processes are not judged).
std::int64_t LeastScanBits(const JpegFrame& frame, const QByteArray& scan) {
    const bool sequential = frame.marker == 0xC0 || frame.marker == 0xC1;
    const bool progressive = frame.marker == 0xC2;
    if (scan.isEmpty() || frame.height == 0 || frame.width == 0 || !(sequential || progressive)) {
        return 0;
    }
    const int count = static_cast<std::uint8_t>(scan[0]);
    if (scan.size() < 1 + 2 * count + 3) {
        return 0;
    }
    const int spectralStart = static_cast<std::uint8_t>(scan[1 + 2 * count]);
    const std::int64_t bitsABlock = sequential ? 2 : spectralStart == 0 ? 1 : 0;
    std::int64_t blocks = 0;
    std::int64_t blocksAUnit = 0;
    for (int i = 0; i < count; ++i) {
        const auto found = frame.components.find(static_cast<std::uint8_t>(scan[1 + 2 * i]));
        if (found == frame.components.end()) {
            return 0;
        }
        const JpegComponent& component = found->second;
        blocksAUnit += component.horizontal * component.vertical;
        blocks = CeilDiv(CeilDiv(frame.width * component.horizontal, frame.horizontalMost), 8) *
                 CeilDiv(CeilDiv(frame.height * component.vertical, frame.verticalMost), 8);
    }
    if (count > 1) {  // interleaved: whole minimum coded units of every component
        blocks = CeilDiv(frame.width, 8 * frame.horizontalMost) *
                 CeilDiv(frame.height, 8 * frame.verticalMost) * blocksAUnit;
    }
    return bitsABlock * blocks;
}

struct ScanData {
    std::optional<std::uint8_t> nextMarker;  // nothing: the file ended in the scan
    std::int64_t bytes = 0;                  // of entropy-coded data, stuffing and restart markers left out
};

// After a start-of-scan segment: the entropy-coded data, in which 0xFF is followed only by 0x00 (a stuffed
// byte) or a restart marker, up to the next real marker.
ScanData ReadScanData(ByteStream& bytes) {
    ScanData data;
    for (;;) {
        data.bytes += bytes.CountUpTo(MarkerStart);
        if (!bytes.Next()) {
            return data;
        }
        std::optional<std::uint8_t> next = bytes.Next();
        while (next == MarkerStart) {
            next = bytes.Next();
        }
        if (!next) {
            return data;
        }
        if (*next == 0x00) {
            ++data.bytes;
        } else if (!(*next >= 0xD0 && *next <= 0xD7)) {
            data.nextMarker = next;
            return data;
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
std::string JpegReason(ByteStream& bytes) {
    std::optional<JpegFrame> frame;
    std::size_t scans = 0;
    std::optional<std::uint8_t> marker = NextMarker(bytes);
    while (marker) {
        if (*marker == EndOfImage) {
            return {};
        }
        if (IsStandalone(*marker)) {
            marker = NextMarker(bytes);
            continue;
        }
        const std::optional<QByteArray> lengthBytes = bytes.Read(2);
        const std::optional<QByteArray> segment =
            lengthBytes ? bytes.Read(static_cast<std::int64_t>(Big16(*lengthBytes, 0)) - 2) : std::nullopt;
        if (!segment) {
            return CutShort;
        }
        if (IsStartOfFrame(*marker)) {
            frame = ParseFrame(*marker, *segment);
        }
        if (*marker != StartOfScan) {
            marker = NextMarker(bytes);
            continue;
        }
        if (++scans > MaxJpegScans) {
            return "has over " + std::to_string(MaxJpegScans) + " scans; JPEGs of more are refused";
        }
        const ScanData data = ReadScanData(bytes);
        if (!data.nextMarker || (frame && data.bytes * 8 < LeastScanBits(*frame, *segment))) {
            return CutShort;
        }
        marker = data.nextMarker;
    }
    return CutShort;
}

// --- GIF ---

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
std::string GifReason(ByteStream& bytes) {
    if (!bytes.Skip(4)) {
        return CutShort;
    }
    const std::optional<std::uint8_t> screenPacked = bytes.Next();
    if (!screenPacked || !bytes.Skip(2 + ColourTableBytes(*screenPacked))) {
        return CutShort;
    }
    std::size_t images = 0;
    const auto cut = [&images] { return images == 0 ? CutShort : LastFrameCutShort; };
    for (;;) {
        const std::optional<std::uint8_t> block = bytes.Next();
        if (block == 0x21) {  // an extension: its label, then sub-blocks
            if (!bytes.Skip(1) || SubBlocksEndEarly(bytes)) {
                return cut();
            }
        } else if (block == 0x2C) {  // an image: descriptor, colour table, code size, data
            if (!bytes.Skip(8)) {
                return cut();
            }
            const std::optional<std::uint8_t> imagePacked = bytes.Next();
            if (!imagePacked || !bytes.Skip(ColourTableBytes(*imagePacked) + 1) || SubBlocksEndEarly(bytes)) {
                return cut();
            }
            ++images;
        } else {  // the trailer, the file's end, or something Qt's reader judges
            return images == 0 ? "holds no picture" : "";
        }
    }
}

// --- BMP ---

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

// --- PNG ---

// Called after the eight signature bytes: every chunk's length, type, data and CRC, to the end chunk.
bool PngEndsEarly(ByteStream& bytes) {
    for (;;) {
        const std::optional<QByteArray> head = bytes.Read(8);
        if (!head) {
            return true;
        }
        const std::int64_t length = std::int64_t{Big16(*head, 0)} << 16 | Big16(*head, 2);
        if (!bytes.Skip(length + 4)) {
            return true;
        }
        if (head->mid(4) == "IEND") {
            return false;
        }
    }
}

// --- XBM ---

// The number after `name` in the text, as in "#define logo_width 128"; nothing when there is none.
std::optional<std::int64_t> NumberAfter(const QByteArray& text, const QByteArray& name) {
    const qsizetype at = text.indexOf(name);
    if (at < 0) {
        return std::nullopt;
    }
    qsizetype digit = at + name.size();
    while (digit < text.size() && std::isspace(static_cast<unsigned char>(text[digit])) != 0) {
        ++digit;
    }
    bool number = false;
    std::int64_t value = 0;
    for (; digit < text.size() && std::isdigit(static_cast<unsigned char>(text[digit])) != 0 &&
           value < (1LL << 40);
         ++digit) {
        value = value * 10 + (text[digit] - '0');
        number = true;
    }
    return number ? std::optional(value) : std::nullopt;
}

// Called with the start of the file read: the values between the braces, each "0x" and hex digits, counted
// up to the closing brace.
bool XbmEndsEarly(const QByteArray& start, ByteStream& bytes) {
    const std::optional<std::int64_t> width = NumberAfter(start, "_width");
    const std::optional<std::int64_t> height = NumberAfter(start, "_height");
    if (!width || !height) {
        return false;  // Qt's reader refuses it
    }
    const bool shorts = start.contains(" short ");
    const std::int64_t needed = CeilDiv(*width, shorts ? 16 : 8) * *height;
    bool inBits = false;
    std::int64_t values = 0;
    for (std::optional<std::uint8_t> byte = bytes.Next(); byte; byte = bytes.Next()) {
        if (!inBits) {
            inBits = *byte == '{';
        } else if (*byte == '}') {
            return values < needed;
        } else if (*byte == 'x' || *byte == 'X') {
            ++values;
        }
    }
    return true;
}

}  // namespace

std::string ReasonToRefuse(QIODevice& device) {
    const qint64 remaining = device.size() - device.pos();
    const QByteArray start = device.peek(4096);
    ByteStream bytes(device);
    if (start.startsWith("\xFF\xD8")) {
        return bytes.Skip(2) ? JpegReason(bytes) : CutShort;
    }
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a")) {
        return bytes.Skip(6) ? GifReason(bytes) : CutShort;
    }
    if (start.startsWith("BM")) {
        return BmpEndsEarly(start, remaining) ? CutShort : "";
    }
    if (start.startsWith("\x89PNG\r\n\x1a\n")) {
        return bytes.Skip(8) && !PngEndsEarly(bytes) ? "" : CutShort;
    }
    if (start.startsWith("#define") && start.contains("_width")) {
        return XbmEndsEarly(start, bytes) ? CutShort : "";
    }
    return {};
}

}  // namespace lcd
