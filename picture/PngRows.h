// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "picture/PictureLayout.h"

class QIODevice;
struct inflate_state;

namespace lcd {

// A PNG read a row at a time, so that even a 24-megapixel picture never lives whole in memory: each row's
// gray levels laid on white and how transparent each pixel is, as GrayRows gives them for the same picture
// decoded whole (picture/GrayLevels.h), in every bit depth and colour type, a tRNS chunk's transparent
// colour or palette alphas applied. The compressed data is inflated by ISA-L's igzip, about three times as
// fast as zlib, which took most of the time of a large PNG's decoding.
//
// Damage is refused as libpng refuses it for Qt: a critical chunk (IHDR, PLTE, IDAT) whose CRC does not
// match, a chunk it does not know that a reader must, damaged compressed data or data that ends before the
// last row, or a row's unknown filter; an ancillary chunk is skipped unread (a damaged tRNS is dropped). One
// check goes further: compressed data whose Adler-32 does not match is refused, where libpng shows the rows
// it got. Data after the last row is ignored, as libpng ignores it.
class PngRows {
  public:
    // libpng's own limit on either side, which Qt's reader keeps: wider or taller PNGs are left to it.
    static constexpr std::uint32_t MaxSide = 1'000'000;

    // From the device's start, reading the chunks up to the image data. Null for a PNG that is interlaced
    // (its rows come in seven passes) or over MaxSide: those are decoded whole. Throws PictureError when the
    // chunks before the image data are damaged.
    static std::unique_ptr<PngRows> Open(QIODevice& device, const std::string& name, std::stop_token stop);

    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;
    ~PngRows();

    PixelSize Size() const { return {width_, height_}; }
    // Whether any pixel can be transparent: an alpha channel or a tRNS chunk.
    bool HasTransparency() const { return transparent_; }

    // The next row, top to bottom: levels[0 .. width) and, when HasTransparency and transparency is not
    // null, 255 - alpha of each pixel at 8 bits. After the last row the compressed data's end and its
    // Adler-32 are checked. Throws PictureError for a damaged file, FramesAbandoned once the stop is asked.
    void Next(std::uint8_t* levels, std::uint8_t* transparency);

  private:
    struct ChunkHead {
        std::uint32_t length = 0;
        std::array<char, 4> type{};
    };

    PngRows(QIODevice& device, std::string name, std::stop_token stop);
    [[noreturn]] void Fail(const std::string& reason) const;
    void Read(void* to, std::int64_t length);
    ChunkHead ReadChunkHead();
    std::vector<std::uint8_t> ReadChunkData(const ChunkHead& head, bool& crcMatches);
    void SkipChunk(const ChunkHead& head);
    void ReadHeader();
    void ReadUpToImageData();
    void TakePalette(const std::vector<std::uint8_t>& data);
    void TakeTransparency(const std::vector<std::uint8_t>& data);
    void MakeSampleTables();
    void RefillInput();
    void InflateRow();
    void Inflate();
    void CheckDataEnd();
    void Unfilter();
    void Convert(std::uint8_t* levels, std::uint8_t* transparency) const;

    QIODevice& device_;
    std::string name_;
    std::stop_token stop_;
    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
    int bitDepth_ = 0;
    int colourType_ = 0;
    bool interlaced_ = false;
    bool transparent_ = false;
    // The palette's, and a gray picture's of up to 8 bits, level and transparency of every sample value.
    std::vector<std::array<std::uint8_t, 4>> palette_;  // red, green, blue, alpha
    std::array<std::uint8_t, 256> sampleLevel_{};
    std::array<std::uint8_t, 256> sampleClear_{};
    // tRNS's one transparent colour of a gray or RGB picture, at the picture's depth (gray in [0]).
    bool hasKey_ = false;
    std::array<std::uint16_t, 3> key_{};

    std::size_t rowBytes_ = 0;            // one row's bytes, filter byte aside
    std::size_t pixelBytes_ = 0;          // the filters' distance: a pixel's bytes, at least 1
    std::vector<std::uint8_t> filtered_;  // the row as inflated: its filter byte, then the row
    std::vector<std::uint8_t> row_;       // the row unfiltered
    std::vector<std::uint8_t> previous_;  // the row above, unfiltered (zeros above the first)
    std::int64_t rowsRead_ = 0;

    std::unique_ptr<inflate_state> inflate_;
    std::vector<std::uint8_t> input_;
    std::uint32_t chunkLeft_ = 0;  // bytes of the current IDAT chunk's data not yet read
    std::uint32_t chunkCrc_ = 0;
    bool dataEnded_ = false;  // no IDAT chunk follows
};

}  // namespace lcd
