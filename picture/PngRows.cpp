// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngRows.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <QIODevice>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "picture/GrayLevels.h"
#include "picture/PictureError.h"
#include "picture/PngFilters.h"

namespace lcd {
namespace {

// How much compressed data is read from the file at a time.
constexpr std::size_t InputBytes = 64 * 1024;

// A chunk's length may not reach 2^31.
constexpr std::uint32_t MaxChunkLength = 0x7FFF'FFFF;
// A palette of 256 colours; a longer PLTE or tRNS is no palette's, and is skipped unread where it is not
// the picture's own palette.
constexpr std::uint32_t MaxPaletteBytes = 3 * 256;

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}

std::uint16_t BigEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

std::uint32_t CrcOf(std::uint32_t crc, const void* bytes, std::size_t length) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(length)));
}

bool IsType(const std::array<char, 4>& type, const char* name) {
    return std::memcmp(type.data(), name, 4) == 0;
}

std::string TypeName(const std::array<char, 4>& type) {
    std::string name;
    for (const char c : type) {
        name += std::isalpha(static_cast<unsigned char>(c)) != 0 ? c : '?';
    }
    return name;
}

// The colour types and the bit depths each allows: gray, RGB, palette, gray + alpha, RGBA.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0:
        case 3:
            return 1;
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 0;
    }
}

bool DepthAllowed(int colourType, int bitDepth) {
    switch (colourType) {
        case 0:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
        case 3:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2:
        case 4:
        case 6:
            return bitDepth == 8 || bitDepth == 16;
        default:
            return false;
    }
}

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

}  // namespace

PngRows::PngRows(QIODevice& device, std::string name, std::stop_token stop)
    : device_(device), name_(std::move(name)), stop_(std::move(stop)) {}

PngRows::~PngRows() = default;

std::unique_ptr<PngRows> PngRows::Open(QIODevice& device, const std::string& name, std::stop_token stop) {
    std::unique_ptr<PngRows> rows(new PngRows(device, name, std::move(stop)));
    if (!device.seek(0)) {
        rows->Fail("it could not be read again from its start");
    }
    rows->ReadHeader();
    if (rows->interlaced_ || rows->width_ > MaxSide || rows->height_ > MaxSide) {
        return nullptr;
    }
    rows->ReadUpToImageData();
    rows->MakeSampleTables();
    const std::int64_t rowBits = rows->width_ * ChannelsOf(rows->colourType_) * rows->bitDepth_;
    rows->rowBytes_ = static_cast<std::size_t>((rowBits + 7) / 8);
    rows->pixelBytes_ =
        static_cast<std::size_t>(std::max(1, ChannelsOf(rows->colourType_) * rows->bitDepth_ / 8));
    rows->filtered_.assign(1 + rows->rowBytes_ + PngFilterPadding, 0);
    rows->row_.assign(rows->rowBytes_ + PngFilterPadding, 0);
    rows->previous_.assign(rows->rowBytes_ + PngFilterPadding, 0);
    rows->inflate_ = std::make_unique<inflate_state>();
    isal_inflate_init(rows->inflate_.get());
    rows->inflate_->crc_flag = ISAL_ZLIB;
    rows->input_.resize(InputBytes);
    return rows;
}

void PngRows::Fail(const std::string& reason) const {
    // A stopped device reads as an error.
    if (stop_.stop_requested()) {
        throw FramesAbandoned();
    }
    throw PictureError(QuotedPictureName(name_) + " could not be decoded: " + reason);
}

void PngRows::Read(void* to, std::int64_t length) {
    auto* at = static_cast<char*>(to);
    while (length > 0) {
        const qint64 got = device_.read(at, length);
        if (got <= 0) {
            Fail("it is cut short");
        }
        at += got;
        length -= got;
    }
}

PngRows::ChunkHead PngRows::ReadChunkHead() {
    std::uint8_t bytes[8];
    Read(bytes, 8);
    ChunkHead head;
    head.length = BigEndian32(bytes);
    std::memcpy(head.type.data(), bytes + 4, 4);
    if (head.length > MaxChunkLength) {
        Fail("its " + TypeName(head.type) + " chunk's length is over 2^31 - 1");
    }
    return head;
}

// Only the small chunks this reader keeps are read whole: the header, the palette and tRNS.
std::vector<std::uint8_t> PngRows::ReadChunkData(const ChunkHead& head, bool& crcMatches) {
    std::vector<std::uint8_t> data(head.length);
    Read(data.data(), head.length);
    std::uint8_t crc[4];
    Read(crc, 4);
    crcMatches = CrcOf(CrcOf(0, head.type.data(), 4), data.data(), data.size()) == BigEndian32(crc);
    return data;
}

void PngRows::SkipChunk(const ChunkHead& head) {
    const std::int64_t length = std::int64_t{head.length} + 4;
    if (device_.skip(length) != length) {
        Fail("it is cut short");
    }
}

void PngRows::ReadHeader() {
    static constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t signature[8];
    Read(signature, 8);
    if (std::memcmp(signature, Signature, 8) != 0) {
        Fail("its PNG signature is damaged");
    }
    const ChunkHead head = ReadChunkHead();
    if (!IsType(head.type, "IHDR") || head.length != 13) {
        Fail("it does not start with a header chunk");
    }
    bool crcMatches = false;
    const std::vector<std::uint8_t> data = ReadChunkData(head, crcMatches);
    if (!crcMatches) {
        Fail("its IHDR chunk's CRC does not match its content");
    }
    width_ = BigEndian32(data.data());
    height_ = BigEndian32(data.data() + 4);
    bitDepth_ = data[8];
    colourType_ = data[9];
    const bool methodsKnown = data[10] == 0 && data[11] == 0 && data[12] <= 1;
    if (width_ == 0 || height_ == 0 || width_ > MaxChunkLength || height_ > MaxChunkLength ||
        !DepthAllowed(colourType_, bitDepth_) || !methodsKnown) {
        Fail("its header chunk declares a picture no PNG can be");
    }
    interlaced_ = data[12] == 1;
}

// The chunks before the first IDAT: the palette and tRNS are kept, any other a reader may skip is skipped,
// one it must know is refused.
void PngRows::ReadUpToImageData() {
    for (;;) {
        const ChunkHead head = ReadChunkHead();
        if (IsType(head.type, "IDAT")) {
            chunkLeft_ = head.length;
            chunkCrc_ = CrcOf(0, head.type.data(), 4);
            break;
        }
        if (IsType(head.type, "IEND")) {
            Fail("it holds no image data");
        }
        const bool critical = std::isupper(static_cast<unsigned char>(head.type[0])) != 0;
        const bool palette = IsType(head.type, "PLTE");
        if (!palette && !IsType(head.type, "tRNS")) {
            if (critical) {
                Fail("it holds a " + TypeName(head.type) + " chunk, which this program does not know");
            }
            SkipChunk(head);
        } else if (head.length > MaxPaletteBytes) {
            if (palette && colourType_ == 3) {
                Fail("its palette is damaged");
            }
            SkipChunk(head);
        } else {
            bool crcMatches = false;
            const std::vector<std::uint8_t> data = ReadChunkData(head, crcMatches);
            if (!crcMatches && palette) {
                Fail("its PLTE chunk's CRC does not match its content");
            }
            if (crcMatches && palette) {
                TakePalette(data);
            } else if (crcMatches) {
                TakeTransparency(data);
            }
        }
    }
    if (colourType_ == 3 && palette_.empty()) {
        Fail("its palette is missing");
    }
}

// A palette is a picture's colours only for a palette picture; for RGB it merely suggests some.
void PngRows::TakePalette(const std::vector<std::uint8_t>& data) {
    if (colourType_ != 3) {
        return;
    }
    const std::size_t entries = data.size() / 3;
    if (data.size() % 3 != 0 || entries == 0 || entries > 256 || !palette_.empty()) {
        Fail("its palette is damaged");
    }
    for (std::size_t i = 0; i < entries; ++i) {
        palette_.push_back({data[3 * i], data[3 * i + 1], data[3 * i + 2], 255});
    }
}

// The alphas of the first palette entries, or the one transparent gray or RGB colour; a tRNS of the wrong
// length, or in a picture with an alpha channel, is dropped as libpng drops it.
void PngRows::TakeTransparency(const std::vector<std::uint8_t>& data) {
    if (colourType_ == 3 && !palette_.empty() && !data.empty() && data.size() <= palette_.size()) {
        for (std::size_t i = 0; i < data.size(); ++i) {
            palette_[i][3] = data[i];
        }
        transparent_ = true;
    } else if ((colourType_ == 0 && data.size() == 2) || (colourType_ == 2 && data.size() == 6)) {
        for (std::size_t i = 0; i < data.size() / 2; ++i) {
            key_[i] = BigEndian16(data.data() + 2 * i);
        }
        hasKey_ = true;
        transparent_ = true;
    }
}

// A palette index past the palette's end is black, as in libpng's palette, which it pads with black.
void PngRows::MakeSampleTables() {
    transparent_ = transparent_ || colourType_ == 4 || colourType_ == 6;
    if (colourType_ == 3) {
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const auto& [red, green, blue, alpha] = palette_[i];
            sampleLevel_[i] = Byte(LevelOfStraight(qRgba(red, green, blue, alpha)));
            sampleClear_[i] = Byte(255 - alpha);
        }
    } else if (colourType_ == 0 && bitDepth_ <= 8) {
        const int top = (1 << bitDepth_) - 1;
        for (int sample = 0; sample <= top; ++sample) {
            const bool clear = hasKey_ && key_[0] == sample;
            sampleLevel_[static_cast<std::size_t>(sample)] = clear ? 255 : Byte(sample * 255 / top);
            sampleClear_[static_cast<std::size_t>(sample)] = clear ? 255 : 0;
        }
    }
}

// The next bytes of image data: the rest of the current IDAT chunk, or the next IDAT chunk's once its CRC
// is checked. Any other chunk ends the image data.
void PngRows::RefillInput() {
    while (chunkLeft_ == 0 && !dataEnded_) {
        std::uint8_t crc[4];
        Read(crc, 4);
        if (BigEndian32(crc) != chunkCrc_) {
            Fail("its IDAT chunk's CRC does not match its content");
        }
        const ChunkHead head = ReadChunkHead();
        if (!IsType(head.type, "IDAT")) {
            dataEnded_ = true;
            return;
        }
        chunkLeft_ = head.length;
        chunkCrc_ = CrcOf(0, head.type.data(), 4);
    }
    if (dataEnded_) {
        return;
    }
    const std::uint32_t length = std::min<std::uint32_t>(chunkLeft_, InputBytes);
    Read(input_.data(), length);
    chunkCrc_ = CrcOf(chunkCrc_, input_.data(), length);
    chunkLeft_ -= length;
    inflate_->next_in = input_.data();
    inflate_->avail_in = length;
}

void PngRows::InflateRow() {
    inflate_state& state = *inflate_;
    state.next_out = filtered_.data();
    state.avail_out = static_cast<std::uint32_t>(1 + rowBytes_);
    while (state.avail_out > 0) {
        if (state.block_state == ISAL_BLOCK_FINISH) {
            Fail("its image data ends before its last row");
        }
        if (state.avail_in == 0) {
            RefillInput();
        }
        const std::uint32_t outBefore = state.avail_out;
        const std::uint32_t inBefore = state.avail_in;
        Inflate();
        if (dataEnded_ && state.avail_out == outBefore && state.avail_in == inBefore) {
            Fail("its image data ends before its last row");
        }
    }
}

// A PNG's compressed data never asks for a preset dictionary (libpng refuses one that does), and data at
// hand that gives nothing and is not taken is damaged too: so no reading can go round for ever.
void PngRows::Inflate() {
    inflate_state& state = *inflate_;
    const std::uint32_t outBefore = state.avail_out;
    const std::uint32_t inBefore = state.avail_in;
    const int result = isal_inflate(&state);
    const bool stuck = inBefore > 0 && state.avail_in == inBefore && state.avail_out == outBefore &&
                       state.block_state != ISAL_BLOCK_FINISH;
    if (result < 0 || result == ISAL_NEED_DICT || stuck) {
        Fail("its compressed image data is damaged");
    }
}

// After the last row the compressed data should end, its Adler-32 checked; anything it would still give is
// ignored unread, as libpng ignores it, so data appended to a picture costs nothing. The rest of the
// current chunk is read for its CRC; the chunks after it were found by the picture's first look.
void PngRows::CheckDataEnd() {
    inflate_state& state = *inflate_;
    std::uint8_t extra = 0;
    while (state.block_state != ISAL_BLOCK_FINISH) {
        if (state.avail_in == 0) {
            RefillInput();
        }
        state.next_out = &extra;
        state.avail_out = 1;
        const std::uint32_t inBefore = state.avail_in;
        Inflate();
        if (state.avail_out == 0 || (dataEnded_ && state.avail_in == inBefore)) {
            break;  // more data than the rows need, or no end of the data: the rows are all there
        }
    }
    while (chunkLeft_ > 0 && !dataEnded_) {
        const std::uint32_t length = std::min<std::uint32_t>(chunkLeft_, InputBytes);
        Read(input_.data(), length);
        chunkCrc_ = CrcOf(chunkCrc_, input_.data(), length);
        chunkLeft_ -= length;
    }
    if (!dataEnded_) {
        std::uint8_t crc[4];
        Read(crc, 4);
        if (BigEndian32(crc) != chunkCrc_) {
            Fail("its IDAT chunk's CRC does not match its content");
        }
    }
}

void PngRows::Unfilter() {
    if (!UndoPngFilter(filtered_[0], filtered_.data() + 1, previous_.data(), row_.data(), rowBytes_,
                       pixelBytes_)) {
        Fail("a row has a filter no PNG knows (" + std::to_string(filtered_[0]) + ")");
    }
}

void PngRows::Convert(std::uint8_t* levels, std::uint8_t* transparency) const {
    const std::uint8_t* row = row_.data();
    const auto width = static_cast<std::size_t>(width_);
    std::uint8_t* clear = transparency;
    std::uint8_t ignored = 0;
    const std::size_t clearStep = clear != nullptr ? 1 : 0;
    if (clear == nullptr) {
        clear = &ignored;
    }
    const auto put = [&](std::size_t x, int level, int transparent) {
        levels[x] = Byte(level);
        clear[x * clearStep] = Byte(transparent);
    };
    const auto isKey = [this](std::uint16_t r, std::uint16_t g, std::uint16_t b) {
        return hasKey_ && r == key_[0] && g == key_[1] && b == key_[2];
    };
    if (colourType_ == 3 || (colourType_ == 0 && bitDepth_ <= 8)) {
        const int perByte = 8 / bitDepth_;
        const int mask = (1 << bitDepth_) - 1;
        for (std::size_t x = 0; x < width; ++x) {
            const int shift = 8 - bitDepth_ * (1 + static_cast<int>(x % static_cast<std::size_t>(perByte)));
            const auto sample =
                static_cast<std::size_t>((row[x / static_cast<std::size_t>(perByte)] >> shift) & mask);
            put(x, sampleLevel_[sample], sampleClear_[sample]);
        }
        return;
    }
    const std::size_t channels = static_cast<std::size_t>(ChannelsOf(colourType_));
    if (bitDepth_ == 8) {
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * channels;
            switch (colourType_) {
                case 2:
                    isKey(p[0], p[1], p[2]) ? put(x, 255, 255) : put(x, qGray(p[0], p[1], p[2]), 0);
                    break;
                case 4:
                    put(x, OnWhite(p[0], p[1]), 255 - p[1]);
                    break;
                default:
                    put(x, LevelOfStraight(qRgba(p[0], p[1], p[2], p[3])), 255 - p[3]);
                    break;
            }
        }
        return;
    }
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + x * channels * 2;
        const auto at = [p](std::size_t channel) { return BigEndian16(p + 2 * channel); };
        switch (colourType_) {
            case 0:
                isKey(at(0), 0, 0) ? put(x, 255, 255) : put(x, EightBits(at(0)), 0);
                break;
            case 2:
                isKey(at(0), at(1), at(2))
                    ? put(x, 255, 255)
                    : put(x, qGray(EightBits(at(0)), EightBits(at(1)), EightBits(at(2))), 0);
                break;
            case 4:
                put(x, OnWhite16(at(0), at(1)), 255 - EightBits(at(1)));
                break;
            default:
                put(x, LevelOfStraight64(qRgba64(at(0), at(1), at(2), at(3))), 255 - EightBits(at(3)));
                break;
        }
    }
}

void PngRows::Next(std::uint8_t* levels, std::uint8_t* transparency) {
    if (stop_.stop_requested()) {
        throw FramesAbandoned();
    }
    if (rowsRead_ == height_) {
        throw std::logic_error("PngRows::Next was asked for a row past the picture's last");
    }
    std::swap(row_, previous_);
    InflateRow();
    Unfilter();
    Convert(levels, HasTransparency() ? transparency : nullptr);
    if (++rowsRead_ == height_) {
        CheckDataEnd();
    }
}

}  // namespace lcd
